// The final-image chain on a 600 dpi A4 colour scan (4,960 pixels a row) in bands of 64 rows,
// in MB/s of scanned data, beside memcpy of the same bands in the same run: the pixel steps of
// a colour scan (monitor de-gamma to 16 bits, soft masking, tone and user gamma, colour
// matching from the flatbed profile to sRGB, back to 8 bits, reduction to 300 dpi) alone and
// with the line filters (grain reduction, faded-colour restoration, unsharp mask), and the
// resampler and colour matching on their own.
#include "framework/engine/CTarvoParam.h"
#include "framework/engine/tests/FrameworkResources.h"
#include "framework/engine/tests/ParamFileFixtures.h"
#include "framework/image/ColorProfiles.h"
#include "framework/image/FImage.h"
#include "framework/image/UImage.h"
#include "framework/image/kImgZoom.h"
#include "libs/restoration/tests/FadedPhoto.h"
#include "platform/core/PascalStrings.h"
#include "testsupport/TestProfiles.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Times the final-image chain and, separately, its resampler, its colour matching and a plain
// copy. Setup prepares the page, curves, masking matrix, colour world and restoration records
// once, and Scan hands the same object to each benchmark before its timed loop starts. Chain feeds
// the page band by band through PixelSteps, which leaves the band at half size, and then
// optionally through the line filters. One resampler and one FImage serve all bands of a page, so
// the bands have to run in order.
constexpr UInt32 kWidth = 4960, kBandRows = 64, kBands = 16;  // 1,024 rows of the page a run
constexpr UInt32 kRowBytes = kWidth * 3;
constexpr char kProduct[] = "QZ-71045K       ";

// The scan's surroundings: the installed parameter file and profiles in a root of its own.
struct Setup {
    // Declared first, so it is built before the members below and destroyed after them; their
    // files live under this folder.
    testsupport::TempRoot root;
    paramtest::TestController controller;
    FrameworkResources resources;
    std::unique_ptr<CTarvoParam> param;
    std::vector<UInt8> page;
    std::vector<UInt16> identity, tone;
    SMasking masking{};
    OpaqueCMWorldRef* world = nullptr;
    // Filled by the photo analysis at the end of the constructor and handed to InitDeroD for each
    // page.
    tagDEROD_RC_BIT_INFO_DAT records[2];

    // The order matters: the parameter file and the profiles are copied into the root before the
    // parameter object is created and the profiles are looked up.
    Setup()
    {
        resources.SetUp();
        const auto prefs = root.root() / "Library/Preferences/Velmora 5710K";
        fs::create_directories(prefs);
        fs::copy_file(IPPDEF_STAGED, prefs / "Velmora 5710K IPP.dat");
        const auto profiles = testsupport::SystemProfiles(root.root());
        fs::create_directories(profiles);
        for (const auto& f : fs::directory_iterator(PROFILES_FOLDER))
            fs::copy(f.path(), profiles / f.path().filename());
        param = std::make_unique<CTarvoParam>();
        UImage::Initialize();

        // A photograph repeated across the page.
        const derodtest::Image photo = derodtest::Faded(derodtest::NaturalPhoto(620, 256, 8), 0.8);
        page.resize(size_t(kRowBytes) * kBandRows * kBands);
        // The tile fits exactly: 4,960 columns hold 8 copies of 620 and 1,024 rows hold 4 copies
        // of 256.
        for (UInt32 y = 0; y < kBandRows * kBands; ++y)
            for (UInt32 x = 0; x < kWidth; ++x)
                std::memcpy(&page[size_t(y) * kRowBytes + 3 * x],
                            &photo.bytes[size_t(y % 256) * photo.info.dwRowBytes + 3 * (x % 620)], 3);
        identity.resize(65536);
        tone.resize(65536);
        // The tone curve lifts values by a tenth and caps them: 40000 becomes 44000, while 60000
        // would be 66000 and stops at 65535. Without the cap, bright values would wrap to dark
        // ones.
        for (UInt32 i = 0; i < 65536; ++i)
            identity[i] = UInt16(i), tone[i] = UInt16(std::min<UInt32>(65535, i + i / 10));
        // A count of 9 asks for the full set of terms, although the last six of each row stay 0.
        // Each row sums to 9830 - 2 * 819 = 8192, so a grey pixel keeps its channels equal.
        masking.count = 9;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                masking.coefficient[c][k] = c == k ? 9830 : -819;  // 1.2 on the diagonal
        SCMMProfInfo scanner{}, display{};
        SetPascalString(scanner.fileName, "Velmora 5710K Flatbed.icc");
        GetProfileNameAndHeader(&scanner, 0);
        GetProfileNameAndHeader(&display, 1);
        cmm_Open(&scanner, &display, &world);

        // The analysis takes writable pointers and photo is const, so it gets a copy. It sees one
        // 620 by 256 tile, not the whole page.
        derodtest::Image analysed = photo;
        const tagDEROD_DOC_INFO doc{0, 0, 0x3000};
        DERODInciry(static_cast<const uint8_t*>(CTarvoParam::GetData()), CTarvoParam::GetDataSize(), kProduct, &doc,
                    records, 0, &analysed.info, analysed.bytes.data());
    }
    ~Setup()
    {
        // The colour world is closed while the parameter object and the resources still exist; the
        // root goes later, with the members.
        cmm_Close(world);
        param.reset();
        resources.TearDown();
    }
};

// Built on the first call and kept until the program ends. Each benchmark calls it ahead of its
// loop, so the preparation is not timed.
Setup& Scan()
{
    static Setup setup;
    return setup;
}

// The pixel steps of one band of the common colour scan.
SInt32 PixelSteps(FImage& band, kZoomInfo* zoom, std::vector<UInt8>& scaled)
{
    Setup& s = Scan();
    const UInt16* degamma = UImage::GetDefDegammaCurve16();
    const UInt16* id = s.identity.data();
    const UInt16* tone = s.tone.data();
    // Widening comes first because masking, the user curves and colour matching then work on
    // 16-bit samples; the return to 8 bits waits until they are done.
    band.DoApplyGammaAnd8bitTo16bit(degamma, degamma, degamma);
    band.DoMaskingImage(&s.masking);
    // The first three tables change nothing and the last three apply the tone curve, so both sets
    // take part in the timing.
    band.DoApply16bitUserGamma(id, id, id, tone, tone, tone);
    if (SInt32 err = band.DoColorSync(s.world))
        return err;
    // The resampler was opened for 24-bit pixels, so the band must be back at 8 bits a channel
    // before its rows are sent.
    band.Do16bitTo8bit();
    // Clearing keeps the vector's capacity, so later bands need not allocate again.
    scaled.clear();
    std::vector<UInt8> line(kWidth / 2 * 3);
    for (UInt32 y = 0; y < band.GetHeight(); ++y) {
        SInt32 ready = 0;
        kImg_ZoomSend(zoom, band.GetImage() + size_t(y) * band.GetRowBytes(), &ready);
        // A row sent in may complete no output row at all, so rows are read only while the
        // resampler reports some ready.
        while (ready > 0) {
            kImg_ZoomRead(zoom, line.data(), &ready);
            scaled.insert(scaled.end(), line.begin(), line.end());
        }
    }
    band.SetWidth(kWidth / 2);
    band.SetRowBytes(kWidth / 2 * 3);
    // The height comes from the rows actually delivered: 238,080 bytes at 7,440 a row make 32. The
    // new geometry is set before SetImage, which is given just a pointer and a length.
    band.SetHeight(UInt32(scaled.size() / (kWidth / 2 * 3)));
    band.SetXResolution(300);
    band.SetYResolution(300);
    return band.SetImage(scaled.data(), UInt32(scaled.size()));
}

void Chain(benchmark::State& state, bool lineFilters)
{
    Setup& s = Scan();
    std::vector<UInt8> scaled;
    for (auto _ : state) {
        FImage band;
        kZoomInfo* zoom = nullptr;
        // Opened for the whole page, 4,960 by 1,024 down to 2,480 by 512, and not per band, so
        // rows next to a band edge are resampled in sequence.
        kImg_ZoomOpen(&zoom, kWidth / 2, kBandRows * kBands / 2, kWidth, kBandRows * kBands, kZoomRGB24);
        for (UInt32 i = 0; i < kBands; ++i) {
            // Needed for each band, because PixelSteps left the object describing a half-width
            // image at 300 dpi.
            band.SetFImage(kWidth, kBandRows, kRowBytes, kPixelRGB24, s.page.data() + size_t(i) * kBandRows * kRowBytes,
                           600, 600);
            if (PixelSteps(band, zoom, scaled)) {
                state.SkipWithError("colour matching failed");
                // Leaves only the band loop, so the clean-up after it still runs.
                break;
            }
            if (lineFilters) {
                // The filters are set up once a page, and only after PixelSteps, when the band
                // already has its reduced size; the 512 rows passed are the reduced page.
                if (i == 0) {
                    band.BeginImageProcessing(kProduct, 0, 0, 0x3000, kBandRows * kBands / 2);
                    band.InitVuvuR(kVuvuRMiddle);
                    band.InitDeroD(s.records);
                    band.InitAdvUSM(0);
                }
                if (band.ImageProcessing(kBands, i)) {
                    state.SkipWithError("the line chain failed");
                    break;
                }
            }
            benchmark::DoNotOptimize(band.GetImage());
        }
        band.EndImageProcessing();
        kImg_ZoomClose(&zoom);
    }
    // The rate counts scanned bytes, 14,880 * 1,024 = 15,237,120 a page, although the chain
    // delivers far fewer.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.page.size()));
}

void BM_Memcpy(benchmark::State& state)
{
    Setup& s = Scan();
    // One band-sized buffer of 952,320 bytes is reused, so the copy walks memory in bands as the
    // chain does.
    std::vector<UInt8> out(size_t(kBandRows) * kRowBytes);
    for (auto _ : state) {
        for (UInt32 i = 0; i < kBands; ++i) {
            std::memcpy(out.data(), s.page.data() + size_t(i) * kBandRows * kRowBytes, out.size());
            benchmark::DoNotOptimize(out.data());
            // Makes the compiler treat the copied bytes as used; otherwise it could drop the
            // copies.
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.page.size()));
}

void BM_PixelSteps(benchmark::State& state) { Chain(state, false); }
void BM_WholeChain(benchmark::State& state) { Chain(state, true); }

void BM_Resampler600To300(benchmark::State& state)
{
    Setup& s = Scan();
    std::vector<UInt8> line(kWidth / 2 * 3);
    for (auto _ : state) {
        kZoomInfo* zoom = nullptr;
        kImg_ZoomOpen(&zoom, kWidth / 2, kBandRows * kBands / 2, kWidth, kBandRows * kBands, kZoomRGB24);
        for (UInt32 y = 0; y < kBandRows * kBands; ++y) {
            SInt32 ready = 0;
            kImg_ZoomSend(zoom, s.page.data() + size_t(y) * kRowBytes, &ready);
            // The rows must be drained as in the chain, but each overwrites the last, so storing
            // the result costs nothing here.
            while (ready > 0)
                kImg_ZoomRead(zoom, line.data(), &ready);
        }
        kImg_ZoomClose(&zoom);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.page.size()));
}

void BM_ColorMatching48(benchmark::State& state)
{
    Setup& s = Scan();
    FImage band;
    std::vector<UInt8> wide;
    {
        band.SetFImage(kWidth, kBandRows, kRowBytes, kPixelRGB24, s.page.data(), 600, 600);
        band.Do8bitTo16bit();
        // Keeps the widened pixels apart from the band, which is reloaded from them in each round.
        wide.assign(band.GetImage(), band.GetImage() + size_t(band.GetRowBytes()) * kBandRows);
    }
    for (auto _ : state) {
        // Reloading gives each round the same unmatched pixels; otherwise a round would start from
        // the previous result. The reload is part of the measured time.
        band.SetFImage(kWidth, kBandRows, kWidth * 6, kPixelRGB48, wide.data(), 600, 600);
        band.DoColorSync(s.world);
        benchmark::DoNotOptimize(band.GetImage());
    }
    // Counts the band as 24-bit data, half of the 48-bit bytes really handled, to keep the rate in
    // scanned bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBandRows) * kRowBytes);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resampler600To300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorMatching48)->Unit(benchmark::kMillisecond);

} // namespace
