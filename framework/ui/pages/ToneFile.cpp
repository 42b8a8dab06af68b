#include "framework/ui/pages/ToneFile.h"

#include "framework/engine/FileResources.h"
#include "framework/ui/pages/BigEndianFields.h"
#include "platform/core/MacErrors.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PosixBridge.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr OSType kAnyCreator = 0x3F3F3F3F;  // '????'

#define SWAP_TONE_FIELD(info, field, width) \
    pagefields::SwapRun(&(info), offsetof(SToneInfo, field), sizeof(SToneInfo::field) / (width), width)

}  // namespace

void SwapToneInfoFields(SToneInfo& ioInfo)
{
    SWAP_TONE_FIELD(ioInfo, kind, 4);
    SWAP_TONE_FIELD(ioInfo, version, 4);
    SWAP_TONE_FIELD(ioInfo, briContChannel, 4);
    SWAP_TONE_FIELD(ioInfo, brightness, 4);
    SWAP_TONE_FIELD(ioInfo, contrast, 4);
    SWAP_TONE_FIELD(ioInfo, gammaChannel, 4);
    SWAP_TONE_FIELD(ioInfo, gamma, 8);
    SWAP_TONE_FIELD(ioInfo, histogramChannel, 4);
    SWAP_TONE_FIELD(ioInfo, black, 4);
    SWAP_TONE_FIELD(ioInfo, middle, 4);
    SWAP_TONE_FIELD(ioInfo, white, 4);
    SWAP_TONE_FIELD(ioInfo, greyBalance, 4);
    SWAP_TONE_FIELD(ioInfo, afterChannel, 4);
    SWAP_TONE_FIELD(ioInfo, curveChannel, 4);
    // Each point's v and h.
    SWAP_TONE_FIELD(ioInfo, points, 2);
    SWAP_TONE_FIELD(ioInfo, pointCount, 2);
    SWAP_TONE_FIELD(ioInfo, curveKind, 2);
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
    OSErr err = platform::files::PathFromSpec(inFile, path);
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
    OSErr err = platform::files::PathFromSpec(inFile, path);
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
