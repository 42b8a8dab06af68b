/*
 * Drives the scanner test dialog from its two buttons. SetUpTestScanDlg must run before a test,
 * since it alone fetches the scanner that DoTestScanStart uses; without one, Start reports
 * paramErr. The outcome is kept in no member: a failure leaves the Start button disabled, and
 * DoTestScanQuit reads that state back when Close is pressed.
 */
#include "framework/ui/windows/CTestScanDlog.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/CIop.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/resources/MacResources.h"

#include <cstring>
#include <string>

namespace {

constexpr SInt16 kModelNames = 16050;
constexpr SInt16 kSecondModelNames = 16051;

// The title's format with the model's name in place of its one "%s"; a title without one is
// kept as it is.
void FormatTitle(const unsigned char* inFormat, const unsigned char* inName, Str255 outTitle)
{
    // Byte 0 of each string is its length: "Test %s" (7) with "X100" (4) gives 7 - 2 + 4 = 9
    // characters.
    std::string format(reinterpret_cast<const char*>(inFormat + 1), inFormat[0]);
    const std::string name(reinterpret_cast<const char*>(inName + 1), inName[0]);
    const size_t at = format.find("%s");
    if (at != std::string::npos)
        format.replace(at, 2, name);
    // The length byte holds at most 255, so a longer title is cut there.
    const size_t length = std::min<size_t>(format.size(), 255);
    outTitle[0] = UInt8(length);
    std::memcpy(outTitle + 1, format.data(), length);
}

} // namespace

CTestScanDlog::CTestScanDlog(LStream* inStream) : LDialogBox(inStream) {}

CTestScanDlog::~CTestScanDlog() = default;

void CTestScanDlog::FinishCreateSelf()
{
    // The buttons' messages reach ListenToMessage through this link.
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    LDialogBox::FinishCreateSelf();
}

void CTestScanDlog::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (inMessage == kCloseButton)
        DoTestScanQuit();
    else if (inMessage == kStartButton)
        DoTestScanStart();
    else
        (void)ioParam;
}

void CTestScanDlog::SetUpTestScanDlg()
{
    CIop* iop = CIop::GetIop();
    mScanner = iop ? iop->GetScanner() : nullptr;
    Str255 format{};
    UUI::GetDescriptor(this, kTitle, format);
    Str255 name{};
    GetIndString(name, CScanner::Is2ndScanner() ? kSecondModelNames : kModelNames, 1);
    Str255 title{};
    FormatTitle(format, name, title);
    UUI::SetDescriptor(this, kTitle, title, false);
}

void CTestScanDlog::DoTestScanStart()
{
    // Held for the whole method, as both GetIndString calls read from the current resource file
    // chain.
    StCurResAndSetLVResFile driverResources;
    Str255 text{};
    GetIndString(text, kTestStrings, 1);
    UUI::SetDescriptor(this, kMessage, text, false);
    UUI::Disable(this, kStartButton);
    UUI::Disable(this, kCloseButton);
    // The message is on screen before the test, which holds the driver until the device answers.
    Activate();
    UUI::UpdatePort(this);

    const SInt16 status = mScanner ? mScanner->DoTestScanner() : SInt16(paramErr);
    if (status == 0)
        GetIndString(text, kTestStrings, 2);
    else
        ShowMessage(status, text, true);
    UUI::SetDescriptor(this, kMessage, text, false);
    UUI::Enable(this, kStartButton);
    UUI::Enable(this, kCloseButton);
    // Drops clicks queued while the test ran, which would otherwise act on the buttons just
    // enabled.
    FlushEvents(mDownMask, 0);
    if (status != 0)
        UUI::Disable(this, kStartButton);
}

void CTestScanDlog::DoTestScanQuit()
{
    // A failed test leaves Start disabled: closing then ends the driver.
    const bool failed = !UUI::IsEnabled(this, kStartButton);
    // Closing may dispose the window and its buttons, so the Start button is read first and only
    // the local is used afterwards.
    DoClose();
    if (failed)
        CIop::SetExitDriverFlag(false);
}
