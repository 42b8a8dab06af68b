// Seeds for the parameter-file target: files built by ippbuild's own container writer from the
// sources in data/ippdef (each module alone, and the small modules together), each behind a
// request that module answers, a second-base-gamma block of small tables, and damaged files.
#include "fuzz/support/Files.h"
#include "tools/ippbuild/BlockSource.h"
#include "tools/ippbuild/Container.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The 16 request bytes the target reads before the file.
std::vector<uint8_t> Request(bool film, bool negative, uint16_t document, uint16_t dpi, uint8_t level, bool bits16,
                             bool colour, uint16_t option)
{
    return {uint8_t(film), uint8_t(negative), uint8_t(document >> 8), uint8_t(document), uint8_t(dpi >> 8),
            uint8_t(dpi), 0x80, 0, level, uint8_t((bits16 ? 1 : 0) | (colour ? 2 : 0)), 0, uint8_t(option >> 8),
            uint8_t(option), 8, 0, 1};
}

std::vector<uint8_t> With(std::vector<uint8_t> request, const std::vector<uint8_t>& file)
{
    request.insert(request.end(), file.begin(), file.end());
    return request;
}

} // namespace

int main(int argc, char** argv)
{
    std::string source;
    const std::string out = fuzz::SeedFolder(argc, argv, "VELMORA_SOURCE_DIR", &source);
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(source + "/data/ippdef"))
        if (entry.path().extension() == ".ipp")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());

    const std::vector<uint8_t> glass = Request(false, false, 0x3000, 600, 1, false, true, 0x1080);
    const std::vector<uint8_t> negative = Request(true, true, 0x3000, 3200, 2, true, true, 0x3200);
    const std::vector<uint8_t> text = Request(false, false, 0x1000, 300, 0, false, false, 0x1080);
    bool ok = true;
    std::vector<ippbuild::BlockSource> small;
    try {
        for (const auto& path : paths) {
            const std::vector<uint8_t> lines = fuzz::ReadFile(path.string());
            ippbuild::BlockSource block = ippbuild::ParseBlockSource(path.string(), std::string(lines.begin(), lines.end()));
            if (block.moduleId == 0x10700)
                continue;  // a megabyte each: the small-table block below stands in
            small.push_back(block);
            const std::vector<uint8_t> file = ippbuild::BuildContainer({block});
            const std::string name = path.stem().string();
            ok &= fuzz::WriteSeed(out, name + "-glass", With(glass, file));
            ok &= fuzz::WriteSeed(out, name + "-negative", With(negative, file));
        }
        const std::vector<uint8_t> all = ippbuild::BuildContainer(small);
        ok &= fuzz::WriteSeed(out, "small-modules-text", With(text, all));
        // Damaged: cut short, and the first directory entry's offset moved past the end.
        std::vector<uint8_t> cut(all.begin(), all.begin() + ptrdiff_t(all.size() / 3));
        ok &= fuzz::WriteSeed(out, "damaged-cut", With(glass, cut));
        std::vector<uint8_t> moved = all;
        if (moved.size() > 64)
            moved[48 + 8 + 3] = 0x7F;
        ok &= fuzz::WriteSeed(out, "damaged-directory", With(glass, moved));

        // Second base gamma with 256-entry tables: the block's layout at a size a fuzzer can move.
        const std::string gamma = "module 0x10700\nproduct \"QZ-71045K\"\nstamp 1\noption 0x1080\n"
                                  "zero 12\nu32 4\n"
                                  "\"R\" u8 0 0 0 u32 2 256 @r\n\"G\" u8 0 0 0 u32 2 256 @g\n"
                                  "\"B\" u8 0 0 0 u32 2 256 @b\n\"M\" u8 0 0 0 u32 2 256 @m\n"
                                  "label r\nramp u16 256 65535\nlabel g\npower u16 256 65535 0.8\n"
                                  "label b\nramp u16 256 65535\nlabel m\npower u16 256 65535 1.2\n";
        const std::vector<uint8_t> gammaFile = ippbuild::BuildContainer({ippbuild::ParseBlockSource("gamma.ipp", gamma)});
        ok &= fuzz::WriteSeed(out, "second-base-gamma-small", With(glass, gammaFile));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return ok ? 0 : 1;
}
