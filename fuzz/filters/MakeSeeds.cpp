// Seeds for the filters target: each filter on images of the sizes, formats and resolutions
// the pipeline sends, in one band and in several, with pixels of smooth gradients, fine
// pattern and specks.
#include "fuzz/support/Files.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::string out = fuzz::SeedFolder(argc, argv);
    const char* names[] = {"unsharp", "descreen", "grain", "dustscratch"};
    // width, height, format, resolution index, level, film, negative, document, reductions, bands
    struct Shape {
        const char* name;
        uint8_t width, height, format, resolution, level, film, negative;
        uint16_t document;
        uint8_t rx, ry, bands[4];
    };
    const Shape shapes[] = {
        {"grey-one-band", 40, 30, 0, 6, 1, 0, 0, 0x3000, 1, 1, {30, 30, 30, 30}},
        {"colour-bands", 63, 47, 1, 8, 2, 0, 0, 0x3000, 2, 2, {5, 16, 1, 7}},
        {"colour16-film", 32, 20, 3, 12, 1, 1, 1, 0x3000, 1, 1, {3, 3, 3, 3}},
        {"grey16-padded-text", 50, 25, 2 | 4, 10, 0, 0, 0, 0x1000, 3, 4, {10, 2, 13, 4}},
        {"tiny", 1, 1, 1, 6, 1, 0, 0, 0x2000, 4, 4, {1, 1, 1, 1}},
    };
    bool ok = true;
    for (int f = 0; f < 4; ++f)
        for (const Shape& s : shapes) {
            std::vector<uint8_t> in{uint8_t(f), uint8_t(s.width - 1), uint8_t(s.height - 1), s.format, s.resolution, s.level,
                                    s.film, s.negative, uint8_t(s.document >> 8), uint8_t(s.document), uint8_t(s.rx - 1),
                                    uint8_t(s.ry - 1), s.bands[0], s.bands[1], s.bands[2], s.bands[3]};
            // A gradient with a fine pattern and a few specks.
            for (int i = 0; i < 1500; ++i)
                in.push_back(uint8_t((i * 3 + (i / 7 % 2) * 40 + (i % 97 == 0 ? 200 : 0)) & 0xFF));
            ok &= fuzz::WriteSeed(out, std::string(names[f]) + "-" + s.name, in);
        }
    return ok ? 0 : 1;
}
