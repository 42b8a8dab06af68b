#include "framework/ui/pages/ToneFile.h"

#include "framework/engine/FileResources.h"
#include "framework/ui/pages/BigEndianFields.h"
#include "platform/core/MacErrors.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/MacNames.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr OSType kAnyCreator = 0x3F3F3F3F;  // '????'

template <class T, size_t N> void SwapAll(T (&ioFields)[N])
{
    for (T& field : ioFields)
        pagefields::SwapField(&field, sizeof field);
}

// The file's POSIX path: its folder's path and its name as one component.
OSErr PathOfToneFile(const FSSpec& inFile, std::string& outPath)
{
    FSSpec folder{};
    OSErr err = FSMakeFSSpec(inFile.vRefNum, inFile.parID, nullptr, &folder);
    FSRef ref{};
    if (err == noErr)
        err = FSpMakeFSRef(&folder, &ref);
    UInt8 buffer[1024];
    if (err == noErr)
        err = FSRefMakePath(&ref, buffer, sizeof buffer);
    if (err != noErr)
        return err;
    if (inFile.name[0] == 0 || inFile.name[0] > 63)
        return bdNamErr;
    const std::string leaf = platform::files::MacRomanToUtf8(
        std::string_view(reinterpret_cast<const char*>(inFile.name + 1), inFile.name[0]));
    if (platform::files::CheckComponent(leaf, false) != noErr)
        return bdNamErr;
    outPath = reinterpret_cast<const char*>(buffer);
    if (outPath.empty() || outPath.back() != '/')
        outPath += '/';
    outPath += leaf;
    return noErr;
}

}  // namespace

void SwapToneInfoFields(SToneInfo& ioInfo)
{
    pagefields::Swap32(&ioInfo.kind);
    pagefields::Swap32(&ioInfo.version);
    pagefields::Swap32(&ioInfo.briContChannel);
    SwapAll(ioInfo.brightness);
    SwapAll(ioInfo.contrast);
    pagefields::Swap32(&ioInfo.gammaChannel);
    SwapAll(ioInfo.gamma);
    pagefields::Swap32(&ioInfo.histogramChannel);
    SwapAll(ioInfo.black);
    SwapAll(ioInfo.middle);
    SwapAll(ioInfo.white);
    SwapAll(ioInfo.greyBalance);
    pagefields::Swap32(&ioInfo.afterChannel);
    pagefields::Swap32(&ioInfo.curveChannel);
    for (auto& channel : ioInfo.points)
        for (Point& point : channel) {
            pagefields::Swap16(&point.v);
            pagefields::Swap16(&point.h);
        }
    SwapAll(ioInfo.pointCount);
    SwapAll(ioInfo.curveKind);
}

std::vector<UInt8> ToneFileBytes(const SToneInfo& inHostInfo)
{
    SToneInfo stored = inHostInfo;
    SwapToneInfoFields(stored);
    std::vector<UInt8> bytes(kToneFileSize);
    std::memcpy(bytes.data(), &stored, kToneFileSize);
    return bytes;
}

OSErr ToneInfoFromFileBytes(const UInt8* inBytes, size_t inSize, OSType inWantedKind, SToneInfo& outInfo)
{
    // Nothing is built from bytes that were not read.
    if (!inBytes || inSize < kToneFileSize)
        return kToneFileRefused;
    SToneInfo info;
    std::memcpy(&info, inBytes, kToneFileSize);
    SwapToneInfoFields(info);
    if (info.kind != inWantedKind || info.version != kToneInfoVersion)
        return kToneFileRefused;
    for (int c = 0; c < kToneChannels; ++c) {
        if (info.pointCount[c] > kToneCurvePoints || !std::isfinite(info.gamma[c]) || !(info.gamma[c] > 0))
            return kToneFileRefused;
        info.reciprocalGamma[c] = 1.0 / info.gamma[c];
    }
    if (!IsToneInfoSound(info))
        return kToneFileRefused;
    outInfo = info;
    return noErr;
}

OSErr ReadToneFile(const FSSpec& inFile, OSType inWantedKind, SToneInfo& outInfo)
{
    std::string path;
    OSErr err = PathOfToneFile(inFile, path);
    if (err != noErr)
        return err;
    std::vector<UInt8> bytes;
    // A file far larger than a record is no tone file; it is not read whole.
    constexpr size_t kLargestRead = 64 * 1024;
    err = platform::files::ReadWholeFile(path, bytes, kLargestRead);
    if (err == ioErr)
        return kToneFileRefused;
    if (err != noErr)
        return err;
    return ToneInfoFromFileBytes(bytes.data(), bytes.size(), inWantedKind, outInfo);
}

OSErr WriteToneFile(const FSSpec& inFile, const SToneInfo& inHostInfo)
{
    std::string path;
    OSErr err = PathOfToneFile(inFile, path);
    if (err != noErr)
        return err;
    err = platform::files::WriteFileAtomically(path, ToneFileBytes(inHostInfo));
    if (err != noErr)
        return err;
    const bool color = inHostInfo.kind == kToneInfoColor;
    FInfo info{};
    FSpGetFInfo(&inFile, &info);
    info.fdType = color ? kToneInfoColor : kToneInfoGray;
    info.fdCreator = kAnyCreator;
    err = FSpSetFInfo(&inFile, &info);
    if (err != noErr)
        return err;
    // The icon is a nicety: a file written whole is a saved file even without it.
    SetCustomIcon(inFile, color ? kColorToneFileIcon : kGrayToneFileIcon);
    return noErr;
}
