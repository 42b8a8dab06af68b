// Whether the film adapter unit is attached: the light-path handler asks before it accepts the
// transmissive path. The state-test framework links a test double of this instead.
#include "framework/twain/CIop.h"

#include "framework/engine/CDevScanner.h"
#include "framework/twain/StBMInit.h"

bool CIop::IsFilmUnitConnected()
{
    UInt8 released = 0;
    StBMInit monitor(&released);
    auto* device = dynamic_cast<CDevScanner*>(m_scanner);
    return released && device && device->FAUConnectedMode();
}
