// The multi-scan object and its two attachments, until the multi-scan mode is built: the mode
// never switches on, so every step is left to the source controller and the scan thread.
#include "framework/film/CFMultiMode.h"

namespace {
UInt32 sNoCurrent = 0;
} // namespace

Boolean CMultiMode::ObeyCommand(CommandT command, void* ioParam)
{
    return LCommander::ObeyCommand(command, ioParam);
}
SInt16 CMultiMode::Initialize() { return 0; }
void CMultiMode::ListenToMessage(MessageT, void*) {}
bool CMultiMode::MultiGetPendingXfer(unsigned short*) { return true; }
void CMultiMode::MultiGetScanParam(SMultiScanParam&) {}
void CMultiMode::SetDisableMainUI() {}
void CMultiMode::SetEnableMainUI(unsigned char) {}
void CMultiMode::SpendTime(const EventRecord&) {}
bool CMultiMode::IsFinishMultiThread() { return true; }
void CMultiMode::FinishMultiPreparation() {}
CThread* CMultiMode::CreateMultiThread() { return nullptr; }
SInt16 CMultiMode::SetMultiImageInfo() { return 0; }
CImage* CMultiMode::CreateNewImage(const Rect&, SInt32, SInt32) { return nullptr; }
bool CMultiMode::IsScanning() { return false; }
bool CMultiMode::IsTransferImage() { return false; }
bool CMultiMode::IsCloseProgress() { return false; }
void CMultiMode::OnMultiPreScan() {}
void CMultiMode::GotoScan(unsigned char) {}
void CMultiMode::SetMultiCropParam(void*) {}
void CMultiMode::FreeBuffer() {}
UInt32 CMultiMode::GetMaxBlockNum() { return 0; }
UInt32& CMultiMode::GetCurrentNum() { return sNoCurrent; }
SInt16 CMultiMode::SetImageCaps(TRect<unsigned long>*, unsigned char*) { return 0; }
SInt16 CMultiMode::MakeMultiGammaInfo(GammaInfo&, unsigned char) { return 0; }
void CMultiMode::PutSavedCapabilities() {}
void CMultiMode::InitializeProgressWindow(unsigned char) {}
void CMultiMode::GetProgressText(unsigned char*) {}
void CMultiMode::DoScanInitialize(unsigned char*) {}
void CMultiMode::MultiCloseProgress() {}
UInt32 CMultiMode::GetMultiCropResolution(CImage*) { return 0; }
UInt32 CMultiMode::GetMultiWizardResolution() { return 0; }
SInt16 CMultiMode::GetMultiScanArea(TRect<unsigned long>&, unsigned long*, unsigned long*) { return 0; }
bool CMultiMode::IsImageProcessing(unsigned char*) { return false; }
void CMultiMode::OnSetIndexImage(void*) {}
bool CMultiMode::IsReadFileImage() { return false; }
SInt16 CMultiMode::ReadFileImage(unsigned long, unsigned long, unsigned char*) { return 0; }
SInt16 CMultiMode::GetMultiScanDlog() { return 0; }
void CMultiMode::DoMultipleMode(UInt16, void*) {}
void CMultiMode::DoResetMultiMode() {}
bool CMultiMode::MultiScanStart() { return false; }
void CMultiMode::MultiGetPendingGet(unsigned short*) {}
void CMultiMode::MultiGetPendingReset() {}
void CMultiMode::MultiGetPrevParam(SMultiScanParam&) {}
void CMultiMode::DoEventAction(EventRecord*) {}
void CMultiMode::OnTransferImage() {}

void CMultipleAttachment::ExecuteSelf(MessageT, void*) { SetExecuteHost(true); }
void CMultipleScanAttachment::ExecuteSelf(MessageT, void*) { SetExecuteHost(true); }
