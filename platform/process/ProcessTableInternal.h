// The process table (private to this family).
#pragma once

#include "platform/process/AppleEvents.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::process {

struct HandlerEntry {
    AEEventClass eventClass;
    AEEventID eventID;
    AEEventHandlerUPP proc;
    SRefCon refcon;
};

// One AppleEvent on its way to a launched process, and its answer.
struct Job {
    AppleEvent event{typeNull, nullptr};  // the process's own copy
    bool wantsReply = false;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;  // the sender stopped waiting: the answer is thrown away
    OSErr result = noErr;
    AppleEvent reply{typeNull, nullptr};
};

struct Process {
    ProcessSerialNumber psn{0, 0};
    std::string name;
    OSType type = 'APPL';
    OSType signature = FourCC("????");
    pid_t pid = 0;
    bool hasSpec = false;
    FSSpec spec{};
    UInt32 launchTicks = 0;
    bool current = false;
    bool running = true;
    std::vector<HandlerEntry> handlers;  // guarded by TableLock
    // Launched processes only.
    std::thread thread;
    std::deque<std::shared_ptr<Job>> inbox;  // guarded by TableLock
    std::condition_variable wake;
};

std::mutex& TableLock();
// The process the calling thread belongs to: a launched process's thread, else the current one.
std::shared_ptr<Process> CallingProcess();
// kCurrentProcess means the caller's process. Null when no running process has the number.
std::shared_ptr<Process> FindProcess(const ProcessSerialNumber& psn);
std::shared_ptr<Process> FindBySignature(OSType signature);
std::shared_ptr<Process> FindByPID(pid_t pid);
bool SamePSN(const ProcessSerialNumber& a, const ProcessSerialNumber& b);
// Hands a job to a launched process; false when it has ended.
bool Enqueue(Process& process, std::shared_ptr<Job> job);
// Runs the handler for the event in the calling thread; fills keyErrorNumber of an AppleEvent
// reply when the handler fails. errAEEventNotHandled when the process has no handler.
OSErr Dispatch(Process& process, const AppleEvent* event, AppleEvent* reply);
// Handles a job in the calling thread and gives the answer to its sender (or throws it away
// when the sender stopped waiting).
void HandleJob(Process& process, Job& job);

}  // namespace platform::process
