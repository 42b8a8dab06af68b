// Seeds for the settings-file target: the three files as the build writes them from
// data/thresholds, alone and together, and damaged texts.
#include "fuzz/support/Files.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// High byte of the length first, as the target's Run reads it: 400 bytes of text get 0x01 0x90 in
// front. A text has to stay below 65536 bytes to fit.
void Put(std::vector<uint8_t>& out, const std::vector<uint8_t>& text)
{
    out.push_back(uint8_t(text.size() >> 8));
    out.push_back(uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The order has to match the target's reads. An empty text becomes length 0, for which the target
// creates no file. The target divides gamma by 10 after taking it modulo 101, so 18 means 1.8.
std::vector<uint8_t> Input(const std::vector<uint8_t>& threshold, const std::vector<uint8_t>& user,
                           const std::vector<uint8_t>& binarize, uint8_t gamma)
{
    std::vector<uint8_t> out;
    Put(out, threshold);
    Put(out, user);
    Put(out, binarize);
    out.push_back(gamma);
    return out;
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

} // namespace

int main(int argc, char** argv)
{
    std::string build;
    const std::string out = fuzz::SeedFolder(argc, argv, "VELMORA_BUILD_DIR", &build);
    const std::string folder = build + "/data/thresholds/";
    const auto threshold = fuzz::ReadFile(folder + "Velmora Threshold.txt");
    const auto user = fuzz::ReadFile(folder + "Velmora Threshold User.txt");
    const auto binarize = fuzz::ReadFile(folder + "Velmora Binarize.txt");
    // ReadFile answers empty for a missing file, so this catches settings that are not built yet.
    if (threshold.empty() || user.empty() || binarize.empty()) {
        std::fprintf(stderr, "build the settings files first (target thresholds)\n");
        return 1;
    }
    bool ok = fuzz::WriteSeed(out, "installed", Input(threshold, {}, binarize, 18));
    // &= does not short-circuit, so the remaining seeds are still written after one fails.
    ok &= fuzz::WriteSeed(out, "installed-with-override", Input(threshold, user, binarize, 10));
    // Lines end in a carriage return. The last text holds the smallest and largest signed 32-bit
    // values.
    ok &= fuzz::WriteSeed(out, "short-and-signed", Input(Text("12\r-7\r300\r"), Text("5\r"), Text("-2147483648\r2147483647\r"), 0));
    ok &= fuzz::WriteSeed(out, "not-numbers", Input(Text("abc\r\r\r9999999999999\r"), Text("\r\r"), Text("1 2\r+3\r"), 100));
    // 400 digits without any line end, used for all three files.
    std::vector<uint8_t> longLine(400, '7');
    ok &= fuzz::WriteSeed(out, "no-line-ends", Input(longLine, longLine, longLine, 33));
    return ok ? 0 : 1;
}
