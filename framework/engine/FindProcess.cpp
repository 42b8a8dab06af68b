/*
 * Walks the system's process list and answers with the first match; psn names no process when none
 * is found.
 */
#include "framework/engine/FindProcess.h"

#include "platform/core/TextUtils.h"

bool FindProcess(OSType type, OSType signature, ConstStr255Param name, ProcessSerialNumber& psn)
{
    psn = ProcessSerialNumber{0, kNoProcess};
    // Starting at kNoProcess makes GetNextProcess begin with the list's first entry.
    ProcessSerialNumber current{0, kNoProcess};
    while (GetNextProcess(&current) == noErr) {
        Str255 processName = {0};
        ProcessInfoRec info{};
        info.processInfoLength = kProcessInfoRecLength32;
        info.processName = processName;
        info.processAppSpec = nullptr;
        if (GetProcessInformation(&current, &info) != noErr)
            continue;
        if (info.processType != type || info.processSignature != signature)
            continue;
        // A null name matches every process; otherwise case and diacritical marks count.
        if (name && !EqualString(processName, name, true, true))
            continue;
        psn = current;
        return true;
    }
    return false;
}
