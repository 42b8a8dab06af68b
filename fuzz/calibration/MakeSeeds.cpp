// Seeds for the calibration target: a mark and the procedure's own calibration file as it
// wrote it, the file cut short or grown by a byte, changed gains and shading, no files at all.
#include "fuzz/support/Bytes.h"
#include "fuzz/support/Files.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Input(uint8_t flags, std::vector<uint8_t> mark, uint8_t resolution, int16_t delta,
                           const std::vector<std::pair<uint32_t, uint8_t>>& changes)
{
    fuzz::Bytes out;
    mark.resize(4, 0);
    out.u8(flags).add(mark).u8(resolution).u16(40).u16(60).u16(uint16_t(delta));
    for (auto [at, value] : changes)
        out.u8(int(at >> 16)).u16(int(at & 0xFFFF)).u8(value);
    return out.b;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string out = fuzz::SeedFolder(argc, argv);
    bool ok = fuzz::WriteSeed(out, "mark-and-file", Input(3, {0x04, 0x00, 0x06, 0xD6}, 2, 0, {}));
    ok &= fuzz::WriteSeed(out, "file-at-1600", Input(2, {}, 4, 0, {}));
    ok &= fuzz::WriteSeed(out, "mark-only", Input(1, {0xFF, 0xFF, 0xFF, 0xFF}, 5, 0, {}));
    ok &= fuzz::WriteSeed(out, "short-mark", Input(1, {0x01}, 3, 0, {}));
    ok &= fuzz::WriteSeed(out, "file-one-byte-short", Input(3, {0, 0, 0, 0}, 2, -1, {}));
    ok &= fuzz::WriteSeed(out, "file-one-byte-long", Input(2, {}, 3, 1, {}));
    ok &= fuzz::WriteSeed(out, "changed-gains-and-shading",
                          Input(3, {0x02, 0x00, 0x03, 0x00}, 2, 0, {{0, 0xFF}, {1, 0}, {2, 0x80}, {9, 0x7F}, {100, 0xFF}, {344000, 0xFF}}));
    ok &= fuzz::WriteSeed(out, "nothing", Input(0, {}, 0, 0, {}));
    return ok ? 0 : 1;
}
