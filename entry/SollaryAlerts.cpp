// The bundle's own alerts, and the one client it must not alert.
#include "entry/SollaryIdentity.h"

#include "platform/alerts/MacAlerts.h"
#include "platform/core/PascalStrings.h"
#include "platform/resources/MacResources.h"
#include "platform/twain/TwainStrings.h"

namespace sollary {
namespace {

const std::string_view sTWAINBridgeManufacturer = "Apple Computer";
const std::string_view sTWAINBridgeProductFamily = "Direct-Connect";
const std::string_view sTWAINBridgeProductName = "TWAINBridge";

} // namespace

// The button title comes from the current resource file, so the caller keeps a StSollaryResFile
// alive around the call, as ReportLoadError does.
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
    // A null and an empty explanation are treated alike, and the alert then shows the error text
    // alone. The item hit is not passed back.
    StandardAlert(alertType, error, explanation && explanation[0] ? explanation : nullptr, &param,
                  &item);
    DisposeModalFilterUPP(param.filterProc);
}

// All three names must match to give false; the same manufacturer and family with another product
// name still gives true. ReportLoadError asks this only for the scanner-in-use alert, so the
// memory and missing-framework alerts appear for every client.
bool CheckIndentity(const TW_IDENTITY& identity)
{
    return !(TwString(identity.Manufacturer) == sTWAINBridgeManufacturer &&
             TwString(identity.ProductFamily) == sTWAINBridgeProductFamily &&
             TwString(identity.ProductName) == sTWAINBridgeProductName);
}

} // namespace sollary
