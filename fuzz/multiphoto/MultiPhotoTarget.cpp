// The multi-photo parameter file: it lies in the driver's Preferences folder, where a user can
// change it. Each input is read as the file, and the settings it leaves are then used by a
// search of a small page of two prints and by the cut-out of each photo found and of a fixed
// one, so that every value the stages divide by or walk to is tried against real buffers.
#include "framework/detection/MultiPhotoCutout.h"
#include "framework/detection/MultiPhotoParameterFile.h"
#include "framework/detection/MultiPhotoSearch.h"
#include "framework/engine/MemoryBlocks.h"
#include "fuzz/support/InputFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 120, kHeight = 90, kDpi = 100;

// White paper with a dark print and a coloured one.
std::vector<uint8_t> MakePage()
{
    std::vector<uint8_t> page(size_t(kWidth) * kHeight * 3, 236);
    auto fill = [&](int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = &page[(size_t(y) * kWidth + size_t(x)) * 3];
                p[0] = r, p[1] = g, p[2] = b;
            }
    };
    fill(10, 10, 50, 40, 40, 30, 20);
    fill(60, 30, 110, 80, 200, 40, 60);
    return page;
}

void CutOut(caps::MC_IMAGE_INFO& info, std::vector<uint8_t>& page, caps::MC_PICTURE_INFO picture, int flags)
{
    caps::MC_IMAGE_INFO out{};
    void* data = nullptr;
    caps::MC_AdjustImage(&info, page.data(), &picture, &out, &data, flags);
    kDisposePtr(static_cast<char*>(data));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    caps::ResetMultiPhotoParameters();
    std::FILE* file = fuzz::OpenInputAsFile(data, size);
    if (!file)
        return 0;
    caps::ReadMultiPhotoParameters(file, caps::mcParam);
    std::fclose(file);

    static std::vector<uint8_t> page = MakePage();
    caps::MC_IMAGE_INFO info{kWidth, kHeight, kDpi, kDpi, kWidth * 3, 24, 0, 0};
    caps::MC_SEARCH_RESULT result{};
    if (caps::MC_SearchOnImage(&info, page.data(), &result) == caps::kMcDone)
        for (int i = 1; i < result.count && i < caps::kMaxPictureEntries; ++i)
            CutOut(info, page, result.picture[i], caps::kMcTrimWhiteBorder | caps::kMcHalve);
    caps::MC_PICTURE_INFO fixed{};
    fixed.corner[0] = {2, 2}, fixed.corner[1] = {12, 3}, fixed.corner[2] = {11, 13}, fixed.corner[3] = {1, 12};
    CutOut(info, page, fixed, caps::kMcTrimWhiteBorder);
    return 0;
}
