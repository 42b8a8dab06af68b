// The device actions behind capabilities: a forced calibration and the interface mode.
#include "framework/twain/CIop.h"

#include "framework/engine/CScanner.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/StBMInit.h"

#include <memory>

SInt16 CIop::DoUIOffDeviceProcessing(UInt16 capabilityId, void* result)
{
    SInt16 status = -1;
    // An enabled source already holds the monitor's release; otherwise it is asked for now.
    std::unique_ptr<StBMInit> monitor;
    bool reachable = m_bmInit != nullptr;
    if (!reachable) {
        UInt8 released = 0;
        monitor = std::make_unique<StBMInit>(&released);
        reachable = released != 0;
    }
    if (m_scanner && reachable) {
        if (capabilityId == kCapDoCalibration) {
            status = m_scanner->DoForcedCalibration();
        } else if (capabilityId == kCapHighSpeedIf && result) {
            EInterfaceMode mode = kInterfaceUSB1;
            status = m_scanner->GetInterfaceMode(mode);
            *static_cast<EInterfaceMode*>(result) = mode;
        }
    }
    return status;
}
