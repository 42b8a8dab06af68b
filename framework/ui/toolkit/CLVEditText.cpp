/*
 * An edit field that reports changes as they are typed and asks its listeners to accept the value
 * when editing ends. Keys lead through HandleKeyPress to Confirm, which tidies the text if
 * flagged, broadcasts it and returns the listeners' verdict. Taking and losing the focus has a
 * second path for a main window whose updates are suspended, where the state changes but the
 * drawing waits. A shared list of live fields lets a field be found from its text handle.
 */
#include "framework/ui/toolkit/CLVEditText.h"

#include "framework/engine/NumberText.h"
#include "framework/ui/main/CLumivastUI.h"
#include "platform/powerplant/LAMControlImp.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UDrawingState.h"

#include <algorithm>
#include <string>

std::vector<CLVEditText*> CLVEditText::sEditTextList;

CLVEditText::CLVEditText(LStream* inStream, ClassIDT inImpID) : LEditText(inStream, inImpID)
{
    *inStream >> mFlags;
    sEditTextList.push_back(this);
}

CLVEditText::~CLVEditText()
{
    // The list holds plain pointers, so a field must leave it here or FetchEditTextObject would
    // call into a destroyed object.
    sEditTextList.erase(std::remove(sEditTextList.begin(), sEditTextList.end(), this), sEditTextList.end());
}

CLVEditText* CLVEditText::FetchEditTextObject(TEHandle inMacTEH)
{
    if (!inMacTEH)
        return nullptr;
    for (CLVEditText* field : sEditTextList)
        if (field->GetMacTEH() == inMacTEH)
            return field;
    return nullptr;
}

// Leading zeros go, but one stays for a zero value and before the decimal separator.
void CLVEditText::TidyText()
{
    char buffer[256];
    Size length = 0;
    GetText(buffer, sizeof buffer, &length);
    // The reported length is limited to the buffer before use, so the string cannot read past its
    // end.
    std::string text(buffer, size_t(std::clamp<Size>(length, 0, sizeof buffer)));
    if (text.empty()) {
        if (mFlags & flag_AllowEmpty)
            return;
        text.assign(1, '0');
    } else {
        size_t zeros = 0;
        while (zeros < text.size() && text[zeros] == '0')
            ++zeros;
        if (zeros == 0 || text.size() == 1)
            return;
        // For 000 the count is 3 and drops to 2, which leaves a single 0.
        if (zeros == text.size())
            --zeros;
        // For 00.5 the count drops from 2 to 1 and the result is 0.5, while 007 loses both zeros
        // and becomes 7.
        if (zeros > 0 && text[zeros] == GetLocalizedDecPointChar())
            --zeros;
        text.erase(0, zeros);
    }
    // Setting the text while the field is the target would leave the caret state stale.
    const bool wasTarget = IsTarget();
    if (wasTarget)
        SwitchTarget(nullptr);
    SetText(text.data(), Size(text.size()));
    if (wasTarget)
        SwitchTarget(this);
}

bool CLVEditText::Confirm(bool inFromKey)
{
    // Tidying comes before the broadcast, so listeners read the cleaned text.
    if (mFlags & flag_Tidy)
        TidyText();
    SelectAll();
    // Listeners answer by setting reject; if none does, the value counts as accepted. The record
    // lives on the stack and is valid only during the broadcast.
    SConfParam param{this, false, inFromKey};
    BroadcastMessage(msg_ConfirmValue, &param);
    // Cleared whatever the answer, until UserChangedText sets it again.
    mDirty = false;
    return param.reject;
}

Boolean CLVEditText::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 key = UInt8(inKeyEvent.message & charCodeMask);
    if (key == char_Enter || key == char_Return || key == char_Tab) {
        // Enter and Return send the value message before confirming; Tab goes straight to Confirm.
        // An accepted key is still handed to LEditText afterwards.
        if (key != char_Tab && mValueMessage != msg_Nothing)
            BroadcastMessage(mValueMessage, this);
        if (Confirm(true))
            return true;  // rejected: the focus stays here
    }
    return LEditText::HandleKeyPress(inKeyEvent);
}

void CLVEditText::UserChangedText()
{
    // Set before the broadcast, so a listener that asks already sees the field as dirty.
    mDirty = true;
    if (mValueMessage != msg_Nothing)
        BroadcastMessage(mValueMessage, this);
}

bool CLVEditText::InSuspendedWindow() const
{
    LView* top = GetSuperView();
    // Climbs to the outermost view, since the suspend state belongs to the window and not to the
    // views in between.
    while (top && top->GetSuperView())
        top = top->GetSuperView();
    auto* mainWindow = dynamic_cast<CLumivastUI*>(top);
    return mainWindow && mainWindow->IsDisableUpdate() != 0;
}

void CLVEditText::BeTarget()
{
    if (InSuspendedWindow()) {
        // Activate without drawing; the field is drawn at the next update.
        {
            StClipRgnState clip;
            Rect empty{0, 0, 0, 0};
            ClipRect(&empty);
            if (auto* imp = dynamic_cast<LAMControlImp*>(mControlImp))
                imp->SetKeyboardFocus(true);
        }
        StartIdling(TicksToEventTime(GetCaretTime()));
        Refresh();
    } else {
        LEditText::BeTarget();
    }
    // Sent on both paths, after the focus has changed. The pointer refers to a local, so a
    // listener has to copy the id.
    PaneIDT paneID = GetPaneID();
    BroadcastMessage(msg_BecameTarget, &paneID);
}

void CLVEditText::DontBeTarget()
{
    if (!InSuspendedWindow()) {
        LEditText::DontBeTarget();
        return;
    }
    {
        // The empty clip hides whatever the focus change draws. The inner block ends it before
        // idling stops and the refresh is requested.
        StClipRgnState clip;
        Rect empty{0, 0, 0, 0};
        ClipRect(&empty);
        if (auto* imp = dynamic_cast<LAMControlImp*>(mControlImp))
            imp->SetKeyboardFocus(false);
    }
    StopIdling();
    Refresh();
}

void CLVEditText::DrawSelf()
{
    Rect exposed{};
    // A field with no exposed part skips drawing altogether.
    if (!CalcPortExposedRect(exposed))
        return;
    StClipRgnState clip;
    // The exposed area is in port coordinates and must be converted, as the clip is set in the
    // pane's local ones.
    clip.ClipToIntersection(PortToLocalRect(exposed));
    LEditText::DrawSelf();
}
