// How an image's scan ends and what the client is told about it: the image information, the
// scan error as a return code, the cancel test and which rotated transfer to use.
#include "framework/engine/CScanner.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/GammaInfo.h"
#include "framework/twain/TPM.h"
#include "platform/core/MacErrors.h"

TW_UINT16 CIop::GetImageInfo(TW_IMAGEINFO* info)
{
    TW_UINT16 result = TWRC_SUCCESS;
    if (m_newImage) {
        m_newImage = 0;
        if (!ExecuteAttachments(kHookImageInfo, nullptr)) {
            // An attachment that ran work of its own here (a multi-scan run) tells its outcome.
            result = CheckScanErr();
            if (result == TWRC_FAILURE && m_scanner)
                tpm::sTwStatus = ScanErrorCondition(m_scanner->GetScanError());
        } else if (caps::U32(kCapUIOff) != 0) {
            const bool bridgeColour = caps::U32(ICAP_LIGHTPATH) == TWLP_REFLECTIVE && caps::U32(kCapColorModeId) == 2 &&
                                      !tpm::IsPermitted(kAskNotTwainBridge, nullptr);
            if (!bridgeColour && SetUIOffScanGamma() != noErr)
                result = TWRC_FAILURE;
        }
    }
    if (result != TWRC_SUCCESS && result != TWRC_CANCEL)
        return result;
    if (!info)
        return result;
    const TW_FIX32 x = UTwHelper::FloatToFix32(caps::Float(ICAP_XRESOLUTION));
    const TW_FIX32 y = UTwHelper::FloatToFix32(caps::Float(ICAP_YRESOLUTION));
    info->XResolution = x;
    info->YResolution = y;
    UInt32 width = 0, height = 0;
    GetMaxScanSize(&width, &height);
    info->ImageWidth = TW_INT32(width);
    info->ImageLength = TW_INT32(height);
    const UInt32 pixelType = caps::U32(ICAP_PIXELTYPE) & 0xFFFF;
    info->SamplesPerPixel = pixelType == TWPT_RGB ? 3 : 1;
    const TW_INT16 depth = TW_INT16(caps::U32(ICAP_BITDEPTH) & 0xFFFF);
    for (int i = 0; i < info->SamplesPerPixel; ++i)
        info->BitsPerSample[i] = depth;
    info->BitsPerPixel = TW_INT16(depth * info->SamplesPerPixel);
    info->Planar = TW_BOOL(caps::U32(ICAP_PLANARCHUNKY));
    info->PixelType = TW_INT16(pixelType);
    info->Compression = TW_UINT16(caps::U32(ICAP_COMPRESSION));
    return result;
}

TW_UINT16 CIop::CheckScanErr()
{
    const SInt16 error = m_scanner ? m_scanner->GetScanError() : SInt16(0);
    return error == 0 ? TW_UINT16(TWRC_SUCCESS) : error == userCanceledErr ? TW_UINT16(TWRC_CANCEL)
                                                                            : TW_UINT16(TWRC_FAILURE);
}

TW_UINT16 CIop::ScanErrorCondition(SInt16 error)
{
    // Positive errors are the device's status bytes: the scanner stopped answering (unplugged,
    // its transfers failing) or could not do its part, which a client tells its user as a
    // device to check, as the failing device calls of the capability handlers do.
    if (error > 0)
        return TWCC_CHECKDEVICEONLINE;
    switch (error) {
    case paramErr: return TWCC_BADVALUE;
    case memFullErr: return TWCC_LOWMEMORY;
    case dskFulErr: return TWCC_FILEWRITEERROR;
    default: return TWCC_OPERATIONERROR;
    }
}

bool CIop::IsScanCancel()
{
    if (m_scanner && m_scanner->GetScanError() != 0) {
        m_cancel = 1;
    } else if (m_cancel) {
        if (m_scanner)
            m_scanner->SetScanError(userCanceledErr);
    } else {
        ProcessCommand(kCmdCancelCheck, &m_cancel);
        if (m_cancel && m_scanner)
            m_scanner->SetScanError(userCanceledErr);
    }
    return m_cancel != 0;
}

bool CIop::GetImageXfer()
{
    const bool rotated = caps::U32(ICAP_ORIENTATION) != 0;
    if (tpm::IsPermitted(kAskImageReady, nullptr) && rotated)
        return true;
    if (tpm::IsPermitted(kAskAdobe, nullptr) && rotated)
        return false;
    return true;
}
