// Writes the seed corpus of the flattened-image target with the image's own writer: small
// images of each layout, with and without an offscreen, a tone record and a restoration area;
// film images of both depths with their film part; then a few damaged copies.
#include "FlattenInput.h"

#include "framework/engine/DriverFolders.h"
#include "framework/film/CFImage.h"
#include "framework/image/CImage.h"
#include "framework/image/UImage.h"
#include "fuzz/support/Files.h"
#include "testsupport/TempRoot.h"

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Flattened(long bits, long samples, long rotation, bool offscreen, bool tone)
{
    CImage image(Rect{0, 0, 5, 7}, 150, bits, samples, rotation, kImageReflective, 0);
    std::vector<UInt8> raw(image.GetRawDataSize(0, 0));
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = UInt8(i * 29);
    image.SetRawData(0, 5, raw.data());
    image.ConvertColor(samples == 3 ? kColorModeColor24 : kColorModeGray8, false);
    if (offscreen)
        image.ImageProcessing(0, 5, 1, 1);
    if (tone) {
        std::vector<UInt8> record(kToneInfoSize, 0x11);
        image.SetToneInfo(record.data(), long(record.size()));
    }
    std::vector<unsigned char> stream(image.Flatten(nullptr));
    image.Flatten(stream.data());
    return stream;
}

// A negative film frame with its bases, its gain state and a live preview over a part of it.
std::vector<unsigned char> FlattenedFilm(long bits)
{
    CFImage image(1, Rect{0, 0, 24, 32}, 150, bits, 3, 0, kImageFilm, 40000, 26000, 14000, 0);
    image.ConvertColor(bits == 16 ? kColorModeColor48 : kColorModeColor24, false);
    std::vector<UInt8> raw(image.GetRawDataSize(0, 0));
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = UInt8(200 - (i / 3 % (bits / 8 * 32)) * 5 - i % 3 * 30);
    image.SetRawData(0, 24, raw.data());
    image.SetAGMode(0);
    image.SetMERatio(120);
    image.LivePreview(Rect{2, 2, 20, 28}, nullptr);
    std::vector<unsigned char> stream(image.Flatten(nullptr));
    image.Flatten(stream.data());
    return stream;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = fuzz::SeedFolder(argc, argv);
    bool ok = true;
    testsupport::TempRoot root;
    UImage::Initialize();
    SInt16 volume = 0;
    SInt32 dir = 0;
    if (kFindPrefDriverFolder(&volume, &dir, false) != noErr)
        return 1;
    CImage::InitializeImageCache(volume, dir);
    ok &= fuzz::WriteSeed(folder, "gray8-raw", flattenfuzz::InputOf(Flattened(8, 1, 0, false, false)));
    ok &= fuzz::WriteSeed(folder, "rgb8-offscreen", flattenfuzz::InputOf(Flattened(8, 3, 0, true, false)));
    ok &= fuzz::WriteSeed(folder, "rgb16-turned-offscreen-tone", flattenfuzz::InputOf(Flattened(16, 3, 1, true, true)));
    ok &= fuzz::WriteSeed(folder, "gray16-tone", flattenfuzz::InputOf(Flattened(16, 1, 3, false, true)));
    auto damaged = flattenfuzz::InputOf(Flattened(8, 3, 0, true, false));
    damaged.resize(damaged.size() - 40);
    ok &= fuzz::WriteSeed(folder, "damaged-short", damaged);
    auto sizes = flattenfuzz::InputOf(Flattened(8, 1, 0, false, true));
    sizes[96] = 0xFF;  // tone record size far beyond the record
    ok &= fuzz::WriteSeed(folder, "damaged-tone-size", sizes);
    auto header = flattenfuzz::InputOf(Flattened(8, 1, 0, false, false));
    header.resize(100);
    ok &= fuzz::WriteSeed(folder, "damaged-header-only", header);
    ok &= fuzz::WriteSeed(folder, "film-rgb8", flattenfuzz::InputOf(FlattenedFilm(8)));
    ok &= fuzz::WriteSeed(folder, "film-rgb16", flattenfuzz::InputOf(FlattenedFilm(16)));
    auto mark = flattenfuzz::InputOf(FlattenedFilm(8));
    mark[mark.size() - kFilmTailSize + 1] = 7;  // another film part's mark
    ok &= fuzz::WriteSeed(folder, "damaged-film-mark", mark);
    auto cut = flattenfuzz::InputOf(FlattenedFilm(16));
    cut.resize(cut.size() - kFilmTailSize / 2);
    ok &= fuzz::WriteSeed(folder, "damaged-film-part-short", cut);
    CImage::ReleaseImageCache();
    return ok ? 0 : 1;
}
