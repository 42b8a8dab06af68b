// How far a final scan has got, in per cent: in the driver's progress window when the client
// leaves CAP_INDICATORS on, else as 'PROG' notifications for the client's progress procedure.
#include "framework/engine/CScanner.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/DriverWindows.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "platform/core/MacTime.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/ui/Windows.h"

#include <cstdio>
#include <cstring>

namespace {

// Reports scan progress either through a window looked up by its ID or, when CAP_INDICATORS is
// zero, through 'PROG' records handed to Notify. CreateProgressWindow comes first, SetProgress
// then turns scanned rows into per cent, and CloseProgressWindow ends the display. No member keeps
// the window: each step asks GetProgressWindowID again, so the answer must stay the same from
// creation to closing. The start percentage lives in the scanner object, which lets progress begin
// above zero.
constexpr PaneIDT kProgressBar = 'Prog';
constexpr PaneIDT kPercentText = 'Perc';
constexpr SInt16 kFilmScanDialog = 210;
constexpr SInt16 kProgressWindowKind = 19999;
constexpr UInt32 kEndPause = 30;

struct SProgressRecord {
    UInt32 done;
    UInt32 total;
};

bool Indicators() { return caps::U32(CAP_INDICATORS) != 0; }
bool Transmissive() { return caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE; }

// Refresh only marks the window as needing a redraw; UpdatePort draws it at once, without waiting
// for an update event from the event loop.
void DrawNow(LWindow* window)
{
    window->Refresh();
    window->UpdatePort();
}

} // namespace

namespace progress {

// Spreads the rows over what remains above the start value. With start 20, 500 of 1000 rows give
// 500 * 80 / 1000 + 20 = 60. More rows than the total give more than 100, so callers must cap what
// they show.
UInt32 Percent(UInt32 rows, UInt32 start, UInt32 total)
{
    // An image without rows counts as done at once.
    if (total == 0)
        return 100;
    // The 64-bit product matters: rows * 100 would overflow 32 bits from 42,949,673 rows on.
    return UInt32(UInt64(rows) * (100 - (start > 100 ? 100 : start)) / total) + start;
}

} // namespace progress

SInt16 CIop::GetProgressWindowID()
{
    UInt16 block[8] = {};
    // A false result means an attachment has answered, and its window ID is taken from the first
    // word of the block.
    if (!ExecuteAttachments(kHookProgressWindowID, block))
        return SInt16(block[0]);
    return GetScanDlog();
}

SInt16 CIop::CreateProgressWindow(unsigned char showNow)
{
    if (!Indicators()) {
        SProgressRecord record{0, 100};
        Notify('PROG', &record);
        return noErr;
    }
    StCurResAndSetLVResFile driverResources;
    const SInt16 id = GetProgressWindowID();
    LWindow* window = LWindow::FindWindowByID(id);
    if (!window) {
        // The desktop is deactivated only when a new window is made. The failure path below and
        // CloseProgressWindow each undo it with Activate, so a new early return here must do the
        // same.
        UDesktop::Deactivate();
        try {
            window = LWindow::CreateWindow(id, this);
        } catch (...) {
            window = nullptr;
        }
        if (!window) {
            UDesktop::Activate();
            return userCanceledErr;
        }
        SetWindowKind(window->GetMacWindow(), kProgressWindowKind);
        UInt8 fresh = 1;
        // An attachment that returns false takes over the set-up: the bar's range and the
        // scanner's start percentage are then left alone.
        if (ExecuteAttachments(kHookProgressSetUp, &fresh)) {
            if (auto* bar = dynamic_cast<LControl*>(window->FindPaneByID(kProgressBar))) {
                bar->SetMaxValue(100);
                bar->SetMinValue(0);
                bar->SetValue(0);
            }
            if (m_scanner)
                m_scanner->SetStartPercentVal(0);
        }
        InitializelProgSetting();
        if (!showNow) {
            // The window stays hidden until ShowProgressFunc shows it. The callback receives the
            // window ID packed into the pointer, not the window's address, so a window closed
            // meanwhile is simply not found.
            if (m_scanner)
                m_scanner->SetScanCallbackProc(&CIop::ShowProgressFunc, reinterpret_cast<void*>(intptr_t(id)));
        } else {
            if (LWindow* main = LWindow::FindWindowByID(GetMainUIWindowID()))
                UDesktop::SelectDeskWindow(main);
            UDesktop::SelectDeskWindow(window);
            window->Show();
            window->Activate();
            DrawNow(window);
        }
        if (caps::U32(kCapUIOff) == 0)
            if (LWindow* main = LWindow::FindWindowByID(GetMainUIWindowID()))
                DrawNow(main);
    } else {
        UInt8 fresh = 0;
        ExecuteAttachments(kHookProgressSetUp, &fresh);
        InitialProgTextSetting();
    }
    return noErr;
}

// Shows the hidden window at the first step above 1. Later calls return early because the window
// is then visible.
void CIop::ShowProgressFunc(short step, void* windowID, unsigned char*)
{
    LWindow* window = LWindow::FindWindowByID(PaneIDT(reinterpret_cast<intptr_t>(windowID)));
    if (!window || step <= 1 || window->IsVisible())
        return;
    CIop* iop = GetIop();
    if (LWindow* main = iop ? LWindow::FindWindowByID(iop->GetMainUIWindowID()) : nullptr) {
        UDesktop::SelectDeskWindow(main);
        if (main->IsVisible()) {
            main->Deactivate();
            DrawNow(main);
        }
    }
    StColorPortState portState(GetWindowPort(window->GetMacWindow()));
    // Shown first: the desktop selects only visible windows, and a dialog left behind the main
    // window would get neither its keys nor its clicks.
    window->Show();
    UDesktop::SelectDeskWindow(window);
    window->Activate();
    DrawNow(window);
}

void CIop::SetProgress(SInt32 rows)
{
    const UInt32 start = m_scanner ? m_scanner->GetStartPercentVal() : 0;
    const UInt32 percent = progress::Percent(UInt32(rows), start, GetMaxScanLength());
    if (!Indicators()) {
        SProgressRecord record{percent, 100};
        Notify('PROG', &record);
        return;
    }
    StCurResAndSetLVResFile driverResources;
    if (LWindow* window = LWindow::FindWindowByID(GetProgressWindowID())) {
        StColorPortState portState(GetWindowPort(window->GetMacWindow()));
        if (LPane* bar = window->FindPaneByID(kProgressBar))
            bar->SetValue(SInt32(percent));
        if (LPane* text = window->FindPaneByID(kPercentText)) {
            char digits[16];
            // The text stops at 100 even when more rows arrive than expected: 104 per cent is
            // written as "100%".
            const int n = std::snprintf(digits, sizeof digits, "%u%%", percent > 100 ? 100u : percent);
            Str255 wanted = {UInt8(n)};
            std::memcpy(wanted + 1, digits, size_t(n));
            Str255 shown = {0};
            text->GetDescriptor(shown);
            // Comparing length byte and characters together avoids redrawing the window for calls
            // that leave the whole percentage unchanged.
            if (std::memcmp(shown, wanted, size_t(wanted[0]) + 1) != 0) {
                text->SetDescriptor(wanted);
                DrawNow(window);
            }
        }
        // Holds the finished display for 30 ticks, about half a second, before the caller can go
        // on to close it.
        if (percent >= 100) {
            UInt32 finalTicks = 0;
            Delay(kEndPause, &finalTicks);
        }
    }
    CLVWindow::ProcessEvent();
}

void CIop::CloseProgressWindow()
{
    StCurResAndSetLVResFile driverResources;
    if (LWindow* window = LWindow::FindWindowByID(GetProgressWindowID())) {
        UDesktop::Activate();
        delete window;
    }
    if (LWindow* main = LWindow::FindWindowByID(GetMainUIWindowID()))
        if (main->IsVisible())
            DrawNow(main);
}

void CIop::InitialProgTextSetting()
{
    // Unlike InitializelProgSetting, this one also does nothing when kCapUIOff is set; both leave
    // scans that are not transmissive alone.
    if (caps::U32(kCapUIOff) != 0 || !Transmissive())
        return;
    if (LWindow* dialog = LWindow::FindWindowByID(kFilmScanDialog))
        ResetFilmScanDialog(dialog, false, false);
}

void CIop::InitializelProgSetting()
{
    if (!Transmissive())
        return;
    if (LWindow* dialog = LWindow::FindWindowByID(kFilmScanDialog))
        ResetFilmScanDialog(dialog, IsMainWindowAdvanced(LWindow::FindWindowByID(GetMainUIWindowID())), true);
}
