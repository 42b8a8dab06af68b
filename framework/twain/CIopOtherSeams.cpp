// The source controller's operations that the protocol manager does not call, until the
// controller is built: linked by the product and by the test frameworks alike. Answers are
// errors or nothing.
#include "framework/twain/CFIop.h"
#include "framework/twain/CMultiMode.h"

namespace {

// Gives CIop and CFIop methods that do no work and answer with a fixed error, null, false or
// constant. Only the two ObeyCommand methods pass anything on: CFIop's hands the command to
// CIop's, which hands it to LCommander. Callers therefore see failures they already handle, and
// the empty void methods leave their arguments untouched.
constexpr SInt16 kNotBuilt = unimpErr;

} // namespace

Boolean CIop::ObeyCommand(CommandT command, void* ioParam)
{
    return LCommander::ObeyCommand(command, ioParam);
}
void CIop::SetRegisterUIClass() {}
// Enable treats null as a failed allocation and returns MemoryError(), which is -108 if the Memory
// Manager has no error of its own.
CMultiMode* CIop::CreateMultiObject() { return nullptr; }
// Initialize takes a nonzero answer as a failure, so this one ends the open with -43 after the
// scanner has been found.
SInt16 CIop::CheckFileExistence() { return fnfErr; }
SInt16 CIop::CheckSubFileExistence() { return fnfErr; }
TW_UINT16 CIop::GetImageInfo(TW_IMAGEINFO*) { return TWRC_FAILURE; }
SInt16 CIop::MakeUIOffGammaInfo(GammaInfo&, unsigned char) { return kNotBuilt; }
void CIop::SetDownloadGammaAndMasking(GammaInfo&) {}
SInt16 CIop::SetupCapabilities() { return kNotBuilt; }
SInt16 CIop::SetDefaultCapabilities() { return kNotBuilt; }
UInt32 CIop::GetLVCapDataSize() { return 1660; }
// ImageMemXfer turns this into TWCC_OPERATIONERROR, since only paramErr becomes TWCC_BADVALUE, and
// it refuses the transfer before the scan starts.
SInt16 CIop::SetScanParameter(unsigned char, UInt32, const TRect<double>*) { return kNotBuilt; }
void CIop::GetPrevParam(void*, UInt32, const TRect<double>&) {}
void CIop::GetScanParam(void*) {}
void CIop::SetProgress(SInt32) {}
CImage* CIop::CreateNewImage(const Rect&, SInt32, SInt32) { return nullptr; }
SInt16 CIop::GetScanDlog() { return 200; }
void CIop::SetCurrentProfile() {}
SInt16 CIop::GetMainUIWindowID() { return 128; }
void CIop::Idle(LTimerTask*) {}
void CIop::HandleMessage(int32_t, uintptr_t, uintptr_t) {}
void CIop::GetCommonScanParam(void*) {}
bool CIop::LoadCapabilitiesSelf(const void*) { return false; }
bool CIop::LoadCapSwapBigToHost(void*) { return false; }
bool CIop::SaveCapabilitiesSelf(void*) { return false; }
bool CIop::SaveCapSwapHostToBig(void*) { return false; }
void CIop::BuildScannerParam() {}
void CIop::InstallEventHandlers() {}
void CIop::RemoveEventHandlers() {}
// eventNotHandledErr lets the Carbon Event Manager offer the event to the next handler; noErr
// would end its handling here.
OSStatus CIop::DoSuspend(EventHandlerCallRef, EventRef) { return eventNotHandledErr; }
OSStatus CIop::DoResume(EventHandlerCallRef, EventRef) { return eventNotHandledErr; }
OSStatus CIop::DoKeyDown(EventHandlerCallRef, EventRef) { return eventNotHandledErr; }
OSStatus CIop::HandleShowMessage(EventHandlerCallRef, EventRef) { return eventNotHandledErr; }
OSErr CIop::GetFolderMdata(SInt16*, SInt32*) { return fnfErr; }

Boolean CFIop::ObeyCommand(CommandT command, void* ioParam)
{
    return CIop::ObeyCommand(command, ioParam);
}
// CFIop has bodies of its own from here on, so changing an answer in CIop does not change it for a
// CFIop.
void CFIop::SetRegisterUIClass() {}
CMultiMode* CFIop::CreateMultiObject() { return nullptr; }
SInt16 CFIop::CheckSubFileExistence() { return fnfErr; }
SInt16 CFIop::MakeUIOffGammaInfo(GammaInfo&, unsigned char) { return kNotBuilt; }
void CFIop::SetDownloadGammaAndMasking(GammaInfo&) {}
SInt16 CFIop::SetDefaultCapabilities() { return kNotBuilt; }
// Differs from CIop's 1660, so a block sized for one class does not fit the other.
UInt32 CFIop::GetLVCapDataSize() { return 2996; }
void CFIop::GetPrevParam(void*, UInt32, const TRect<double>&) {}
void CFIop::GetScanParam(void*) {}
void CFIop::SetProgress(SInt32) {}
CImage* CFIop::CreateNewImage(const Rect&, SInt32, SInt32) { return nullptr; }
SInt16 CFIop::GetScanDlog() { return 200; }
void CFIop::SetCurrentProfile() {}
SInt16 CFIop::GetMainUIWindowID() { return 128; }
bool CFIop::LoadCapabilitiesSelf(const void*) { return false; }
bool CFIop::LoadCapSwapBigToHost(void*) { return false; }
bool CFIop::SaveCapabilitiesSelf(void*) { return false; }
bool CFIop::SaveCapSwapHostToBig(void*) { return false; }
void CFIop::SpendTime(const EventRecord&) {}
