// Writes the seed corpus of the block-selection fuzz target: pieces of the synthetic documents
// the tests use, in each sample layout, and a few damaged inputs.
#include "BlockSelectionInput.h"

#include "fuzz/support/Files.h"
#include "testsupport/DocumentPages.h"

#include <string>
#include <vector>

namespace {

using blockfuzz::Input;

// Every crop starts with these nine values; two damaged seeds overwrite some of them afterwards.
const int16_t kInstalled[9] = {12, 8, 24, 170, 100, 6, 6, 4, 4};

// A crop of the page in the colour mode (1 grey, 3 colour, 5 colour 16-bit, 0 one bit).
Input Crop(const testpages::Page& page, int left, int top, int width, int height, uint8_t mode)
{
    Input in;
    // The header holds each side in one byte, so callers keep both between 1 and 255. The
    // rectangle must also lie inside the page, as the loops below index it without clipping.
    in.width = uint8_t(width), in.height = uint8_t(height), in.colorMode = mode;
    in.flags = mode == 5 ? 1 : 0;
    std::copy(std::begin(kInstalled), std::end(kInstalled), in.binarize);
    // Right and bottom are inclusive: a crop 255 wide ends at 254.
    in.area[2] = int16_t(width - 1), in.area[3] = int16_t(height - 1);
    std::vector<uint8_t> bits = testpages::ThresholdBits(page, 128);
    const size_t pageRowBytes = size_t(page.width + 7) / 8;
    for (int y = top; y < top + height; ++y) {
        if (mode == 0) {
            // Each row starts on a fresh byte, so bits move when left is not a multiple of 8. With
            // left 43, x 0 is read from page byte 5, mask 0x10, and stored in byte 0, mask 0x80.
            // Unused bits at the end stay 0.
            std::vector<uint8_t> row(size_t(width + 7) / 8, 0);
            for (int x = 0; x < width; ++x)
                if (bits[size_t(y) * pageRowBytes + size_t(left + x) / 8] & (0x80 >> ((left + x) % 8)))
                    row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
            in.samples.insert(in.samples.end(), row.begin(), row.end());
            continue;
        }
        for (int x = left; x < left + width; ++x) {
            const uint8_t* px = &page.rgb[(size_t(y) * size_t(page.width) + size_t(x)) * 3];
            if (mode == 1) {
                // The weights add up to 10, so white stays 255.
                in.samples.push_back(uint8_t((3 * px[0] + 6 * px[1] + px[2]) / 10));
            } else {
                for (int c = 0; c < 3; ++c) {
                    // The 8-bit sample becomes the high byte: 0x80 is stored as 5A 80, read as
                    // 0x805A.
                    if (mode == 5)
                        in.samples.push_back(0x5A); // low byte first
                    in.samples.push_back(px[c]);
                }
            }
        }
    }
    return in;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = fuzz::SeedFolder(argc, argv);
    // A failed write does not stop the later ones, but makes the exit code 1.
    bool ok = true;
    testpages::Page page = testpages::MakeDocument(testpages::Layout::Magazine, 75);
    ok &= fuzz::WriteSeed(folder, "text-colour", Crop(page, 40, 90, 255, 120, 3).Bytes());
    ok &= fuzz::WriteSeed(folder, "photo-and-text-grey", Crop(page, 300, 180, 255, 220, 1).Bytes());
    ok &= fuzz::WriteSeed(folder, "table-colour48", Crop(page, 40, 575, 160, 100, 5).Bytes());
    ok &= fuzz::WriteSeed(folder, "heading-onebit", Crop(page, 40, 40, 255, 60, 0).Bytes());
    Input strips = Crop(page, 0, 0, 120, 120, 3);
    strips.flags |= 2 | 12 | 16;
    // Reaches past the 120-pixel picture on the left and right; the target uses this area only for
    // the raw page.
    strips.area[0] = -20, strips.area[1] = 30, strips.area[2] = 500, strips.area[3] = 60;
    ok &= fuzz::WriteSeed(folder, "corner-strips-second-edge", strips.Bytes());
    Input card = Crop(page, 300, 180, 200, 200, 3);
    card.flags |= 32;
    ok &= fuzz::WriteSeed(folder, "dark-backing-colour", card.Bytes());

    // Damaged: the samples cut short, bands wider than the picture, a one-pixel picture.
    std::vector<uint8_t> cut = Crop(page, 40, 90, 100, 100, 3).Bytes();
    // Keeps 1000 of 30000 sample bytes, three rows and a third; the target fills the rest with
    // zeros.
    cut.resize(blockfuzz::kHeaderSize + 1000);
    ok &= fuzz::WriteSeed(folder, "samples-cut-short", cut);
    Input bands = Crop(page, 300, 200, 20, 16, 3);
    for (int i = 4; i < 9; ++i)
        bands.binarize[i] = 32000;
    // Stored less 75, so the target works at 330.
    bands.resolution = 255;
    ok &= fuzz::WriteSeed(folder, "bands-wider-than-picture", bands.Bytes());
    Input dot = Crop(page, 60, 100, 1, 1, 1);
    dot.binarize[4] = -5;
    ok &= fuzz::WriteSeed(folder, "one-pixel", dot.Bytes());
    // A default input is exactly 32 bytes, the least Parse accepts.
    ok &= fuzz::WriteSeed(folder, "header-only", std::vector<uint8_t>(Input().Bytes()));
    return ok ? 0 : 1;
}
