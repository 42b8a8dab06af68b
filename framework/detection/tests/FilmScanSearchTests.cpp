// The frame search on previews scanned from the virtual film adapter: the film unit's scan frame
// at 200 dpi through the film procedure, the chip driver and the installed transport (lamp warmed
// up, film calibration), then searched with the installed frame-detection file. The previews
// with their frames are written to build/test-output/framesearch/scanned-*.png.
#include "framework/detection/FrameSearch.h"
#include "framework/detection/HolderRecognition.h"

#include "FilmAdapterPreview.h"
#include "ParameterFileSupport.h"

#include "devicemodule/api/tests/FilmProbe.h"
#include "devicemodule/api/tests/FlatbedOnScannerFixture.h"

#include <filesystem>
#include <memory>

namespace {

using caps::test::TestPreview;

constexpr UInt16 kPreviewDpi = 200;

class FilmScanSearch : public apitest::FlatbedOnScannerTest {
protected:
    void TearDown() override
    {
        m_film.reset();
        caps::ResetCapsParameters();
        FlatbedOnScannerTest::TearDown();
    }
    // The adapter holding `film`, the film procedure linked, initialised, its lamp warm and the
    // film calibration done.
    void FilmReady(const char* film)
    {
        plugScanner();
        m_engine->setFilm(sim::BuiltInFilm(film));
        m_scanner->setFilmAdapter(true);
        writeMark();
        m_film = std::make_unique<apitest::FilmProbe>();
        ASSERT_EQ(m_film->FindScannerEx(m_path.data()), 1);
        ASSERT_EQ(m_film->InitializeScanner(), 1);
        tagTPUParameter light{};
        light.film = 1;
        light.filmKind = 1; // a negative preview: the gains balanced
        bool lit = false;
        for (int call = 1; call <= 80 && !lit; ++call) {
            lit = m_film->SetTPUMode(&light) == 1;
            if (!lit)
                pass(call == 1 ? 300 : 1);
        }
        ASSERT_TRUE(lit);
        tagScanParameter request = UnitRequest();
        m_film->SetScanParameter(&request);
        ASSERT_EQ(m_film->DoCalibration(1, 3, 0), 1) << int(status());
    }
    // The film unit's scan frame, 24-bit colour at the preview's resolution.
    static tagScanParameter UnitRequest()
    {
        return apitest::Request(kPreviewDpi, kPreviewDpi, caps::test::kUnitLeftDots, caps::test::kUnitTopDots,
                                caps::test::kUnitPreviewWidth * 16, caps::test::kUnitPreviewHeight * 16, 24, 4, 1);
    }
    // The preview as the detection takes it: each 8-bit sample widened to 16 bits.
    TestPreview ScanPreview()
    {
        tagScanParameter r = UnitRequest();
        EXPECT_EQ(m_film->SetScanParameter(&r), 1);
        EXPECT_EQ(m_film->StartScan(), 1) << int(status());
        const int width = caps::test::kUnitPreviewWidth;
        const UInt32 lines = m_film->m_ScanParam.lines;
        TestPreview preview(width, int(lines));
        std::vector<UInt8> line(size_t(width) * 3);
        for (UInt32 l = 0; l < lines; ++l) {
            UInt8 flag = 0;
            if (m_film->ReadScan(&flag, line.data(), UInt32(line.size())) != 1) {
                ADD_FAILURE() << "line " << l;
                break;
            }
            for (int x = 0; x < width; ++x)
                preview.Set(x, int(l), caps::Pixel48{uint16_t(line[x * 3] * 257), uint16_t(line[x * 3 + 1] * 257),
                                                     uint16_t(line[x * 3 + 2] * 257)});
        }
        EXPECT_EQ(m_film->StopScan(), 1);
        return preview;
    }

    std::unique_ptr<apitest::FilmProbe> m_film;
};

struct ScannedCase {
    const char* film;
    int framesPerStrip;  // 0: as many as the window takes
    int status;
    int holder;
    int filmType;
    int negPos;
};

constexpr ScannedCase kScannedCases[] = {
    {"negative35", 0, caps::kSearchDone, caps::kHolderStrip35, caps::kFormat35Full, caps::kNegativeFilm},
    {"positive35", 0, caps::kSearchDone, caps::kHolderStrip35, caps::kFormat35Full, caps::kPositiveFilm},
    {"slides", 0, caps::kSearchDone, caps::kHolderMount35, caps::kFormatMount, caps::kPositiveFilm},
    {"negative120", 0, caps::kSearchDone, caps::kHolderStrip120, caps::kFormatBlowne60, caps::kNegativeFilm},
    {"empty35", 0, caps::kSearchDone, caps::kHolderStrip35, 0, 0},
    // Short strips: the bare light below them is no frame.
    {"negative35", 3, caps::kSearchDone, caps::kHolderStrip35, caps::kFormat35Full, caps::kNegativeFilm},
    {"positive35", 3, caps::kSearchDone, caps::kHolderStrip35, caps::kFormat35Full, caps::kPositiveFilm},
};
// Not here: the adapter without a holder. Through the film procedure bare light comes out near
// 42000 in green, below the 60000 above which the holder recognition finds no holder, so the
// scanned preview reads as the mount holder (FilmAdapterSearchTests show the case rendered at
// full light).

// One calibrated film procedure; the film in the adapter changed between the previews. Every
// frame the adapter holds is found within 6 pixels of where it lies, with its type and marker;
// the empty holder has none.
TEST_F(FilmScanSearch, ScannedPreviewsOfTheHolders)
{
    caps::param = *caps::test::InstalledRecord().record;
    FilmReady("negative35");
    ASSERT_FALSE(HasFatalFailure());
    for (const ScannedCase& c : kScannedCases) {
        SCOPED_TRACE(std::string(c.film) + " x" + std::to_string(c.framesPerStrip));
        sim::StripLayout layout;
        layout.framesPerStrip = c.framesPerStrip;
        const auto scene = sim::BuiltInFilm(c.film, layout);
        m_engine->setFilm(scene);
        TestPreview preview = ScanPreview();
        ASSERT_EQ(preview.height(), caps::test::kUnitPreviewHeight);
        caps::CAPS2_IMAGE_INFO info = *preview.info();
        caps::CAPS2_SEARCH_RESULT result{};
        result.count = 99;
        const int status =
            caps::CAPS2_SearchOnPreview(&info, const_cast<unsigned char*>(preview.data()), &result, caps::kReadBoth);
        std::filesystem::create_directories(OUTPUT_DIR);
        EXPECT_TRUE(caps::test::WriteFramesPng(preview, result, std::string(OUTPUT_DIR) + "/scanned-" + c.film +
                                                       (c.framesPerStrip ? "-x" + std::to_string(c.framesPerStrip) : "") + ".png"));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(caps::DetectFilmGuide(preview.data(), preview.info(), &caps::param), c.holder);
        const auto& frames = scene->holder().frames;
        ASSERT_EQ(result.count, frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            const caps::CAPS2_FRAME_INFO& f = result.frame[i];
            const caps::CapsRect expected = caps::test::PreviewRectOf(frames[i]);
            EXPECT_NEAR(f.frameX, expected.left, 6);
            EXPECT_NEAR(f.frameY, expected.top, 6);
            EXPECT_NEAR(f.frameX + f.frameWidth, expected.right, 6);
            EXPECT_NEAR(f.frameY + f.frameHeight, expected.bottom, 6);
            EXPECT_EQ(f.filmType, c.filmType);
            EXPECT_EQ(f.negPos, c.negPos);
        }
    }
}

} // namespace
