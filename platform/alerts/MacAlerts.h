// Alerts: every alert is recorded with its texts and answered by the next scripted answer of
// AlertsTestAPI.h; else, with a display, a person answers it in a window of its own
// (AlertPresenter.h); headless, its default button answers at once.
#pragma once

#include "platform/alerts/DialogTypes.h"
#include "platform/core/MacErrors.h"

using AlertType = SInt16;
enum : AlertType { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };

enum : DialogItemIndex {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};

// Button texts that stand for the standard words.
inline const ConstStringPtr kAlertDefaultOKText = reinterpret_cast<ConstStringPtr>(intptr_t(-1));
inline const ConstStringPtr kAlertDefaultCancelText = reinterpret_cast<ConstStringPtr>(intptr_t(-1));
inline const ConstStringPtr kAlertDefaultOtherText = reinterpret_cast<ConstStringPtr>(intptr_t(-1));

struct AlertStdAlertParamRec {
    Boolean movable;
    Boolean helpButton;
    ModalFilterUPP filterProc;
    ConstStringPtr defaultText;  // null or kAlertDefaultOKText: "OK"
    ConstStringPtr cancelText;   // null: no cancel button
    ConstStringPtr otherText;    // null: no other button
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
};
using AlertStdAlertParamPtr = AlertStdAlertParamRec*;

// The items: 1 the default-text button, 2 cancel, 3 other, 4 help. A null parameter record
// gives one OK button. The filter is not called.
OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit);

// Resource alerts: 'ALRT' alertID and its 'DITL', with ^0 to ^3 replaced by the ParamText texts.
// The stage of repeated alerts decides the default item and whether the alert shows; an alert
// that does not show, or whose resources are missing or damaged, answers -1.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP modalFilter);
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP modalFilter);
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3);
SInt16 GetAlertStage();
void ResetAlertStage();
