// An alert as a window a person answers: the message and explanation over a row of buttons,
// centred on the main screen, run modally. While it is up, clicks in any other window are
// dropped; Return and Enter choose the default button, Escape and Command-period the cancel
// button. The display installs it as the alert presenter.
#pragma once

#include "platform/alerts/AlertPresenter.h"

namespace ui {

DialogItemIndex RunAlertWindow(const platform::alerts::AlertPresentation& alert);

}  // namespace ui
