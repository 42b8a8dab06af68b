// The colour tone analysis's per-pixel classes, portable and AVX2, against the plain
// arithmetic: luminance level, near-neutral box and hue sector of 8-bit pixels.

#include <gtest/gtest.h>

#include "libs/restoration/DerodPixel.h"
#include "libs/restoration/DerodToneClasses.h"

namespace {

int PlainSector(int32_t hue)
{
    for (int s = 0; s < 5; ++s)
        if (hue >= 31 + 60 * s && hue <= 90 + 60 * s)
            return s;
    return 5;
}

} // namespace

// Every red and green level with blues on a stride that meets every one of them near the
// others (and the edges), for two boxes.
TEST(DerodToneClasses, BlocksGiveThePlainClasses)
{
    const double boxes[][2] = {{12.0, 12.0}, {3.0, 40.0}};
    for (const auto& box : boxes)
        for (const DerodToneWay way : {DerodToneWay::kPortable, DerodToneWay::kWide})
            for (uint32_t b = 0; b < 256; b += (b % 51 == 0 || b % 51 == 50) ? 1 : 7)
                for (uint32_t r = 0; r < 256; ++r) {
                    AreaBlock q;
                    DerodToneClasses k;
                    for (uint32_t g0 = 0; g0 < 256; g0 += kAreaBlock) {
                        for (int i = 0; i < kAreaBlock; ++i) {
                            q[0][i] = int32_t(r);
                            q[1][i] = int32_t(g0 + i);
                            q[2][i] = int32_t(b);
                        }
                        DerodClassifyTone(box[0], box[1], kAreaBlock, q, k, way);
                        for (int i = 0; i < kAreaBlock; ++i) {
                            const uint32_t rgb[3] = {r, g0 + i, b};
                            double yuv[3];
                            RGBtoYUV(rgb, yuv);
                            int32_t hls[3];
                            RGBtoHLS(rgb, hls, 256);
                            const int neutral = -box[0] < yuv[1] && yuv[1] < box[0] &&
                                                -box[1] < yuv[2] && yuv[2] < box[1];
                            ASSERT_EQ(k.level[i], DerodLevel8(yuv[0])) << r << " " << g0 + i << " " << b;
                            ASSERT_EQ(k.neutral[i], neutral) << r << " " << g0 + i << " " << b;
                            ASSERT_EQ(k.sector[i], PlainSector(hls[0])) << r << " " << g0 + i << " " << b;
                        }
                    }
                }
}
