// Seeds for the strip target: images cut into strips the way the memory transfer hands them
// out in each orientation (whole rows top down; a half turn from the bottom up; a quarter
// turn's vertical bands left to right, and right to left with a narrower first one-bit band).
#include "fuzz/support/Bytes.h"
#include "fuzz/support/Files.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Image {
    int width, height, kind, bits;
};

void Strip(fuzz::Bytes& b, const Image& image, int x, int y, int columns, int rows)
{
    const int bytesPerRow = (columns * image.bits + 7) / 8;
    b.u32(0).u32(uint32_t(bytesPerRow)).u32(uint32_t(columns)).u32(uint32_t(rows));
    b.u32(uint32_t(x)).u32(uint32_t(y)).u16(bytesPerRow * rows);
    for (int i = 0; i < bytesPerRow * rows; ++i)
        b.u8(x * 3 + y * 5 + i);
}

std::vector<uint8_t> Cut(const Image& image, int orientation, int n)
{
    fuzz::Bytes b;
    b.u16(image.width - 1).u16(image.height - 1).u16(image.kind);
    const int w = image.width, h = image.height;
    if (orientation == 0)
        for (int y = 0; y < h; y += n)
            Strip(b, image, 0, y, w, std::min(n, h - y));
    if (orientation == 2)
        for (int done = 0; done < h; done += n)
            Strip(b, image, 0, h - done - std::min(n, h - done), w, std::min(n, h - done));
    if (orientation == 3)
        for (int x = 0; x < w; x += n)
            Strip(b, image, x, 0, std::min(n, w - x), h);
    if (orientation == 1) {
        int done = 0;
        if (image.bits == 1 && w % 8) {
            Strip(b, image, w - w % 8, 0, w % 8, h);
            done = w % 8;
        }
        for (; done < w; done += n)
            Strip(b, image, w - done - std::min(n, w - done), 0, std::min(n, w - done), h);
    }
    return b.b;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string out = fuzz::SeedFolder(argc, argv);
    bool ok = true;
    const Image grey{21, 13, 1, 8}, bw{29, 11, 0, 1}, colour{9, 7, 4, 48};
    ok &= fuzz::WriteSeed(out, "rows-top-down-grey", Cut(grey, 0, 4));
    ok &= fuzz::WriteSeed(out, "half-turn-bottom-up-bw", Cut(bw, 2, 3));
    ok &= fuzz::WriteSeed(out, "quarter-turn-left-to-right-colour48", Cut(colour, 3, 2));
    ok &= fuzz::WriteSeed(out, "quarter-turn-right-to-left-bw", Cut(bw, 1, 8));
    ok &= fuzz::WriteSeed(out, "quarter-turn-odd-bands-bw", Cut(bw, 3, 3));
    return ok ? 0 : 1;
}
