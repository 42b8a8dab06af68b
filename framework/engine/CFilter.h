// The band filter of a final scan at the highest resolutions: a 3 x 3 smoothing over the
// line-streamed convolution of ImgFilter.h, fed one line at a time by the device scanner.
#pragma once

#include "framework/engine/ImgFilter.h"

// What a filter is opened with.
struct SFilterImageInfo {
    UInt32 lineBytes;
    UInt32 width;
    UInt32 lines;
    UInt32 bytesPerPixel;  // 1 grey 8-bit, 2 grey 16-bit, 3 RGB 24-bit, 6 RGB 48-bit
    const FilterParam* coefficients;
};

// Kinds of scan a kernel serves.
enum : UInt32 {
    kBandFilterFlatbed = 1,
    kBandFilterFilm02 = 2,  // film types 0 and 2
    kBandFilterFilm13 = 3,  // film types 1 and 3
};

struct SFilterParamRow {
    UInt8 enabled;
    UInt32 kind;
    UInt32 xResolution;
    UInt32 yResolution;
    FilterParam kernel;
};

// The failure of a filter step: the band asks for more lines than the image holds.
inline constexpr SInt16 kFilterStepFailed = -20005;

inline constexpr SInt32 sFilterParamCount = 6;
extern const SFilterParamRow sFilterParam[sFilterParamCount];

// The first enabled row for the kind and the resolutions; null when none.
const SFilterParamRow* FindBandFilter(UInt32 kind, UInt32 xResolution, UInt32 yResolution);

class CFilter {
public:
    CFilter();
    ~CFilter();
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // 0, or -108 when the filter cannot be opened.
    SInt16 Initialize(const SFilterImageInfo& info);
    // One step: with no filtered line waiting, feeds line; then, when one is waiting, reads it
    // back into line and sets count to 1 (else 0). count must be 1 on entry. 0, -108, or -20005.
    SInt16 DoExecuteFilter(unsigned char* line, UInt32* count);
    // Filtered lines waiting to be read.
    UInt32 GetReady() const { return m_ready; }

private:
    UInt32 m_ready = 0;
    FilterInfo m_info;
};
