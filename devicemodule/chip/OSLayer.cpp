// Module life and the locked counters of the operating-system layer.
#include "devicemodule/chip/OSLayer.h"

#include "platform/core/MacTime.h"

#include <initializer_list>

namespace {

MPCriticalRegionID inc = nullptr;
MPCriticalRegionID dec = nullptr;
MPCriticalRegionID exchange = nullptr;
MPCriticalRegionID exchangeadd = nullptr;

SInt32 gRefCount = 0;
UInt32 gEnterTime = 0;
SInt32 gInitCount = 0;

void iniRegion()
{
    for (MPCriticalRegionID* region : {&inc, &dec, &exchange, &exchangeadd})
        if (!*region && MPCreateCriticalRegion(region) != noErr)
            *region = nullptr;
}

void termRegion()
{
    for (MPCriticalRegionID* region : {&inc, &dec, &exchange, &exchangeadd}) {
        if (*region)
            MPDeleteCriticalRegion(*region);
        *region = nullptr;
    }
}

// Holds one counter's region for the length of an operation. A region that could not be made
// leaves the operation unlocked rather than lost.
class StRegion {
public:
    explicit StRegion(MPCriticalRegionID region) : m_region(region)
    {
        if (m_region && MPEnterCriticalRegion(m_region, kDurationForever) != noErr)
            m_region = nullptr;
    }
    ~StRegion()
    {
        if (m_region)
            MPExitCriticalRegion(m_region);
    }
    StRegion(const StRegion&) = delete;
    StRegion& operator=(const StRegion&) = delete;

private:
    MPCriticalRegionID m_region;
};

// The module is loaded and unloaded with the library that holds it.
struct ModuleLife {
    ModuleLife() { CFM_Initialization(); }
    ~ModuleLife() { CFM_Termination(); }
} gModuleLife;

}  // namespace

SInt32 CFM_Initialization()
{
    if (gRefCount++ == 0) {
        gEnterTime = TickCount();
        gInitCount = 0;
    }
    iniRegion();
    return 0;
}

void CFM_Termination()
{
    if (gRefCount > 0)
        --gRefCount;
    termRegion();
}

void incmac(SInt32* p)
{
    StRegion hold(inc);
    *p += 1;
}

void decmac(SInt32* p)
{
    if (*p == 0)
        return;
    StRegion hold(dec);
    *p -= 1;
}

SInt32 exhangemac(SInt32* p, SInt32 v)
{
    StRegion hold(exchange);
    *p = v;
    return 1;
}

SInt32 exhangeaddmac(SInt32* p, SInt32 v)
{
    StRegion hold(exchangeadd);
    SInt32 before = *p;
    *p = SInt32(UInt32(before) + UInt32(v));
    return before;
}
