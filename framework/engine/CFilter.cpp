/*
 * Chooses a smoothing kernel by kind of scan and resolution, and runs it over an image one line at
 * a time. A CFilter is opened once by Initialize and then stepped by DoExecuteFilter, which uses
 * the caller's line buffer for both input and output. m_ready carries the number of waiting lines
 * from one step to the next: while it is not 0, a step takes no input and overwrites the buffer.
 */
#include "framework/engine/CFilter.h"

#include "platform/core/MacErrors.h"

#include <cstring>

namespace {

// Rows (1, 1, 1), (1, 6, 1), (1, 1, 1).
constexpr FilterParam kSmoothing = {3, 3, {{1, 1, 1}, {1, 6, 1}, {1, 1, 1}}};

} // namespace

const SFilterParamRow sFilterParam[sFilterParamCount] = {
    {1, kBandFilterFlatbed, 3200, 3200, kSmoothing}, {1, kBandFilterFilm02, 3200, 3200, kSmoothing},
    {1, kBandFilterFilm13, 3200, 3200, kSmoothing},  {1, kBandFilterFlatbed, 3200, 6400, kSmoothing},
    {1, kBandFilterFilm02, 3200, 6400, kSmoothing},  {1, kBandFilterFilm13, 3200, 6400, kSmoothing},
};

// Both resolutions must match exactly: 3200 by 6400 finds a row, 6400 by 3200 gives null.
const SFilterParamRow* FindBandFilter(UInt32 kind, UInt32 xResolution, UInt32 yResolution)
{
    for (const SFilterParamRow& row : sFilterParam)
        if (row.enabled && row.kind == kind && row.xResolution == xResolution && row.yResolution == yResolution)
            return &row;
    return nullptr;
}

// The destructor closes the record even if Initialize never ran, so it must start as zeros.
CFilter::CFilter() { std::memset(&m_info, 0, sizeof m_info); }

CFilter::~CFilter() { kImg_FilterClose(&m_info); }

SInt16 CFilter::Initialize(const SFilterImageInfo& info)
{
    const SInt32 result = kImg_FilterOpen(&m_info, SInt32(info.lineBytes), SInt32(info.width), SInt32(info.lines),
                                          SInt32(info.bytesPerPixel), info.coefficients);
    return result == kFilterOK ? OSErr(noErr) : OSErr(memFullErr);
}

SInt16 CFilter::DoExecuteFilter(unsigned char* line, UInt32* count)
{
    if (!count || *count != 1)
        return kFilterStepFailed;
    *count = 0;
    // A local copy, so a failed step leaves m_ready unchanged.
    SInt32 ready = SInt32(m_ready);
    SInt32 result = kFilterOK;
    if (m_ready == 0)
        result = kImg_FilterSend(&m_info, line, &ready);
    if (result == kFilterOK && ready > 0) {
        result = kImg_FilterRead(&m_info, line, &ready);
        if (result == kFilterOK)
            *count = 1;
    }
    if (result != kFilterOK)
        return result == kFilterNoMemory ? OSErr(memFullErr) : kFilterStepFailed;
    m_ready = UInt32(ready);
    return noErr;
}
