// The flatbed procedure's records: abilities, data status, gradation data, buttons, the gamma
// tables, the calls that have no effect here, and the mark file read at initialisation.

#include "devicemodule/api/BookScan.h"
#include "devicemodule/api/SollaryFiles.h"

#include "devicemodule/chip/CGenesys843.h"
#include "platform/core/PascalStrings.h"
#include "platform/files/Folders.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Into a cleared field, leaving at least one NUL.
void CopyText(char* field, size_t size, const char* text)
{
    std::memcpy(field, text, std::min(std::strlen(text), size - 1));
}

} // namespace

int CBookScan::GetADFMode(tagADFParameter* p)
{
    p->mode = 0;
    return 1;
}

int CBookScan::GetScannerAbilityEx(SCANNERABILITYEX* p)
{
    std::memset(p, 0, sizeof(SCANNERABILITYEX));
    CopyText(p->vendorName, sizeof p->vendorName, "TARVO");
    CopyText(p->modelName, sizeof p->modelName, "QZ-71045K");
    CopyText(p->firmwareVersion, sizeof p->firmwareVersion, "1.0.3.0");
    CopyText(p->portType, sizeof p->portType, m_PortType == 2 ? "USB2.0" : "USB1.1");
    CopyText(p->portAddress, sizeof p->portAddress, "UNKNOWN");
    CopyText(p->sensor, sizeof p->sensor, "Toshiba2955");
    p->maxWidth = kMaxWidth;
    p->maxLength = kMaxLength;
    p->basicResolution = 3200;
    const UInt16 ability94[] = {3200, 6400, 3200, 6400, 160, 136};
    std::memcpy(p->ability94, ability94, sizeof ability94);
    p->ability109 = 17;
    const UInt16 ability128[] = {27216, 37440, 3200, 6400, 142};
    std::memcpy(p->ability128, ability128, sizeof ability128);
    return 1;
}

int CBookScan::GetDataStatus(tagsDataStatus* p)
{
    p->bytesPerLine = UInt32(m_ScanRequest.bitsPerPixel / 8) * m_ScanParam.width;
    p->lines = m_ScanParam.lines;
    p->totalBytes = p->bytesPerLine * p->lines;
    return 1;
}

int CBookScan::GetScannerStatus(UInt8* status)
{
    *status = m_Status;
    return 1;
}

int CBookScan::SetAGData(tagsAgData* p)
{
    m_AgSet = *p;
    return 1;
}

int CBookScan::GetAGData(tagsAgData* p)
{
    *p = m_AgUsed;
    return 1;
}

void CBookScan::initAG(tagsAgData* p)
{
    for (int w = 0; w <= 20; ++w)
        p->words[w] = 4096;
    p->words[1] = 65535;
    p->words[7] = 30427;
    p->words[17] = 61000;
}

int CBookScan::InitialButton(tagsButtonInfo* p)
{
    p->kind = 3;
    p->count = 4;
    p->count2 = 4;
    return 1;
}

int CBookScan::ReadPushButton(tagsReadButtonIndex* p)
{
    p->button = 0;
    std::memset(p->zero2, 0, sizeof p->zero2);
    const UInt16 state = m_pChip->GetButtonStatus();
    if (!CheckChipResult())
        return 0;
    p->pressed = 0;
    for (UInt16 mask : {1, 2, 4, 8}) {
        if (state == mask) {
            p->pressed = 0x80;
            p->button = static_cast<UInt8>(mask);
        }
    }
    return 1;
}

int CBookScan::GetShadingData(unsigned short*, UInt8, UInt8, UInt16, UInt16, UInt8) { return 1; }
int CBookScan::SetShadingData(unsigned short*, UInt8, UInt8, UInt16, UInt16, UInt8) { return 1; }
int CBookScan::SelfCheck() { return 1; }
int CBookScan::SetFirstGamma(unsigned char*, UInt8, UInt32) { return 1; }
int CBookScan::SetGammaTable(unsigned char*, UInt8, UInt32) { return 1; }
int CBookScan::SetMaskingTable(unsigned char*) { return 1; }

int CBookScan::ResetGamma()
{
    if (!m_GammaTable || !m_Gamma16Table)
        return 0;
    for (int c = 0; c < 3; ++c) {
        for (UInt32 i = 0; i < 65536; ++i) {
            m_GammaTable[c * 65536 + i] = static_cast<UInt8>(i >> 8);
            m_Gamma16Table[c * 65536 + i] = static_cast<UInt16>(i);
        }
    }
    return 1;
}

int CBookScan::SetSecondGamma(unsigned char* table, UInt8 kind, UInt32)
{
    if (kind == 0 || kind > 3) {
        m_Status = kDeviceBadGamma;
        return 0;
    }
    // Without the buffers (no memory when the procedure was made) there is nothing to load.
    if (!m_GammaTable || !m_Gamma16Table) {
        m_Status = kDeviceFailure;
        return 0;
    }
    UInt8* gamma8 = m_GammaTable + (kind - 1) * 65536;
    UInt16* gamma16 = m_Gamma16Table + (kind - 1) * 65536;
    for (UInt32 i = 0; i < 65536; ++i) {
        const UInt16 v = static_cast<UInt16>(table[2 * i] | table[2 * i + 1] << 8);
        gamma8[i] = static_cast<UInt8>(v >> 8);
        gamma16[i] = v;
    }
    return CheckChipResult();
}

bool CBookScan::ReadMarkFile()
{
    // The folder is made on the way, as the first initialisation expects it.
    drevant::SollaryFolderExists(true);
    std::vector<UInt8> bytes;
    // Anything but the 4-byte record holds no position: the mark is searched again.
    if (!drevant::ReadSollaryFile(CGenesys843::kScanStateFile, bytes, 4))
        return false;
    // Only a position within the search's scan is taken: any other would move every scan to
    // another part of the glass. (The file's sum, where the driver wrote one, was checked on
    // the read.)
    const UInt16 left = static_cast<UInt16>(bytes[0] << 8 | bytes[1]);
    const UInt16 top = static_cast<UInt16>(bytes[2] << 8 | bytes[3]);
    if (left < kMarkLeftBase || left > kMarkLeftHighest || top < kMarkTopBase || top > kMarkTopHighest)
        return false;
    m_ViewLeft = left;
    m_ViewTop = top;
    return true;
}
