// The flattened image stream ('Imge', version 0x800006): the offsets of its header, and the
// field maps by which the header, the tone settings record and the restoration records are
// brought between host order and big-endian. The stream is big-endian whatever the host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flatten {

enum : uint32_t {
    kClassId = 0,
    kVersion = 4,
    kBounds = 8,  // 4 x i16 top, left, bottom, right
    kBitsPerSample = 16,
    kSamplesPerPixel = 20,
    kResolution = 24,
    kImageClass = 28,
    kHasRaw = 32,
    kHasOffscreen = 33,
    kImageState = 36,
    kHeightOverride = 40,
    kColorMode = 44,
    kThreshold = 48,
    kRotation = 52,
    kDefaultRotation = 56,
    kColorSetting = 60,
    kUnsharp = 64,
    kNegaPosi = 65,
    kMirror = 66,
    kStadMode = 67,
    kAnalysisPending = 68,
    kDocumentType = 70,
    kLastStadRect = 72,
    kDerodSetting = 80,
    kBackLightSetting = 84,
    kReservedRect = 88,
    kToneInfoSizeField = 96,
    kScaleIndex = 100,
    kScale1 = 104,
    kScale2 = 108,
    kSelection = 112,  // 4 x f64 top, left, bottom, right
    kStadGamma = 144,
    kFirstGamma = 0x60090,
    kPurposeItem = 0xC0090,
    kOutputItem = 0xC0094,
    kInputResolution = 0xC0098,
    kOutputSwap = 0xC009C,
    kUnits = 0xC00A0,
    kToneInfo = 0xC00A4,
};

inline constexpr uint32_t kDerodStreamRecord = 3360;

// A run of count fields of width bytes from offset.
struct SField {
    uint32_t offset;
    uint32_t width;
    uint32_t count;
};

// Reverses the byte order of every field of the map on a little-endian host; nothing on a
// big-endian one. The same call serves both directions.
void SwapFields(uint8_t* base, const SField* map, size_t fields);

extern const SField kHeaderMap[];
extern const size_t kHeaderFields;
extern const SField kToneInfoMap[];
extern const size_t kToneInfoFields;
extern const SField kDerodMap[];
extern const size_t kDerodFields;

} // namespace flatten
