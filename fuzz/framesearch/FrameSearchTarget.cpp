// The frame-detection parameter file steers every detector of the film-frame search (templates,
// mount slots, strip areas, lengths, ranges, the model's branches). Each input is read as a
// first file; when the reader keeps it, the search runs with its settings, in each of its three
// modes, on a preview of the 35 mm strip holder.
#include "framework/detection/CapsParameterFile.h"
#include "framework/detection/FrameSearch.h"
#include "fuzz/support/InputFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 535, kHeight = 1890;

// The holder's plastic, the clear window at the top, and two strips of negative film with six
// frames each in the holder's windows.
const std::vector<unsigned char>& Preview()
{
    static const std::vector<unsigned char> preview = [] {
        std::vector<unsigned char> data(size_t(kWidth) * kHeight * 6);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint16_t p[3] = {300, 300, 300};
                const bool strip = y >= 61 && y < 1857 && (x < 258 || x >= 292);
                if (y < 22) {
                    p[0] = p[1] = p[2] = 62000;
                } else if (strip) {
                    const int column = x < 258 ? x : x - 294;
                    const bool picture = column >= 33 && column < 222 && (y - 69) % 299 < 283 && y >= 69;
                    const double density = picture ? 0.3 + 0.2 * ((x / 9 + y / 13) % 3) : 1.0;
                    p[0] = uint16_t(46000 * density), p[1] = uint16_t(26000 * density), p[2] = uint16_t(13000 * density);
                }
                std::memcpy(&data[(size_t(y) * kWidth + x) * 6], p, 6);
            }
        return data;
    }();
    return preview;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto seen = std::make_unique<caps::CapsKeysSeen>();
    auto record = std::make_unique<caps::CapsParameter>();
    std::FILE* file = fuzz::OpenInputAsFile(data, size);
    if (!file)
        return 0;
    const caps::CapsReadReport report = caps::ReadCapsParameterFile(file, *record, *seen);
    std::fclose(file);
    if (report.status != caps::CapsReadStatus::ok)
        return 0;
    caps::param = *record;
    std::vector<unsigned char> preview = Preview();
    auto result = std::make_unique<caps::CAPS2_SEARCH_RESULT>();
    for (int mode : {caps::kReadPositive, caps::kReadNegative, caps::kReadBoth}) {
        caps::CAPS2_IMAGE_INFO info{kWidth, kHeight, 200, 200, kWidth * 6};
        caps::CAPS2_SearchOnPreview(&info, preview.data(), result.get(), mode);
    }
    return 0;
}
