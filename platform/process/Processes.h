// Process Manager over an in-process table: the current process and the processes a test
// launches (ProcessTestAPI.h). Each launched process has its own thread that handles the
// AppleEvents sent to it.
#pragma once

#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"
#include "platform/files/MacFiles.h"

#include <sys/types.h>

struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};
using ProcessSerialNumberPtr = ProcessSerialNumber*;

enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };

// processMode bits.
enum : UInt32 {
    modeDeskAccessory = 0x00020000,
    modeMultiLaunch = 0x00010000,
    modeNeedSuspendResume = 0x00004000,
    modeCanBackground = 0x00001000,
    modeDoesActivateOnFGSwitch = 0x00000800,
    modeOnlyBackground = 0x00000400,
    modeGetFrontClicks = 0x00000200,
    modeGetAppDiedMsg = 0x00000100,
    mode32BitCompatible = 0x00000080,
    modeHighLevelEventAware = 0x00000040,
    modeLocalAndRemoteHLEvents = 0x00000020,
    modeStationeryAware = 0x00000010,
    modeUseTextEditServices = 0x00000008,
    modeDisplayManagerAware = 0x00000004,
};

struct ProcessInfoRec {
    UInt32 processInfoLength;
    StringPtr processName;  // a Str31 buffer, or null
    ProcessSerialNumber processNumber;
    UInt32 processType;
    OSType processSignature;
    UInt32 processMode;
    Ptr processLocation;
    UInt32 processSize;
    UInt32 processFreeMem;
    ProcessSerialNumber processLauncher;
    UInt32 processLaunchDate;  // ticks
    UInt32 processActiveTime;  // ticks
    FSSpecPtr processAppSpec;  // or null
};
using ProcessInfoRecPtr = ProcessInfoRec*;
// The record's length on the 32-bit Mac, which callers written for it pass; sizeof(ProcessInfoRec)
// is accepted as well.
constexpr UInt32 kProcessInfoRecLength32 = 60;

OSErr GetCurrentProcess(ProcessSerialNumber* PSN);
OSErr GetFrontProcess(ProcessSerialNumber* PSN);
// From kNoProcess: the first process; after the last one: procNotFound and kNoProcess.
OSErr GetNextProcess(ProcessSerialNumber* PSN);
OSErr GetProcessInformation(const ProcessSerialNumber* PSN, ProcessInfoRec* info);
OSErr SameProcess(const ProcessSerialNumber* PSN1, const ProcessSerialNumber* PSN2, Boolean* result);
OSErr SetFrontProcess(const ProcessSerialNumber* PSN);
OSStatus GetProcessPID(const ProcessSerialNumber* psn, pid_t* pid);
OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* psn);
Boolean IsProcessVisible(const ProcessSerialNumber* psn);
