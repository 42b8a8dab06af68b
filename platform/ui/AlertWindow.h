// An alert as a window a person answers, laid out as the Aqua system lays one out: the alert's
// icon at the top left (stop, caution or note; none for a plain alert), the message in bold
// beside it and the explanation in small type below, both wrapped to the text column, and the
// buttons along the bottom: the default at the right, the cancel button to its left, any other
// from the text's left edge. The title bar shows no title (the title, the message's first line,
// names the window on the desktop). Centred on the main screen, run modally: while it is up,
// clicks in any other window are dropped; Return and Enter choose the default button, Escape
// and Command-period the cancel button (or the only button). The display installs it as the
// alert presenter.
#pragma once

#include "platform/alerts/AlertPresenter.h"

namespace ui {

DialogItemIndex RunAlertWindow(const platform::alerts::AlertPresentation& alert);

}  // namespace ui
