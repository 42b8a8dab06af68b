// The film source controller's operations the protocol manager calls: construction, the film
// frame handed over at the open, and the image information of a transfer. The state-test
// framework links a test double of these instead.
#include "framework/film/CFIop.h"

#include "framework/engine/CScanner.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/TPM.h"

CFIop::CFIop(CIopNotifyProc notify) : CIop(notify) {}

CFIop::~CFIop() { DeleteFilmPreviewImage(); }

SInt16 CFIop::SetupCapabilities()
{
    const auto* frame = reinterpret_cast<const UInt32*>(CCapMgr::GetCapValue(kCapFAUScanFrame, kCapNoType));
    if (frame && GetScanner()) {
        TRect<UInt32> area(frame[0], frame[1], frame[2], frame[3]);
        GetScanner()->SetFilmScanArea(area);
    }
    return CIop::SetupCapabilities();
}

TW_UINT16 CFIop::GetImageInfo(TW_IMAGEINFO* info)
{
    if (m_newImage) {
        const UInt32 autoMode = UInt32(CCapMgr::GetCapValue(0x841C, kCapNoType));
        if (autoMode == 1 || autoMode == 2) {
            if (ExecuteAttachments(kHookAutoDetect, nullptr)) {
                const SInt16 found = GetScanner() ? GetScanner()->AutoDetectImage() : SInt16(0);
                if (found == 2) {
                    CCapMgr::SetCapValue(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE, TWTY_UINT16);
                    CCapMgr::SetCapValue(kCapMultiScan, 1, kCapNoType);
                } else if (found == 1) {
                    if (autoMode == 1)
                        CCapMgr::SetCapValue(kCapMultiScan, 1, kCapNoType);
                    else
                        SetScanPaperSize();
                } else {
                    // The detection failed, its message shown: the client is told why, the
                    // device (a positive status) or the operation.
                    tpm::sTwStatus = ScanErrorCondition(GetScanner() ? GetScanner()->GetScanError() : SInt16(0));
                    return TWRC_FAILURE;
                }
            }
        } else if (CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16) == TWLP_TRANSMISSIVE &&
                   CCapMgr::GetCapValue(0x800A, kCapNoType) == 1 &&
                   CCapMgr::GetCapValue(kCapMultiScan, kCapNoType) == 0 &&
                   CCapMgr::GetCapValue(kCapFilmModeId, TWTY_UINT16) <= 3) {
            const SInt16 previewed = OnFilmPreview();
            if (const TW_UINT16 result = CheckScanErr()) {
                if (result == TWRC_FAILURE)
                    tpm::sTwStatus = ScanErrorCondition(GetScanner()->GetScanError());
                return result;
            }
            // A preview that failed before its scan (no scanner, a refused lamp or gamma) leaves
            // no scan error: the final scan must not go on without the film's gradation.
            if (previewed != noErr) {
                tpm::sTwStatus = ScanErrorCondition(previewed);
                return previewed == userCanceledErr ? TWRC_CANCEL : TWRC_FAILURE;
            }
        }
    }
    return CIop::GetImageInfo(info);
}
