// The dialog of DialogAlert: window dialogID with its check box 'Chek' (cleared when shown) and
// the buttons 'Yes ' and ' No '; window 304 also shows text in its pane 'reTe'.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstdint>

inline constexpr SInt16 kTextDialogAlert = 304;

// Runs the dialog until Yes (1) or No (2); each click of the check box flips show. Throws an
// LException when the dialog cannot be made.
int32_t RunDialogAlertWindow(SInt16 dialogID, ConstStr255Param text, bool& show);
