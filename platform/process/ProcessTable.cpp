// The process table: the current process, and the processes tests launch, each with a thread
// that handles its AppleEvents one at a time.

#include "platform/process/ProcessTableInternal.h"
#include "platform/process/ProcessTestAPI.h"

#include "platform/core/MacTime.h"

#include <algorithm>
#include <cstring>
#include <errno.h>
#include <unistd.h>

namespace platform::process {
namespace {

// Launched processes get process ids above any the kernel hands out.
constexpr pid_t kFirstLaunchedPID = 0x40000000;

// Holds the current process and the launched ones together. Quit erases an entry, but code that
// found the process earlier holds a shared_ptr, so the object outlives its place in the list.
struct Table {
    std::vector<std::shared_ptr<Process>> processes;  // in launch order; the current one first
    std::shared_ptr<Process> current;
    // Kept as a number, not a pointer, so Quit has to put the current process's number here when
    // the front process ends.
    ProcessSerialNumber front{0, 0};
    // Starts above kNoProcess, kSystemProcess and kCurrentProcess (0 to 2), so a real process
    // cannot be mistaken for one of them. The current process gets 0x1000, the first launched one
    // 0x1001.
    UInt32 nextPSN = 0x1000;
    pid_t nextPID = kFirstLaunchedPID;
};

Table& TheTable()  // guarded by TableLock
{
    // Built on first use and not deleted, so process threads can still use it while static objects
    // are destroyed at exit.
    static Table* table = [] {
        auto* t = new Table;
        auto p = std::make_shared<Process>();
        p->psn = {0, t->nextPSN++};
        p->name = program_invocation_short_name ? program_invocation_short_name : "application";
        p->pid = getpid();
        p->current = true;
        p->launchTicks = 0;
        t->current = p;
        t->front = p->psn;
        t->processes.push_back(p);
        return t;
    }();
    return *table;
}

// Set only in the threads of launched processes. Elsewhere it is null, and lookups fall back to
// the current process.
thread_local std::shared_ptr<Process> t_calling;

// Body of a launched process's thread: takes jobs from the inbox in order until Quit clears
// running, then answers what is left. Its own shared_ptr keeps the Process alive even after Quit
// has removed it from the table.
void RunProcess(std::shared_ptr<Process> p)
{
    t_calling = p;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(TableLock());
            p->wake.wait(lock, [&] { return !p->running || !p->inbox.empty(); });
            // Tested before the inbox is touched, so quitting wins over waiting jobs; those are
            // answered below without running a handler.
            if (!p->running)
                break;
            job = p->inbox.front();
            p->inbox.pop_front();
        }
        // Runs without TableLock: the mutex is not recursive, and a handler may call functions
        // here that take it.
        HandleJob(*p, *job);
    }
    // Ended with events still waiting: their senders learn that the connection is gone.
    std::deque<std::shared_ptr<Job>> left;
    {
        std::lock_guard lock(TableLock());
        // Enqueue refuses jobs once running is false and checks that under the same lock, so
        // nothing can arrive after this swap.
        left.swap(p->inbox);
    }
    for (auto& job : left) {
        AEDisposeDesc(&job->event);
        std::lock_guard lock(job->lock);
        job->result = connectionInvalid;
        job->finished = true;
        job->done.notify_all();
    }
    t_calling.reset();
}

// The caller must hold TableLock. kCurrentProcess resolves to the calling thread's own process, so
// the same constant gives different answers in different threads. kNoProcess matches nothing,
// which callers see as null.
std::shared_ptr<Process> FindLocked(const ProcessSerialNumber& psn)
{
    Table& t = TheTable();
    if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess)
        return t_calling ? t_calling : t.current;
    for (auto& p : t.processes)
        if (p->running && SamePSN(p->psn, psn))
            return p;
    return nullptr;
}

void CopyName(const std::string& name, StringPtr out)
{
    // Writes a Pascal string: a length byte, then the characters, with no final zero. The buffer
    // needs 32 bytes; a name of 40 characters is cut to 31.
    const size_t n = std::min<size_t>(name.size(), 31);
    out[0] = UInt8(n);
    std::memcpy(out + 1, name.data(), n);
}

}  // namespace

std::mutex& TableLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

bool SamePSN(const ProcessSerialNumber& a, const ProcessSerialNumber& b)
{
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

// Takes TableLock itself, so it must not be called with the lock held.
std::shared_ptr<Process> CallingProcess()
{
    std::lock_guard lock(TableLock());
    return t_calling ? t_calling : TheTable().current;
}

std::shared_ptr<Process> FindProcess(const ProcessSerialNumber& psn)
{
    std::lock_guard lock(TableLock());
    return FindLocked(psn);
}

// The first match in launch order wins, so the current process comes before launched ones with the
// same signature.
std::shared_ptr<Process> FindBySignature(OSType signature)
{
    std::lock_guard lock(TableLock());
    for (auto& p : TheTable().processes)
        if (p->running && p->signature == signature)
            return p;
    return nullptr;
}

std::shared_ptr<Process> FindByPID(pid_t pid)
{
    std::lock_guard lock(TableLock());
    for (auto& p : TheTable().processes)
        if (p->running && p->pid == pid)
            return p;
    return nullptr;
}

bool Enqueue(Process& process, std::shared_ptr<Job> job)
{
    {
        std::lock_guard lock(TableLock());
        // Quit clears running under this lock, so a job is either refused here or seen by the
        // process's thread. The current process is refused because no thread empties its inbox.
        if (!process.running || process.current)
            return false;
        process.inbox.push_back(std::move(job));
    }
    process.wake.notify_all();
    return true;
}

}  // namespace platform::process

using namespace platform::process;

OSErr GetCurrentProcess(ProcessSerialNumber* PSN)
{
    if (!PSN)
        return paramErr;
    *PSN = CallingProcess()->psn;
    return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* PSN)
{
    if (!PSN)
        return paramErr;
    std::lock_guard lock(TableLock());
    *PSN = TheTable().front;
    return noErr;
}

OSErr GetNextProcess(ProcessSerialNumber* PSN)
{
    if (!PSN)
        return paramErr;
    std::lock_guard lock(TableLock());
    auto& list = TheTable().processes;
    auto it = list.begin();
    // kNoProcess starts the walk at the front of the list. With processes 0x1000 and 0x1001,
    // successive calls give 0x1000, 0x1001, then procNotFound with the number set back to
    // kNoProcess.
    if (!(PSN->highLongOfPSN == 0 && PSN->lowLongOfPSN == kNoProcess)) {
        // Compares plain numbers, so kCurrentProcess is not resolved here and gives paramErr, as
        // does a process that has quit since the last call.
        it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return SamePSN(p->psn, *PSN); });
        if (it == list.end()) {
            *PSN = {0, kNoProcess};
            return paramErr;
        }
        ++it;
    }
    it = std::find_if(it, list.end(), [](const auto& p) { return p->running; });
    if (it == list.end()) {
        *PSN = {0, kNoProcess};
        return procNotFound;
    }
    *PSN = (*it)->psn;
    return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* PSN, ProcessInfoRec* info)
{
    if (!PSN || !info)
        return paramErr;
    // The caller must set the length before the call. Either accepted value gets the same fields
    // filled in.
    if (info->processInfoLength != kProcessInfoRecLength32 && info->processInfoLength != sizeof(ProcessInfoRec))
        return paramErr;
    std::lock_guard lock(TableLock());
    auto p = FindLocked(*PSN);
    if (!p)
        return procNotFound;
    if (info->processName)
        CopyName(p->name, info->processName);
    info->processNumber = p->psn;
    info->processType = p->type;
    info->processSignature = p->signature;
    info->processMode = modeCanBackground | modeHighLevelEventAware | modeNeedSuspendResume;
    info->processLocation = nullptr;
    info->processSize = 0;
    info->processFreeMem = 0;
    info->processLauncher = p->current ? ProcessSerialNumber{0, kNoProcess} : TheTable().current->psn;
    info->processLaunchDate = p->launchTicks;
    const UInt32 now = TickCount();
    // The subtraction is unsigned, so a clock behind the launch time must give 0 instead of a huge
    // number. Launched at tick 600 and asked at 900, the result is 300.
    info->processActiveTime = now >= p->launchTicks ? now - p->launchTicks : 0;
    if (info->processAppSpec) {
        if (p->hasSpec) {
            *info->processAppSpec = p->spec;
        } else {
            *info->processAppSpec = FSSpec{};
            // Without a file spec only the name is filled in; the rest of the record is zero.
            CopyName(p->name, info->processAppSpec->name);
        }
    }
    return noErr;
}

OSErr SameProcess(const ProcessSerialNumber* PSN1, const ProcessSerialNumber* PSN2, Boolean* result)
{
    if (!PSN1 || !PSN2 || !result)
        return paramErr;
    std::lock_guard lock(TableLock());
    auto a = FindLocked(*PSN1);
    auto b = FindLocked(*PSN2);
    if (!a || !b)
        return procNotFound;
    *result = a == b;
    return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* PSN)
{
    if (!PSN)
        return paramErr;
    std::lock_guard lock(TableLock());
    auto p = FindLocked(*PSN);
    if (!p)
        return procNotFound;
    // Stores the number found, not the caller's, which may be kCurrentProcess: Quit compares front
    // with real numbers.
    TheTable().front = p->psn;
    return noErr;
}

OSStatus GetProcessPID(const ProcessSerialNumber* psn, pid_t* pid)
{
    if (!psn || !pid)
        return paramErr;
    auto p = FindProcess(*psn);
    if (!p)
        return procNotFound;
    *pid = p->pid;
    return noErr;
}

OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* psn)
{
    if (!psn)
        return paramErr;
    auto p = FindByPID(pid);
    if (!p)
        return procNotFound;
    *psn = p->psn;
    return noErr;
}

// A process counts as visible as long as it is running; null gives false.
Boolean IsProcessVisible(const ProcessSerialNumber* psn) { return psn && FindProcess(*psn) != nullptr; }

namespace process_test {

ProcessSerialNumber Launch(const std::string& name, OSType type, OSType signature, const FSSpec* appSpec)
{
    auto p = std::make_shared<Process>();
    p->name = name;
    p->type = type;
    p->signature = signature;
    p->launchTicks = TickCount();
    if (appSpec) {
        p->hasSpec = true;
        p->spec = *appSpec;
    }
    {
        std::lock_guard lock(TableLock());
        Table& t = TheTable();
        // Numbers are given out under the lock and before the process is listed, so a lookup
        // cannot find it without them.
        p->psn = {0, t.nextPSN++};
        p->pid = t.nextPID++;
        t.processes.push_back(p);
    }
    // Started after listing. Events queued before the thread runs are not lost, since it checks
    // the inbox before it sleeps.
    p->thread = std::thread(RunProcess, p);
    return p->psn;
}

OSErr Quit(const ProcessSerialNumber& psn)
{
    std::shared_ptr<Process> p;
    {
        std::lock_guard lock(TableLock());
        Table& t = TheTable();
        auto it = std::find_if(t.processes.begin(), t.processes.end(),
                               [&](const auto& q) { return !q->current && SamePSN(q->psn, psn); });
        if (it == t.processes.end())
            return procNotFound;
        p = *it;
        p->running = false;
        t.processes.erase(it);
        if (SamePSN(t.front, psn))
            t.front = t.current->psn;
    }
    // From here on TableLock must be free: the thread needs it to wake and empty its inbox, and
    // joining with it held would deadlock.
    p->wake.notify_all();
    // A thread cannot join itself, so a handler that quits its own process detaches; the loop ends
    // after that handler returns.
    if (p->thread.get_id() == std::this_thread::get_id())
        p->thread.detach();  // a handler that ends its own process
    else if (p->thread.joinable())
        p->thread.join();
    return noErr;
}

OSErr InstallAEHandler(const ProcessSerialNumber& psn, AEEventClass eventClass, AEEventID eventID,
                       AEEventHandlerUPP handler, SRefCon refcon)
{
    if (!handler)
        return paramErr;
    std::lock_guard lock(TableLock());
    auto p = FindLocked(psn);
    if (!p)
        return procNotFound;
    auto& list = p->handlers;
    // Removes an earlier handler for the same class and ID, so installing again replaces it.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const HandlerEntry& h) { return h.eventClass == eventClass && h.eventID == eventID; }),
               list.end());
    list.push_back({eventClass, eventID, handler, refcon});
    return noErr;
}

void SetCurrentProcessInfo(const std::string& name, OSType type, OSType signature)
{
    std::lock_guard lock(TableLock());
    auto& current = TheTable().current;
    current->name = name;
    current->type = type;
    current->signature = signature;
}

void Reset()
{
    std::vector<ProcessSerialNumber> launched;
    {
        std::lock_guard lock(TableLock());
        for (auto& p : TheTable().processes)
            if (!p->current)
                launched.push_back(p->psn);
        TheTable().current->handlers.clear();
        TheTable().front = TheTable().current->psn;
    }
    // Quit takes TableLock and erases from the list, so the numbers are collected first and the
    // calls made outside the lock. The number counters are not reset, so numbers from an earlier
    // test do not match later processes.
    for (auto& psn : launched)
        Quit(psn);
}

}  // namespace process_test
