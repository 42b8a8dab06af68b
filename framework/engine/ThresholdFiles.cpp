// The block selection's settings files: one decimal number per line, lines ended by a carriage
// return, only the first 255 characters read.
#include "framework/engine/CCommonRoutine.h"

#include "framework/engine/DriverFolders.h"
#include "platform/core/MacErrors.h"
#include "platform/core/PascalStrings.h"
#include "platform/core/TextUtils.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt32 kSettingsTextLength = 255;

// Closes the file on every path.
class StSettingsFile {
public:
    ~StSettingsFile()
    {
        if (m_file)
            FSClose(m_file);
    }
    SInt16 m_file = 0;
};

// The text of settings file item (up to its first 255 characters), zero-terminated.
OSErr ReadSettingsText(SInt16 item, bool localFirst, char (&text)[kSettingsTextLength + 1])
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    OSErr err = kFindPrefDriverFolder(&volume, &folder, localFirst);
    if (err != noErr)
        return err;
    Str255 name = {0};
    GetIndString(name, kSettingsFileStrings, item);
    if (name[0] == 0)
        return resNotFound;
    FSSpec spec{};
    if ((err = FSMakeFSSpec(volume, folder, name, &spec)) != noErr)
        return err;

    StSettingsFile file;
    if ((err = FSpOpenDF(&spec, fsRdPerm, &file.m_file)) != noErr) {
        file.m_file = 0;
        return err;
    }
    SInt32 size = 0;
    if ((err = GetEOF(file.m_file, &size)) != noErr)
        return err;
    // Only the start of the file is used: nothing more is read, however long the file.
    SInt32 count = std::clamp<SInt32>(size, 0, kSettingsTextLength);
    if (count > 0 && (err = FSRead(file.m_file, &count, text)) != noErr)
        return err;
    text[count] = 0;
    return noErr;
}

// Reads count values of settings file item in order, storing each as it comes; an error
// keeps what was stored.
template <class Store> OSErr ReadValues(SInt16 item, bool localFirst, int count, Store store)
{
    try {
        char text[kSettingsTextLength + 1];
        if (OSErr err = ReadSettingsText(item, localFirst, text))
            return err;
        char* cursor = text;
        for (int i = 0; i < count; ++i)
            store(i, GetStrToValue(cursor));
        return noErr;
    } catch (const LException& e) {
        return OSErr(e.GetErrorCode());
    } catch (...) {
        return memFullErr;
    }
}

} // namespace

int32_t GetStrToValue(char*& cursor)
{
    // No line left: at the end of the text, or past the last carriage return of a cut text.
    int32_t value = -1;
    if (cursor && *cursor) {
        char* end = std::strchr(cursor, '\r');
        if (end)
            *end = 0;
        Str255 line;
        CopyCStringToPascal(cursor, line);
        SInt32 number = 0;
        StringToNum(line, &number);
        value = number;
        cursor = end ? end + 1 : nullptr;
    }
    if (value == -1)
        throw LException(fnfErr);
    return value;
}

OSErr GetFileThreshold(STHRESHOLD_DATA& data)
{
    std::memset(&data, 0, sizeof data);
    if (OSErr err = ReadValues(kThresholdFileItem, true, 12, [&](int i, int32_t v) { data.values[i] = uint8_t(v); }))
        return err;
    // The user's own values 3 to 6, when there are any; a damaged file changes what it got to
    // and is otherwise ignored.
    ReadValues(kThresholdOverrideItem, false, 4, [&](int i, int32_t v) { data.values[2 + i] = uint8_t(v); });
    return noErr;
}

OSErr GetBinalizeData(SBinalizeThrData& data)
{
    std::memset(&data, 0, sizeof data);
    return ReadValues(kBinalizeFileItem, true, 9, [&](int i, int32_t v) { data.values[i] = v; });
}
