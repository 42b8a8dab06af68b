/*
 * Opens, advances and closes a single progress window, found again by its window ID instead of a
 * kept pointer. Opening comes first; updates and closing look the window up each time and do
 * nothing once it has gone. Each update also runs a turn of the event loop, so callers must expect
 * other handlers to run inside it.
 */
#include "framework/film/IndexProgressDialog.h"

#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CIndexImage.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/twain/CIop.h"
#include "framework/ui/toolkit/CDefaultCommandKeyAttachment.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CPreProgDialog.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LWindow.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Windows.h"

#include <new>

LWindow* indexsheet::OpenProgressDialog(LListener* listener)
{
    // Held until the function returns, because the title string below is read from resources too,
    // not just the window.
    StCurResAndSetLVResFile driverResources;
    LWindow* dialog = nullptr;
    try {
        dialog = LWindow::CreateWindow(CPreProgDialog::kWindowID, nullptr);
    } catch (const std::bad_alloc&) {
        dialog = nullptr;
    }
    // A null window and a failed allocation end in the same error; other exceptions pass straight
    // through.
    if (!dialog)
        throw LException(multicaps::MemoryError());
    SetWindowKind(dialog->GetMacWindow(), kLVWindowKind);
    dialog->AddAttachment(new CDefaultCommandKeyAttachment(kCommandKeys, true), nullptr, true);
    if (listener)
        UUI::AddListener(dialog, CPreProgDialog::kCancelButtonID, listener);
    Str255 title = {0};
    GetIndString(title, kCaptions, kItemProgressTitle);
    // Set before Show, so the window never appears untitled.
    dialog->SetDescriptor(title);
    dialog->Show();
    dialog->Activate();
    UUI::UpdatePort(dialog);
    return dialog;
}

void indexsheet::ShowProgress(UInt32 done, UInt32 total)
{
    if (!LWindow::FindWindowByID(CPreProgDialog::kWindowID))
        return;
    CPreProgDialog::SetProgress(long(done), total, true);
    if (CIop* iop = CIop::GetIop())
        iop->GetWaitNextevent();
    // The event turn may have closed it.
    if (LWindow* dialog = LWindow::FindWindowByID(CPreProgDialog::kWindowID)) {
        dialog->Activate();
        UUI::UpdatePort(dialog);
    }
}

void indexsheet::CloseProgressDialog()
{
    if (LWindow* dialog = LWindow::FindWindowByID(CPreProgDialog::kWindowID))
        dialog->DoClose();
}
