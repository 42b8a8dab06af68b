// Calibration runs of the flatbed procedure, the calibration files that keep their results
// for later scans, and the download of the shading before a scan.

#include "devicemodule/api/BookScan.h"

#include "devicemodule/api/CalibrationFileNames.h"
#include "devicemodule/api/SollaryFiles.h"
#include "devicemodule/chip/OSLayer.h"
#include "platform/core/MacTime.h"

#include <vector>

namespace {

// Gain codes, front-end offsets, white planes, dark planes; little-endian.
constexpr size_t kGainOffset = 0;
constexpr size_t kFrontEndOffset = 3;
constexpr size_t kWhiteOffset = 9;
constexpr size_t kPlanesBytes = size_t(CShadingData::kEntries) * 2;
constexpr size_t kDarkOffset = kWhiteOffset + kPlanesBytes;
constexpr size_t kCalibrationFileBytes = kDarkOffset + kPlanesBytes;
static_assert(kDarkOffset == 172041);
static_assert(kCalibrationFileBytes == 344073);

// A record the front end can take: its offset codes within the 8 bits in use. (Its sum, where
// the driver wrote one, has been checked on the read.)
bool CalibrationRecordSound(const std::vector<UInt8>& bytes)
{
    for (size_t c = 0; c < 3; ++c) {
        const SInt16 offset = SInt16(bytes[kFrontEndOffset + 2 * c] | bytes[kFrontEndOffset + 2 * c + 1] << 8);
        if (offset < 0 || offset > 255)
            return false;
    }
    return true;
}

void PutPlanes(std::vector<UInt8>& bytes, size_t at, const UInt16* planes)
{
    for (int i = 0; i < CShadingData::kEntries; ++i) {
        bytes[at + 2 * size_t(i)] = UInt8(planes[i]);
        bytes[at + 2 * size_t(i) + 1] = UInt8(planes[i] >> 8);
    }
}

void GetPlanes(const std::vector<UInt8>& bytes, size_t at, UInt16* planes)
{
    for (int i = 0; i < CShadingData::kEntries; ++i)
        planes[i] = UInt16(bytes[at + 2 * size_t(i)] | bytes[at + 2 * size_t(i) + 1] << 8);
}

} // namespace

int CBookScan::DoCalibration(UInt8, UInt8 kind, UInt16 value)
{
    m_pChip->WaitForMotorStill(10);
    if (!b_IsFindScanner && MarkDetect())
        b_IsFindScanner = 1;
    m_pChip->SwitchCCDPower(0);
    SetShadingCalGoHomeMotorTable();
    if (m_CalibrationState == 0)
        GoTOCalPos();
    if (kind == 2) {
        for (UInt16 cls : {UInt16(1600), UInt16(800)}) {
            if (cls == 800) {
                m_pChip->SwitchCCDPower(1);
                m_pChip->SwitchCCDPower(0);
            }
            if (!ChannelCalibration(cls))
                return NoLightCalibration();
            DarkShadingCalibration(cls, 0);
            WhiteShadingCalibration(cls);
            SaveCalibrationData(cls);
        }
        m_pChip->SwitchCCDPower(1);
    } else {
        if (kind == 3 && value == 0)
            value = m_ScanParam.xResolution;
        const UInt16 cls = UInt16(drevant::ResolutionClassOf(value));
        if (!ChannelCalibration(cls))
            return NoLightCalibration();
        const UInt32 started = TickCount();
        DarkShadingCalibration(cls, 0);
        TRACE("Dark shading take %d ms\n", int((TickCount() - started) * 16.66));
        WhiteShadingCalibration(cls);
        // A 3200 dpi flatbed calibration is made for the scan at hand and not kept.
        if (cls == 800 || cls == 1600)
            SaveCalibrationData(cls);
        m_pChip->SwitchCCDPower(1);
    }
    return CheckChipResult();
}

int CBookScan::NoLightCalibration()
{
    m_pChip->SwitchCCDPower(1);
    m_bIsWarmup = 0;  // the next light-source step warms up and tests the lamp again
    if (CheckChipResult())
        m_Status = kDeviceNoLight;
    return 0;
}

const char* CBookScan::RequestedCalibrationFile() const
{
    const UInt16 x = m_ScanRequest.xResolution;
    if (m_LightSource.film != 1) {
        if (m_ScanRequest.loadCalibration == 0)
            return nullptr;
        return x == 67 || x == 133 || x == 200 || x == 400 || x == 800 ? drevant::FlatbedCalibrationFile(800)
               : x == 1600                                             ? drevant::FlatbedCalibrationFile(1600)
                                                                       : drevant::FlatbedCalibrationFile(3200);
    }
    if (m_LightSource.infrared != 1)
        return m_ScanRequest.loadCalibration == 1 ? drevant::kFilmCalibrationFile : nullptr;
    return drevant::InfraredCalibrationFile(x);
}

int CBookScan::GetCalibrationStatus(UInt8* status)
{
    // Only a whole, sound calibration file counts: one of another length, against its sum or
    // out of range is calibrated again, and the run replaces it.
    const char* name = RequestedCalibrationFile();
    *status = name && drevant::SollaryFolderExists(false) && ReadCalibrationFile(name, false) ? 0 : 2;
    return 1;
}

int CBookScan::SetShadingData(int)
{
    m_pChip->DownLoadShadingData(0, UInt16(m_DarkShading.m_iShadingNumDownloadData), m_DarkShading.m_ShadingData);
    m_pChip->DownLoadShadingData(1, UInt16(m_WhiteShading.m_iShadingNumDownloadData), m_WhiteShading.m_ShadingData);
    return 1;
}

bool CBookScan::WriteCalibrationFile(const char* name)
{
    // A run the chip failed in measured nothing: keeping it would serve every later scan of the
    // class a wrong shading. The file of an earlier run stays.
    if (!m_pChip->GetAPIReturn())
        return false;
    std::vector<UInt8> bytes(kCalibrationFileBytes);
    for (int c = 0; c < 3; ++c) {
        bytes[kGainOffset + size_t(c)] = m_GainCode[c];
        bytes[kFrontEndOffset + 2 * size_t(c)] = UInt8(UInt16(m_AfeOffset[c]));
        bytes[kFrontEndOffset + 2 * size_t(c) + 1] = UInt8(UInt16(m_AfeOffset[c]) >> 8);
    }
    PutPlanes(bytes, kWhiteOffset, m_WhiteShading.m_ShadingData);
    PutPlanes(bytes, kDarkOffset, m_DarkShading.m_ShadingData);
    return drevant::ReplaceSollaryFile(name, bytes);
}

bool CBookScan::ReadCalibrationFile(const char* name, bool load)
{
    std::vector<UInt8> bytes;
    if (!drevant::ReadSollaryFile(name, bytes, kCalibrationFileBytes) || !CalibrationRecordSound(bytes))
        return false;
    if (!load)
        return true;
    for (int c = 0; c < 3; ++c) {
        m_GainCode[c] = bytes[kGainOffset + size_t(c)];
        const size_t at = kFrontEndOffset + 2 * size_t(c);
        m_AfeOffset[c] = SInt16(bytes[at] | bytes[at + 1] << 8);
    }
    GetPlanes(bytes, kWhiteOffset, m_WhiteShading.m_ShadingData);
    GetPlanes(bytes, kDarkOffset, m_DarkShading.m_ShadingData);
    return true;
}

int CBookScan::SaveCalibrationData(int resolution)
{
    const char* name = drevant::FlatbedCalibrationFile(resolution);
    if (!name) {
        // Nothing is written, and no other file touched.
        TRACE("SaveCalibrationData() - Error resolution !!\n");
        return 0;
    }
    return WriteCalibrationFile(name) ? 1 : 0;
}

int CBookScan::LoadCalibrationData(int calibrationClass)
{
    const char* name = calibrationClass == LUMP_PIXELS_800    ? drevant::FlatbedCalibrationFile(800)
                       : calibrationClass == LUMP_PIXELS_1600 ? drevant::FlatbedCalibrationFile(1600)
                       : calibrationClass == LUMP_PIXELS_3200 ? drevant::FlatbedCalibrationFile(3200)
                                                              : nullptr;
    if (!name) {
        TRACE("LoadCalibrationData() -- Error resolution !!\n");
        return 0;
    }
    if (!ReadCalibrationFile(name, true))
        return 0;
    const int n = CShadingData::SHADING_28K / calibrationClass;
    m_WhiteShading.m_iShadingNum = n;
    m_DarkShading.m_iShadingNum = n;
    m_DarkShading.m_iShadingNumDownloadData = n;
    return 1;
}
