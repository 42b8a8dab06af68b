// Scripted answers for alerts and the record of every alert shown.
#pragma once

#include "platform/alerts/MacAlerts.h"

#include <string>
#include <vector>

namespace alerts_test {

struct ShownAlert {
    enum class Kind { standard, resource };
    Kind kind = Kind::standard;
    AlertType alertType = kAlertPlainAlert;
    SInt16 alertID = 0;       // resource alerts
    std::string message;      // standard alerts: the error text
    std::string explanation;  // standard alerts
    // Texts of the items by item number - 1: button titles for standard alerts ("" where an
    // item is absent), every item's text for resource alerts (static and edit texts and buttons
    // after ^0..^3 are replaced; "" for items without text).
    std::vector<std::string> items;
    std::vector<std::string> paramTexts;  // ^0..^3 at the time
    DialogItemIndex defaultItem = 0;
    DialogItemIndex cancelItem = 0;
    DialogItemIndex answer = 0;
    bool scripted = false;          // the answer came from the script
    bool rejectedScript = false;    // a scripted answer named no button of this alert
    bool resourceMissing = false;   // resource alerts whose 'ALRT' or 'DITL' was missing or damaged
};

// The next alerts answer these items, in order; then the default item answers.
void QueueAnswer(DialogItemIndex item);
std::vector<ShownAlert> Shown();
// Forgets queued answers, the record, the ParamText texts and the alert stage.
void Reset();

// Where resource alerts find 'ALRT' and 'DITL'; by default the Resource Manager's chain (null:
// back to that). The handles stay the source's.
using ResourceSource = Handle (*)(ResType type, SInt16 id);
void SetResourceSource(ResourceSource source);

}  // namespace alerts_test
