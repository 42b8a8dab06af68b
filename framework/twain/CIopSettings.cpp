// The open-time set-up of the capabilities: the machine's defaults (locale, default folder,
// colour profiles), the settings file of the last session and its locale mark. The settings
// file is written whole under a temporary name and renamed over the old one, so a failed save
// leaves the previous settings; its resource fork and Finder information stay with the name.
#include "framework/twain/CIop.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/FileResources.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/image/ColorProfiles.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/SettingsRecord.h"
#include "framework/twain/TPM.h"
#include "platform/core/TextUtils.h"
#include "platform/files/AtomicFile.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Gives the capabilities their starting values in layers: machine defaults first, then whatever
// the last session saved. SetupCapabilities drives this, and its order counts, because the locale
// check may delete the settings file before LoadCapabilities looks for it. The settings record is
// a flat block, big-endian on disk and in host order in memory, so loading swaps before it reads
// fields and saving swaps after it writes them. One field table describes the record for reading,
// writing and swapping alike.
constexpr SInt16 kLocaleStrings = 17000;
constexpr ResType kLocaleMarkType = 'LRes';
constexpr SInt16 kLocaleMarkID = 16010;
constexpr UInt32 kLocaleMarkSize = 64;

// Item 1 of the locale list, "English" for the US defaults.
void GetLocaleWord(Str255 word)
{
    StCurResAndSetLVResFile driverResources;
    word[0] = 0;
    GetIndString(word, kLocaleStrings, 1);
}

// A zero-filled record buffer of the controller's record size.
struct SRecordBuffer {
    // Throws instead of leaving a null buffer, so code after the constructor can use bytes
    // unchecked. Should MemError report no error, -108 (memory full) stands in, so the exception
    // never carries a success code.
    explicit SRecordBuffer(UInt32 size) : bytes(reinterpret_cast<UInt8*>(kNewPtr(SInt32(size))), &Free)
    {
        if (!bytes) {
            const OSErr err = MemError();
            throw LException(err != noErr ? err : -108);
        }
    }
    static void Free(UInt8* p) { kDisposePtr(reinterpret_cast<char*>(p)); }
    std::unique_ptr<UInt8, void (*)(UInt8*)> bytes;
};

OSErr PathOf(const FSSpec& spec, std::string& path)
{
    // The file may not exist yet: its folder's path and its name.
    FSSpec folder;
    // A null name makes a specification of the folder itself. An FSRef can only be made for
    // something that exists, hence the folder is resolved and the file name added by hand.
    OSErr err = FSMakeFSSpec(spec.vRefNum, spec.parID, nullptr, &folder);
    FSRef ref;
    if (err == noErr)
        err = FSpMakeFSRef(&folder, &ref);
    UInt8 buffer[1024];
    if (err == noErr)
        err = FSRefMakePath(&ref, buffer, sizeof buffer);
    if (err != noErr)
        return err;
    path = reinterpret_cast<const char*>(buffer);
    path += '/';
    // The name is a Pascal string: its length is in byte 0 and the characters start at byte 1.
    path.append(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
    return noErr;
}

} // namespace

UInt32 CIop::GetLVCapDataSize() { return kSettingsBaseSize; }

// Only a failure of the defaults is an error. The result of LoadCapabilities is ignored, since
// without a usable file the defaults just set remain. SetCurrentProfile comes last so that it sees
// any profiles the file restored.
SInt16 CIop::SetupCapabilities()
{
    try {
        if (const SInt16 err = SetDefaultCapabilities())
            throw LException(err);
        if (tpm::IsPermitted(kAskNotTwainBridge, nullptr))
            LoadLocalizeInfoRes();
        LoadCapabilities();
        SetCurrentProfile();
        return noErr;
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    }
}

SInt16 CIop::SetDefaultCapabilities()
{
    const bool english = IsEnglishLocale();
    CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, english ? TWSS_USLETTER : TWSS_A4LETTER, TWTY_UINT16);
    CCapMgr::SetCapValue(0x8023, english ? TWUN_INCHES : TWUN_CENTIMETERS, TWTY_UINT16);

    // A missing default folder is tolerated and the capability is left unset, whereas a profile
    // failure further down is shown to the user and returned.
    FSSpec folder{};
    if (LoadDefultPrefsFolder(&folder) == noErr)
        CCapMgr::SetCapValue(0x8028, CapValue(&folder), kCapNoType);

    SCMMProfInfo input{};
    {
        // The driver's resource file is current only inside this block, long enough to read the
        // profile's file name that GetProfileNameAndHeader needs next.
        StCurResAndSetLVResFile driverResources;
        GetIndString(input.fileName, CScanner::Is2ndScanner() ? kDriverFilesStrings2nd : kDriverFilesStrings,
                     5);
    }
    SInt16 err = GetProfileNameAndHeader(&input, false);
    if (err == noErr) {
        CCapMgr::SetCapValue(0x802D, CapValue(&input), kCapNoType);
        SCMMProfInfo output{};
        err = GetProfileNameAndHeader(&output, true);
        if (err == noErr)
            CCapMgr::SetCapValue(0x802E, CapValue(&output), kCapNoType);
    }
    if (err != noErr)
        ShowMessage(err, nullptr, false, true);
    return err;
}

// Answers false for every failure, exceptions included, and changes capabilities only through
// LoadCapabilitiesSelf at the end.
bool CIop::LoadCapabilities()
{
    try {
        const UInt32 size = GetLVCapDataSize();
        SRecordBuffer record(size);
        FSSpec spec;
        if (GetPrefFileSpec(spec, false) != noErr)
            return false;
        std::string path;
        if (PathOf(spec, path) != noErr)
            return false;
        std::vector<UInt8> bytes;
        if (platform::files::ReadWholeFile(path, bytes, size) != noErr)
            return false;
        // The copy relies on the file's bytes not exceeding the record, which is why the record
        // size is also passed to ReadWholeFile.
        if (!bytes.empty())
            std::memcpy(record.bytes.get(), bytes.data(), bytes.size());
        LoadCapSwapBigToHost(record.bytes.get());
        // A short file restores nothing.
        return bytes.size() == size && LoadCapabilitiesSelf(record.bytes.get());
    } catch (...) {
        return false;
    }
}

bool CIop::SaveCapabilities()
{
    try {
        const UInt32 size = GetLVCapDataSize();
        SRecordBuffer record(size);
        FSSpec spec;
        if (GetPrefFileSpec(spec, true) != noErr)
            return false;
        std::string path;
        if (PathOf(spec, path) != noErr)
            return false;
        const bool filled = SaveCapabilitiesSelf(record.bytes.get());
        SaveCapSwapHostToBig(record.bytes.get());
        // Leaves before anything is written, so the previous settings file stays when the record
        // could not be filled.
        if (!filled)
            return false;
        const std::vector<UInt8> bytes(record.bytes.get(), record.bytes.get() + size);
        return platform::files::WriteFileAtomically(path, bytes) == noErr;
    } catch (...) {
        return false;
    }
}

// Expects host byte order, so LoadCapSwapBigToHost must have run. A foreign signature or another
// version restores nothing, and no capability has been touched by then.
bool CIop::LoadCapabilitiesSelf(const void* record)
{
    const auto* bytes = static_cast<const UInt8*>(record);
    if (ReadHostWord(bytes) != kSettingsSignature || ReadHostWord(bytes + 4) != kSettingsVersion)
        return false;
    LoadSettingsFields(bytes, sBaseSettingsFields, sNumOfBaseSettingsFields);
    return true;
}

bool CIop::SaveCapabilitiesSelf(void* record)
{
    auto* bytes = static_cast<UInt8*>(record);
    WriteHostWord(bytes, kSettingsSignature);
    WriteHostWord(bytes + 4, kSettingsVersion);
    SaveSettingsFields(bytes, sBaseSettingsFields, sNumOfBaseSettingsFields);
    return true;
}

// The signature at byte 0 and the version at byte 4 lie outside the field table and are swapped
// separately; SaveCapSwapHostToBig must mirror every change made here.
bool CIop::LoadCapSwapBigToHost(void* record)
{
    auto* bytes = static_cast<UInt8*>(record);
    SwapWord(bytes);
    SwapWord(bytes + 4);
    SwapSettingsFields(bytes, sBaseSettingsFields, sNumOfBaseSettingsFields, false);
    return true;
}

bool CIop::SaveCapSwapHostToBig(void* record)
{
    auto* bytes = static_cast<UInt8*>(record);
    SwapWord(bytes);
    SwapWord(bytes + 4);
    SwapSettingsFields(bytes, sBaseSettingsFields, sNumOfBaseSettingsFields, true);
    return true;
}

bool CIop::SaveLocalizeInfoRes()
{
    UInt8 mark[kLocaleMarkSize] = {0};
    Str255 word;
    GetLocaleWord(word);
    // The mark holds a length byte and up to 63 characters. "English" copies 8 bytes; a word of 70
    // characters copies 64, and the next line then lowers the length byte from 70 to 63.
    std::memcpy(mark, word, std::min<size_t>(word[0], kLocaleMarkSize - 1) + 1);
    mark[0] = std::min<UInt8>(word[0], kLocaleMarkSize - 1);
    FSSpec spec;
    if (GetPrefFileSpec(spec, false) != noErr)
        return false;
    return SetResource(spec, kLocaleMarkType, kLocaleMarkID, mark, kLocaleMarkSize);
}

// True means the settings file was deleted because its mark names another language. A file without
// a mark is kept and gives false, as does a matching one.
bool CIop::LoadLocalizeInfoRes()
{
    FSSpec spec;
    if (GetPrefFileSpec(spec, false) != noErr)
        return false;
    UInt8 mark[kLocaleMarkSize] = {0};
    if (!GetResource(spec, kLocaleMarkType, kLocaleMarkID, mark, kLocaleMarkSize))
        return false;
    Str255 word;
    GetLocaleWord(word);
    // Both flags are true, so case and accents count in the comparison.
    if (EqualString(mark, word, true, true))
        return false;
    // Saved under another language: its defaults start again.
    FSpDelete(&spec);
    return true;
}

// A TWAIN fixed-point number is two 16-bit halves, whole part and fraction, so each half is
// swapped in place: bytes 01 2C 80 00 become 2C 01 00 80. Reversing all four bytes would exchange
// the halves. Doing it twice restores the value, so the opposite direction can call this too.
UInt32 CIop::Fix32_SwapBigToHost(UInt32 value)
{
    UInt8 bytes[4];
    std::memcpy(bytes, &value, 4);
    SwapHalf(bytes);
    SwapHalf(bytes + 2);
    std::memcpy(&value, bytes, 4);
    return value;
}

UInt32 CIop::Fix32_SwapHostToBig(UInt32 value) { return Fix32_SwapBigToHost(value); }

// The swap starts 512 bytes into the record, so the pointer must be to the whole record and not to
// the header itself.
void CIop::CmmSwapBigToHost(void* profileRecord)
{
    SwapProfileHeader(static_cast<UInt8*>(profileRecord) + 512, false);
}

void CIop::CmmSwapHostToBig(void* profileRecord)
{
    SwapProfileHeader(static_cast<UInt8*>(profileRecord) + 512, true);
}
