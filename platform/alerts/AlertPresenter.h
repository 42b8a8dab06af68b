// Where an alert is shown to a person. With a display, the window family presents each alert
// as a window of its own and runs it modally until a button is chosen; without one (no
// presenter, the default) an alert answers its default button at once. Scripted answers
// (AlertsTestAPI.h) come before either.
#pragma once

#include "platform/alerts/MacAlerts.h"

#include <string>
#include <vector>

namespace platform::alerts {

struct AlertButton {
    DialogItemIndex item = 0;
    std::string title;  // Mac Roman
};

struct AlertPresentation {
    AlertType type = kAlertPlainAlert;
    std::string message;      // Mac Roman
    std::string explanation;  // Mac Roman; may be empty
    std::vector<AlertButton> buttons;  // by item number
    DialogItemIndex defaultItem = 0;
    DialogItemIndex cancelItem = 0;
};

// Answers the item chosen.
using AlertPresenter = DialogItemIndex (*)(const AlertPresentation& alert);
void SetAlertPresenter(AlertPresenter presenter);

}  // namespace platform::alerts
