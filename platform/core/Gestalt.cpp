/*
 * Answers questions about the system from one process-wide map of selectors to numbers. The map is
 * filled with built-in answers on first use, and the public functions read or change it under its
 * mutex. A reset rebuilds it from the same built-in list.
 */
#include "platform/core/Gestalt.h"

#include "platform/core/MacErrors.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

// Takes the product in 64 bits, since 1,048,576 pages of 4096 bytes already make 4 GB. When the
// system gives no usable figure, the answer is the maximum too.
SInt32 physicalMemory()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0x7FFFFFFF;
    // The answer is a signed 32-bit number of bytes; larger machines report its maximum.
    return SInt32(std::min<int64_t>(int64_t(pages) * pageSize, 0x7FFFFFFF));
}

std::map<OSType, SInt32> builtInAnswers()
{
    SInt32 ram = physicalMemory();
    return {
        {gestaltSystemVersion, kGestaltSystemVersionValue},
        {gestaltSystemVersionMajor, 10},
        {gestaltSystemVersionMinor, 4},
        {gestaltSystemVersionBugFix, 9},
        {gestaltColorMatchingVersion, kGestaltColorSyncVersionValue},
        {gestaltSysArchitecture, gestaltIntel},
        {gestaltPhysicalRAMSize, ram},
        {gestaltLogicalRAMSize, ram},
    };
}

struct Table {
    std::mutex mutex;
    std::map<OSType, SInt32> values = builtInAnswers();
};

// The table is allocated once and never deleted, so it can still be used by code that runs while
// static objects are being destroyed.
Table& table()
{
    static Table* instance = new Table;
    return *instance;
}

}  // namespace

OSErr Gestalt(OSType selector, SInt32* response)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.values.find(selector);
    // An unknown selector is reported before a null response is looked at, so a null pointer gives
    // paramErr only for a selector that exists.
    if (it == t.values.end())
        return gestaltUndefSelectorErr;
    if (!response)
        return paramErr;
    *response = it->second;
    return noErr;
}

OSErr NewGestaltValue(OSType selector, SInt32 newValue)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // emplace leaves an existing entry as it was, so a duplicate changes nothing.
    if (!t.values.emplace(selector, newValue).second)
        return gestaltDupSelectorErr;
    return noErr;
}

OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.values.find(selector);
    if (it == t.values.end())
        return gestaltUndefSelectorErr;
    it->second = replacementValue;
    return noErr;
}

OSErr SetGestaltValue(OSType selector, SInt32 newValue)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.values[selector] = newValue;
    return noErr;
}

OSErr DeleteGestaltValue(OSType selector)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // erase returns how many entries it removed, 0 or 1, which decides the answer.
    return t.values.erase(selector) ? OSErr(noErr) : OSErr(gestaltUndefSelectorErr);
}

void GestaltTestReset()
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // Replaces the whole map, so added selectors disappear and deleted ones return.
    t.values = builtInAnswers();
}
