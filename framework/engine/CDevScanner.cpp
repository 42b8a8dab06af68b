// The device scanner's life with the device module: binding, finding and initialising the
// scanner, the short query cycles, closing, and the records it keeps of the device.
#include "framework/engine/CDevScanner.h"

#include "framework/engine/CFilter.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "framework/engine/DeviceStatusRule.h"
#include "framework/engine/NumberText.h"
#include "platform/core/MacErrors.h"
#include "platform/core/PascalStrings.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The device module's name (item 2) and the transport's path (item 4), per model.
constexpr SInt16 kDriverNameStrings = 16050;
constexpr SInt16 kDriverNameStrings2nd = 16051;
constexpr SInt16 kModuleNameItem = 2;
constexpr SInt16 kDriverFileStrings = 16060;
constexpr SInt16 kDriverFileStrings2nd = 16061;
constexpr SInt16 kTransportPathItem = 4;

void ModuleName(Str255 name)
{
    GetIndString(name, CScanner::Is2ndScanner() ? kDriverNameStrings2nd : kDriverNameStrings, kModuleNameItem);
}

void TransportPath(char path[256])
{
    Str255 text;
    GetIndString(text, CScanner::Is2ndScanner() ? kDriverFileStrings2nd : kDriverFileStrings, kTransportPathItem);
    CopyPascalStringToC(text, path);
}

void Bind()
{
    Str255 name;
    ModuleName(name);
    if (const SInt32 err = load_library(name))
        throw LException(err);
}

// A text field of a device record, which need not end inside the field.
template <size_t N> void CopyField(char (&dst)[256], const char (&src)[N])
{
    const size_t length = strnlen(src, N);
    std::memcpy(dst, src, length);
    dst[length] = 0;
}

bool GainsUsable(const tagsAgData& data)
{
    return data.words[kAgExposureGainR] != 0 && data.words[kAgExposureGainG] != 0 &&
           data.words[kAgExposureGainB] != 0;
}

// The device module's own starting record: gains 1.0 (4096) in words 0 to 20, the gain limit,
// and its two reference levels.
tagsAgData DefaultAGData()
{
    tagsAgData data{};
    for (int w = 0; w <= 20; ++w)
        data.words[w] = 4096;
    data.words[1] = 65535;
    data.words[7] = 30427;
    data.words[17] = 61000;
    return data;
}

} // namespace

CDevScanner::CDevScanner() = default;

CDevScanner::~CDevScanner()
{
    // Unbinding a module in the middle of a session would leave the device scanning and the
    // module's session (its transport and buffers) behind.
    if (m_sessionOpen && gLibraryLoaded) {
        FinishScan();
        exec_TerminateDriver();
    }
    unload_library();
    delete m_bandFilter;
}

void CDevScanner::OpenQueryCycle()
{
    Bind();
    char path[256];
    TransportPath(path);
    AcceptDeviceStatus(exec_FindScannerEx(path));
    AcceptDeviceStatus(exec_InitializeDriver());
    AcceptDeviceStatus(exec_InitializeScanner());
}

void CDevScanner::CloseQueryCycle()
{
    exec_TerminateDriver();
    unload_library();
}

UInt8 CDevScanner::Find(unsigned char secondModel)
{
    CScanner::Set2ndDeviceMode(secondModel != 0);
    Str255 name;
    ModuleName(name);
    char path[256];
    TransportPath(path);
    return ExecuteFindScanner(name, path);
}

UInt8 CDevScanner::ExecuteFindScanner(const unsigned char* name, const char* path)
{
    UInt8 found = 0;
    try {
        Str255 moduleName = {0};
        if (name)
            std::memcpy(moduleName, name, size_t(name[0]) + 1);
        if (const SInt32 err = load_library(moduleName))
            throw LException(err);
        char transport[256] = {};
        if (path)
            std::snprintf(transport, sizeof transport, "%s", path);
        found = exec_FindScannerEx(transport) == kDeviceOK ? 1 : 0;
    } catch (const LException&) {
        found = 0;
    }
    CloseQueryCycle();
    return found;
}

SInt16 CDevScanner::Initialize()
{
    return ShowingFailure([this]() -> SInt16 {
        Bind();
        char path[256];
        TransportPath(path);
        AcceptDeviceStatus(exec_FindScannerEx(path));
        AcceptDeviceStatus(exec_InitializeDriver());
        m_sessionOpen = 1;
        AcceptDeviceStatus(exec_InitializeScanner());
        SCANNERABILITYEX ability{};
        AcceptDeviceStatus(exec_GetScannerAbilityEx(&ability));
        CopyField(m_deviceName, ability.modelName);
        m_basicXRes = m_basicYRes = ability.basicResolution;
        m_maxWidth = ability.maxWidth;
        m_maxLength = ability.maxLength;
        CopyField(m_firmwareText, ability.firmwareVersion);
        CopyField(m_interfaceText, ability.portType);

        tagTPUParameter light{};
        if (exec_GetTPUMode(&light) == kDeviceOK)
            m_filmUnitEnabled = light.unitAttached == 1 ? 1 : 0;

        if (const SInt16 err = CScanner::Initialize())
            throw LException(err);
        return noErr;
    });
}

SInt16 CDevScanner::InQueryCycle(bool firstModel, const std::function<void()>& query)
{
    const bool ownCycle = !gLibraryLoaded;
    SInt16 result = noErr;
    try {
        if (ownCycle) {
            if (firstModel)
                CScanner::Set2ndDeviceMode(false);
            OpenQueryCycle();
        }
        query();
    } catch (const LException& e) {
        result = SInt16(e.GetErrorCode());
    }
    if (ownCycle)
        CloseQueryCycle();
    return result;
}

SInt16 CDevScanner::GetInterfaceMode(EInterfaceMode& mode)
{
    return InQueryCycle(false, [&] {
        SCANNERABILITYEX ability{};
        AcceptDeviceStatus(exec_GetScannerAbilityEx(&ability));
        mode = std::strncmp(ability.portType, "USB1", 4) == 0 ? kInterfaceUSB1 : kInterfaceUSB2;
    });
}

// The scanner's own binding, when there is one, serves these queries too: a cycle of their own
// would end with the unbinding and terminate the scanner's session under it.
SInt16 CDevScanner::GetLLDVerName(LStr255* text)
{
    return InQueryCycle(true, [&] {
        SCANNERABILITYEX ability{};
        AcceptDeviceStatus(exec_GetScannerAbilityEx(&ability));
        char field[256];
        CopyField(field, ability.firmwareVersion);
        Str255 version;
        CopyCStringToPascal(field, version);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.2f", StrToDouble(version, true));
        if (text)
            text->Assign(printed);
    });
}

bool CDevScanner::FAUConnectedMode()
{
    bool connected = false;
    const SInt16 err = InQueryCycle(true, [&] {
        tagTPUParameter light{};
        AcceptDeviceStatus(exec_GetTPUMode(&light));
        connected = light.unitAttached == 1;
    });
    return err == noErr && connected;
}

Boolean CDevScanner::CloseDriver()
{
    CScanner::CloseDriver();
    FinishScan();
    // A scan the device failed (a device status) may have left the carriage where the fault
    // came, at the far end of the glass: when the device still answers, initialising it again
    // (as the next use would) brings the carriage home now. A device that does not answer fails
    // that at once.
    if (m_sessionOpen && GetScanError() > 0) {
        try {
            OpenQueryCycle();
        } catch (const LException&) {
        }
    }
    exec_TerminateDriver();
    m_sessionOpen = 0;
    return unload_library();
}

void CDevScanner::GetBasicResolution(short& x, short& y)
{
    x = short(m_basicXRes);
    y = short(m_basicYRes);
}

void CDevScanner::GetBookScanArea(UInt32* resolution, TRect<UInt32>* area)
{
    *resolution = m_basicXRes;
    area->SetRect(0, 0, m_maxWidth, m_maxLength);
}

void CDevScanner::GetFilmScanArea(UInt32* resolution, TRect<UInt32>* area)
{
    *resolution = m_basicXRes;
    *area = m_filmArea;
}

void CDevScanner::GetUploadAGData(void* data) { std::memcpy(data, &m_uploadAGData, sizeof m_uploadAGData); }
void CDevScanner::GetDownloadAGData(void* data) { std::memcpy(data, &m_downloadAGData, sizeof m_downloadAGData); }
void CDevScanner::SetDownloadAGData(void* data) { std::memcpy(&m_downloadAGData, data, sizeof m_downloadAGData); }

tagsAgData CDevScanner::DownloadAGDataToSend() const
{
    if (GainsUsable(m_downloadAGData))
        return m_downloadAGData;
    if (GainsUsable(m_uploadAGData))
        return m_uploadAGData;
    return DefaultAGData();
}

void CDevScanner::GetDriverInfo(unsigned char* first, unsigned char* second)
{
    if (first)
        std::memcpy(first, m_firmwareText, std::strlen(m_firmwareText) + 1);
    if (second)
        std::memcpy(second, m_interfaceText, std::strlen(m_interfaceText) + 1);
}
