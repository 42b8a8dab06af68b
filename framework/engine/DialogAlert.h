// A yes/no question with a "do not show again" check box, whose state is kept per alert id in
// the preferences file ('AlCk' resources of one byte: 1 show, 0 switched off).
#pragma once

#include "platform/core/MacTypes.h"

#include <cstdint>

inline constexpr ResType kAlertCheckType = 'AlCk';

enum : int32_t { kDialogAlertYes = 1, kDialogAlertNo = 2 };

// Asks with window dialogID unless alertID is switched off (then 1 without a dialog). Yes
// stores the check box's state; No stores nothing. For window 304, text goes into its text pane.
int32_t DialogAlert(SInt16 alertID, SInt16 dialogID, ConstStr255Param text);

// Whether alertID is to be shown. When the file or the record cannot be read the default (true,
// false for 16000) is stored and answered. The file is not created for reading.
bool IsAlertCheck(SInt16 alertID);
// Stores the state, making the preferences file when missing; failures are swallowed.
void SetAlertCheck(bool show, SInt16 alertID);
// The text of pane 'reTe' of window 304, redrawn.
void ResourceMessage(ConstStr255Param text);
