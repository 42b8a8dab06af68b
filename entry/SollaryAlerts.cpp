// The bundle's own alerts, and the one client it must not alert.
#include "entry/SollaryIdentity.h"

#include "platform/alerts/MacAlerts.h"
#include "platform/core/PascalStrings.h"
#include "platform/resources/MacResources.h"
#include "platform/twain/TwainStrings.h"

namespace sollary {

void ShowAlertDialogMessage(ConstStr255Param error, ConstStr255Param explanation, SInt16 alertType)
{
    Str255 title = {0};
    GetIndString(title, kButtonStrings, 1);

    AlertStdAlertParamRec param{};
    param.movable = false;
    param.helpButton = false;
    GetStdFilterProc(&param.filterProc);
    param.defaultText = title;
    param.defaultButton = kAlertStdAlertOKButton;
    if (title[0] == 0) {
        param.cancelText = title;
        param.cancelButton = kAlertStdAlertCancelButton;
    } else {
        param.cancelText = nullptr;
        param.cancelButton = 0;
    }
    param.otherText = nullptr;
    param.position = kWindowAlertPositionParentWindowScreen;

    SInt16 item = 0;
    StandardAlert(alertType, error, explanation && explanation[0] ? explanation : nullptr, &param,
                  &item);
    DisposeModalFilterUPP(param.filterProc);
}

bool CheckIndentity(const TW_IDENTITY& identity)
{
    return !(TwString(identity.Manufacturer) == "Apple Computer" &&
             TwString(identity.ProductFamily) == "Direct-Connect" &&
             TwString(identity.ProductName) == "TWAINBridge");
}

} // namespace sollary
