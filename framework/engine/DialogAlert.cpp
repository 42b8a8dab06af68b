/*
 * Keeps a yes/no question's "show again" state in the preferences file and asks only while it is
 * on. A missing record is written with its default on the first check, so later checks read it
 * back.
 */
#include "framework/engine/DialogAlert.h"

#include "framework/engine/DialogAlertWindow.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/FileResources.h"
#include "framework/engine/StCurResAndSetLVResFile.h"

namespace {
// The one alert that starts switched off.
constexpr SInt16 kAlertOffByDefault = 16000;
} // namespace

bool IsAlertCheck(SInt16 alertID)
{
    FSSpec spec{};
    UInt8 stored = 0;
    if (GetPrefFileSpec(spec, false) == noErr && GetResource(spec, kAlertCheckType, alertID, &stored, 1))
        return stored != 0;
    const bool show = alertID != kAlertOffByDefault;
    SetAlertCheck(show, alertID);
    return show;
}

void SetAlertCheck(bool show, SInt16 alertID)
{
    FSSpec spec{};
    if (GetPrefFileSpec(spec, true) != noErr)
        return;
    const UInt8 stored = show ? 1 : 0;
    SetResource(spec, kAlertCheckType, alertID, &stored, 1);
}

int32_t DialogAlert(SInt16 alertID, SInt16 dialogID, ConstStr255Param text)
{
    StCurResAndSetLVResFile driverResources;
    // Off: IsAlertCheck has stored the off state already when there was none.
    if (!IsAlertCheck(alertID))
        return kDialogAlertYes;
    // The box starts unticked and each click flips this flag: one click gives false and stores 0,
    // two give true and store 1.
    bool show = true;
    const int32_t answer = RunDialogAlertWindow(dialogID, text, show);
    if (answer == kDialogAlertYes)
        SetAlertCheck(show, alertID);
    return answer;
}
