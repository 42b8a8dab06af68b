// Seeds for the image-analysis target: each analysis on previews and crops of the sizes and
// kinds the driver hands it (prints and film, grey and colour, 8 and 16 bits), with smooth
// areas, edges, text-like strokes and specks.
#include "fuzz/support/Files.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::string out = fuzz::SeedFolder(argc, argv);
    struct Shape {
        const char* name;
        uint8_t width, height, format, resolution, flags, level;
        uint16_t document;
        uint8_t left, top, areaWidth, areaHeight, offset;
    };
    const Shape shapes[] = {
        {"print-colour", 90, 70, 1, 5, 0, 1, 0x3000, 2, 2, 80, 60, 0},
        {"print-grey16-text", 64, 48, 2, 7, 8, 2, 0x1000, 0, 0, 64, 48, 3},
        {"negative-film16", 80, 60, 3, 11, 3, 1, 0x3000, 4, 4, 60, 40, 2},
        {"positive-film", 48, 32, 1, 9, 1, 3, 0x2000, 1, 1, 40, 30, 5},
        {"tiny", 1, 1, 3, 0, 4, 0, 0xF000, 0, 0, 1, 1, 1},
    };
    const char* names[] = {"tone", "restoration", "gradation", "dust"};
    bool ok = true;
    for (int w = 0; w < 4; ++w)
        for (const Shape& s : shapes) {
            std::vector<uint8_t> in{uint8_t(w), uint8_t(s.width - 1), uint8_t(s.height - 1), s.format, s.resolution, s.flags,
                                    s.level, uint8_t(s.document >> 8), uint8_t(s.document), s.left, s.top, s.areaWidth,
                                    s.areaHeight, s.offset};
            // The record words first (for gradation: gains near one), then the picture.
            for (int i = 0; i < 22; ++i)
                in.insert(in.end(), {0x10, uint8_t(i * 3)});
            for (int i = 0; i < 3000; ++i)
                in.push_back(uint8_t((i % 61 < 30 ? 60 : 190) + (i / 13 % 5) * 6 + (i % 211 == 0 ? 60 : 0)));
            ok &= fuzz::WriteSeed(out, std::string(names[w]) + "-" + s.name, in);
        }
    return ok ? 0 : 1;
}
