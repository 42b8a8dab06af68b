// The source controller's scan operations (image information, scan parameters, progress, the
// gamma of a scan without the user interface, the current profiles), until the
// scan side of the controller is built: errors or nothing.
#include "framework/engine/CScanner.h"
#include "framework/twain/CIop.h"

TW_UINT16 CIop::GetImageInfo(TW_IMAGEINFO*) { return TWRC_FAILURE; }
SInt16 CIop::MakeUIOffGammaInfo(GammaInfo&, unsigned char) { return unimpErr; }
void CIop::SetDownloadGammaAndMasking(GammaInfo&) {}
SInt16 CIop::SetScanParameter(unsigned char, UInt32, const TRect<double>*) { return unimpErr; }
void CIop::GetPrevParam(void*, UInt32, const TRect<double>&) {}
void CIop::GetScanParam(void*) {}
void CIop::SetProgress(SInt32) {}
void CIop::SetCurrentProfile() {}
void CIop::GetCommonScanParam(void*) {}
void CIop::BuildScannerParam() {}

SInt16 CIop::CreateProgressWindow(unsigned char) { return unimpErr; }
void CIop::CloseProgressWindow() {}
bool CIop::IsScanCancel()
{
    return m_cancel != 0 || (m_scanner && m_scanner->GetScanError() != 0);
}
TW_UINT16 CIop::CheckScanErr()
{
    const SInt16 error = m_scanner ? m_scanner->GetScanError() : SInt16(0);
    return error == 0 ? TW_UINT16(TWRC_SUCCESS) : error == -128 ? TW_UINT16(TWRC_CANCEL) : TW_UINT16(TWRC_FAILURE);
}
SInt16 CIop::SetUIOffScanGamma() { return unimpErr; }
bool CIop::IsValidDescreen(unsigned char, unsigned char) { return false; }
bool CIop::IsValidRemoveDust(unsigned char, unsigned char, unsigned char, unsigned char) { return false; }
