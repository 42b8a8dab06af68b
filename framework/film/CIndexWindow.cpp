// The index window: the sheet built with this window as its drawing target, the progress dialog
// 209 over it, the keys and buttons that end it, and the record it hands on.
#include "framework/film/CIndexWindow.h"

#include "framework/engine/ShowMessage.h"
#include "framework/film/CIndexImage.h"
#include "framework/film/IndexProgressDialog.h"
#include "framework/twain/CIop.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CPreProgDialog.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UKeyFilters.h"
#include "platform/powerplant/UReanimator.h"

#include <memory>

namespace {

using namespace indexsheet;

constexpr PaneIDT kAcceptButton = 'OfNe';
constexpr PaneIDT kDiscardButton = 'OfBa';
constexpr UInt8 kEnterChar = 3;
constexpr UInt8 kReturnChar = 13;
constexpr SInt16 kHotSpot = 10;

} // namespace

// The window constructed last. The static progress callback has no object of its own and reaches
// the window through this pointer.
CIndexWindow* CIndexWindow::sIndexWindow = nullptr;

CIndexWindow::CIndexWindow(LStream* inStream) : CLVWindow(inStream) { sIndexWindow = this; }

CIndexWindow::~CIndexWindow()
{
    // A newer window may already have taken the pointer over; clearing it then would cut that
    // window off from its progress calls.
    if (sIndexWindow == this)
        sIndexWindow = nullptr;
    // A sheet nobody took goes with the window (and its spool file with it).
    delete mIndexImage;
    mIndexImage = nullptr;
}

void CIndexWindow::FinishCreateSelf()
{
    LWindow::FinishCreateSelf();
    // From here on a click on a linked button arrives in ListenToMessage, with the button's value
    // as the message.
    UReanimator::LinkListenerToControls(this, this, kWindowID);
}

SInt16 CIndexWindow::SetThumbnailImages(const TArray<CImage*>& images)
{
    SInt16 e = noErr;
    try {
        OpenProgressDialog(this);
        delete mIndexImage;
        mIndexImage = new CIndexImage;
        mCancel = 0;
        // The member is set before the building starts because each progress call draws from it
        // through GetCellRect and DrawImage. A nonzero result is thrown so that it meets the same
        // handling as an exception from inside.
        if (const SInt16 built = mIndexImage->CreateIndexImage(images, &CIndexWindow::SetProgress, this))
            throw LException(built);
    } catch (const LException& x) {
        e = SInt16(x.GetErrorCode());
    } catch (const std::bad_alloc&) {
        e = memFullErr;
    }
    if (e != noErr) {
        // This comes before a cancel is turned into noErr, so ShowMessage gets the cancel code as
        // well.
        ShowMessage(e, nullptr, false, true);
        // Stopped by the user: the cells drawn so far stay.
        if (e == userCanceledErr)
            e = noErr;
    }
    CloseProgressDialog();
    // Keys typed during the building are dropped; a Return still queued would otherwise press the
    // accept button as soon as the sheet is done.
    FlushEvents(keyDownMask | keyUpMask | autoKeyMask, 0);
    if (e != noErr) {
        delete mIndexImage;
        mIndexImage = nullptr;
    }
    Refresh();
    return e;
}

UInt8 CIndexWindow::SetProgress(UInt32 done, UInt32 total)
{
    // With no window the answer is 0, the same as not cancelled.
    return sIndexWindow ? UInt8(sIndexWindow->SetProgAndUpdate(done, total) & 0xFF) : 0;
}

UInt8 CIndexWindow::SetProgAndUpdate(UInt32 done, UInt32 total)
{
    ShowProgress(done, total);
    LPane* pane = FindPaneByID(kImagePane);
    Rect frame{0, 0, 0, 0};
    if (pane && mIndexImage && pane->CalcPortFrameRect(frame)) {
        Rect cell = mIndexImage->GetCellRect(long(done));
        // The cell comes in port coordinates, so the pane's corner is taken off: with the pane at
        // left 20, a cell at left 110 is refreshed at 90.
        OffsetRect(&cell, SInt16(-frame.left), SInt16(-frame.top));
        pane->RefreshRect(cell);
    }
    UUI::UpdatePort(this);
    // Read last, so a Cancel that arrived during this call counts at once.
    return mCancel;
}

void CIndexWindow::DrawSelf()
{
    LWindow::DrawSelf();
    if (mIndexImage)
        DrawImage();
}

void CIndexWindow::DrawImage()
{
    StColorState saved;
    LGWorld* sheet = mIndexImage ? mIndexImage->GetOffScreen() : nullptr;
    if (!FindPaneByID(kImagePane) || !sheet)
        return;
    // CopyBits tints the copy with the port's colours unless they are black on white; the saved
    // state returns when the function ends.
    StColorState::Normalize();
    sheet->CopyImage(GetMacPort(), mIndexImage->GetOffBounds(), srcCopy, nullptr);
}

Boolean CIndexWindow::HandleKeyPress(const EventRecord& inKeyEvent)
{
    if (UUI::FrontWindow() == GetMacWindow()) {
        const UInt8 c = UInt8(inKeyEvent.message & charCodeMask);
        PaneIDT chosen = 0;
        if (c == kEnterChar || c == kReturnChar)
            chosen = kAcceptButton;
        else if (UKeyFilters::IsEscapeKey(inKeyEvent) || UKeyFilters::IsCmdPeriod(inKeyEvent))
            chosen = kDiscardButton;
        // The key takes the same path as a mouse click. If the pane is missing or is no control,
        // the key goes on to LCommander.
        if (auto* control = chosen ? dynamic_cast<LControl*>(FindPaneByID(chosen)) : nullptr) {
            control->SimulateHotSpotClick(kHotSpot);
            return true;
        }
    }
    return LCommander::HandleKeyPress(inKeyEvent);
}

void CIndexWindow::ListenToMessage(MessageT inMessage, void*)
{
    switch (inMessage) {
    case kAcceptButton: OnCloseWindow(); break;
    // Only the flag is set: the sheet is still being built and must not be deleted here.
    case CPreProgDialog::kCancelButtonID: mCancel = 1; break;
    case kDiscardButton:
        delete mIndexImage;
        // Cleared before closing, so the broadcast record stays empty.
        mIndexImage = nullptr;
        OnCloseWindow();
        break;
    default: break;
    }
}

void CIndexWindow::OnCloseWindow()
{
    Hide();
    SIndexData data;
    if (mIndexImage)
        mIndexImage->GetIndexInfo(data);
    // The record lives on this stack frame, so a listener must take what it needs during the call.
    BroadcastMessage(kMsgIndexWindowClosed, &data);
    // A listener that took the sheet cleared it in the record; otherwise it stays ours.
    if (!data.indexImage)
        mIndexImage = nullptr;
    // Last, because closing destroys the window, and the destructor deletes a sheet that is still
    // held.
    DoClose();
}
