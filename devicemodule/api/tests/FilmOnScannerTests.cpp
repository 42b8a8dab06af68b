// The film and infrared procedures on the virtual scanner's film adapter, through the chip
// driver and the real transport: a preview of a negative with the gains balanced, two frames
// of a strip as a kept-carriage run (the second continued), their edges where the holder puts
// them across the sensor and along the travel, the film calibration file kept and reused, and
// the infrared pass with the dust where the film has it, after which the film lamp burns again;
// a second infrared pass reuses the infrared calibration file.

#include "devicemodule/api/tests/FilmProbe.h"
#include "devicemodule/api/tests/FlatbedOnScannerFixture.h"
#include "sim/FilmScene.h"

#include <algorithm>

namespace apitest {
namespace {

constexpr UInt16 kDpi = 1600;
constexpr int kDotsPerPixel = 3200 / kDpi;
constexpr UInt16 kMargin = 200;  // dots of the area around a frame's corner
constexpr UInt16 kSide = 400;

class FilmOnScannerTest : public FlatbedOnScannerTest {
protected:
    void TearDown() override
    {
        m_film.reset();
        m_infrared.reset();
        FlatbedOnScannerTest::TearDown();
    }
    // The film procedure linked, the scanner initialised with its mark known, and the adapter's
    // lamp warmed up through SetTPUMode.
    void filmReady()
    {
        plugScanner();
        m_scanner->setFilmAdapter(true);
        writeMark();
        m_film = std::make_unique<FilmProbe>();
        ASSERT_EQ(m_film->FindScannerEx(m_path.data()), 1);
        ASSERT_EQ(m_film->InitializeScanner(), 1);
        ASSERT_TRUE(selectLight(*m_film, false));
    }
    static UInt8 StatusOf(CBookScan& scan)
    {
        UInt8 s = 0;
        scan.GetScannerStatus(&s);
        return s;
    }
    bool selectLight(CFAUScan& scan, bool infrared)
    {
        tagTPUParameter light{};
        light.film = 1;
        light.infrared = infrared ? 1 : 0;
        light.filmKind = 1;
        for (int call = 1; call <= 80; ++call) {
            if (scan.SetTPUMode(&light) == 1)
                return true;
            if (StatusOf(scan) == kDeviceNoLight)
                return false;

            pass(call == 1 ? 300 : 1);
        }
        return false;
    }
    // The area around the top left corner of a frame, 8-bit colour.
    static tagScanParameter CornerRequest(const sim::DotRect& frame, UInt8 keepCarriage, UInt8 useGradation)
    {
        tagScanParameter r = Request(kDpi, kDpi, UInt16(frame.left - kMargin), UInt16(std::lround(frame.top) - kMargin),
                                     kSide, kSide, 24, 4, 1);
        r.keepCarriage = keepCarriage;
        r.useGradation = useGradation;
        return r;
    }
    std::vector<UInt8> scanWith(CBookScan& scan, tagScanParameter r)
    {
        EXPECT_EQ(scan.SetScanParameter(&r), 1);
        EXPECT_EQ(scan.StartScan(), 1);
        const UInt32 bytesPerLine = UInt32(kSide / kDotsPerPixel) * 3;
        const UInt32 lines = kSide / kDotsPerPixel;
        std::vector<UInt8> image(size_t(bytesPerLine) * lines);
        for (UInt32 l = 0; l < lines; ++l) {
            UInt8 flag = 0;
            if (scan.ReadScan(&flag, image.data() + size_t(l) * bytesPerLine, bytesPerLine) != 1) {
                ADD_FAILURE() << "line " << l;
                break;
            }
        }
        EXPECT_EQ(scan.StopScan(), 1);
        return image;
    }
    static int Green(const std::vector<UInt8>& image, int row, int column)
    {
        return image[(size_t(row) * (kSide / kDotsPerPixel) + size_t(column)) * 3 + 1];
    }
    // The first pixel from `from` on (a row, or a column) that is darker than halfway between
    // the film before the frame (`before`, a few pixels ahead of `from`) and the picture.
    static int Edge(const std::function<int(int)>& at, int from, int to)
    {
        const int bright = at(from), dark = at(to);
        for (int i = from; i <= to; ++i)
            if (at(i) < (bright + dark) / 2)
                return i;
        return -1;
    }

    std::unique_ptr<FilmProbe> m_film;
    std::unique_ptr<InfraredProbe> m_infrared;
};

// The adapter's tube gives no light: its warm-up ends with "no light", and the carriage is home.
TEST_F(FilmOnScannerTest, AFailedFilmLampEndsTheWarmUpWithNoLight)
{
    plugScanner();
    m_scanner->setFilmAdapter(true);
    m_scanner->setLampFailed(sim::LampId::transparency, true);
    writeMark();
    m_film = std::make_unique<FilmProbe>();
    ASSERT_EQ(m_film->FindScannerEx(m_path.data()), 1);
    ASSERT_EQ(m_film->InitializeScanner(), 1);
    EXPECT_FALSE(selectLight(*m_film, false));
    EXPECT_EQ(StatusOf(*m_film), kDeviceNoLight);
    EXPECT_EQ(m_engine->carriagePosition(), 0);
}

TEST_F(FilmOnScannerTest, NegativeFramesWhereTheHolderPutsThemAndTheInfraredDust)
{
    filmReady();
    const sim::FilmScene& film = m_engine->film();
    const sim::DotRect first = film.holder().frames[0], second = film.holder().frames[1];

    // The film calibration, kept in file M.
    tagScanParameter request = CornerRequest(first, 1, 0);
    m_film->SetScanParameter(&request);
    ASSERT_EQ(m_film->DoCalibration(1, 3, 0), 1) << int(StatusOf(*m_film));
    ASSERT_TRUE(std::filesystem::exists(prefs("RHV5417M.shd")));
    const auto calibrated = std::filesystem::last_write_time(prefs("RHV5417M.shd"));

    // The first frame of a kept-carriage run, a preview of film kind 1: gains balanced.
    double level[3];
    for (int c = 0; c < 3; ++c)
        CBookScan::GetGainLevel(m_film->m_GainCode[c], level[c]);
    const double divisor = std::min({level[0], level[1], level[2], 2.0});
    const std::vector<UInt8> one = scanWith(*m_film, CornerRequest(first, 1, 0));
    tagsAgData ag{};
    m_film->GetAGData(&ag);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(ag.words[8 + c], UInt16(level[c] / divisor * 4096)) << c;
    EXPECT_EQ(ag.words[18], 4096);
    EXPECT_EQ(m_film->m_Continued, 1u);

    // The second frame continues without SetTPUMode: the final scan, with the gradation
    // gains sent (an all-zero record: the measured gains stand in).
    tagsAgData zero{};
    m_film->SetAGData(&zero);
    const std::vector<UInt8> two = scanWith(*m_film, CornerRequest(second, 0, 1));
    EXPECT_EQ(m_film->m_Continued, 0u);
    EXPECT_EQ(std::filesystem::last_write_time(prefs("RHV5417M.shd")), calibrated);  // reused, not redone

    // The frame's left and top edges within a pixel at 1600 dpi of the holder's geometry, in a
    // row and a column through the picture: the area asked for starts kMargin dots before the
    // frame's corner (its left edge, its top rounded to a whole dot).
    const int through = (kMargin + 100) / kDotsPerPixel;
    for (const auto* image : {&one, &two}) {
        const sim::DotRect& frame = image == &one ? first : second;
        const char* which = image == &one ? "first" : "second";
        const double areaLeft = frame.left - kMargin, areaTop = double(std::lround(frame.top) - kMargin);
        const int left = Edge([&](int c) { return Green(*image, through, c); }, 70, 130);
        EXPECT_NEAR(left, (frame.left - areaLeft) / kDotsPerPixel, 1) << which;
        const int top = Edge([&](int r) { return Green(*image, r, through); }, 70, 130);
        EXPECT_NEAR(top, (frame.top - areaTop) / kDotsPerPixel, 1) << which;
        EXPECT_GT(Green(*image, through, 80), 3 * Green(*image, through, 120)) << which;  // negative: a dense picture
        EXPECT_GT(Green(*image, 80, through), 3 * Green(*image, 120, through)) << which;
    }

    // The infrared pass: a new procedure for the new light source, over the largest speck of
    // dust on the first frame.
    const sim::Speck* dust = nullptr;
    for (const sim::Speck& s : film.specks())
        if (!s.scratch() && first.contains(s.x, s.y) && (!dust || s.radius > dust->radius))
            dust = &s;
    ASSERT_NE(dust, nullptr);
    char** handle = m_film->GetHandle();
    const UInt32 port = m_film->PortType();
    m_film.reset();
    const sim::DotRect around{dust->y - kSide / 2, dust->x - kSide / 2, dust->y + kSide / 2, dust->x + kSide / 2};
    const double expectRow = (dust->y - std::lround(around.top)) / kDotsPerPixel;
    const double expectColumn = (dust->x - UInt16(around.left)) / kDotsPerPixel;
    // A new infrared procedure, as the controller makes one for the light source, scans the
    // area around the speck: the darkest pixel is the speck's, on clear film.
    auto infraredPass = [&](const char* pass) {
        m_infrared = std::make_unique<InfraredProbe>();
        m_infrared->SetHandle(handle);
        m_infrared->SetPortType(port);
        ASSERT_TRUE(selectLight(*m_infrared, true)) << pass;
        const std::vector<UInt8> infrared =
            scanWith(*m_infrared, CornerRequest({around.top + kMargin, around.left + kMargin, 0, 0}, 0, 0));
        int darkest = 255, atRow = -1, atColumn = -1;
        const int side = kSide / kDotsPerPixel;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (Green(infrared, y, x) < darkest) {
                    darkest = Green(infrared, y, x);
                    atRow = y;
                    atColumn = x;
                }
        EXPECT_NEAR(atRow, expectRow, dust->radius / kDotsPerPixel + 1) << pass;
        EXPECT_NEAR(atColumn, expectColumn, dust->radius / kDotsPerPixel + 1) << pass;
        const int clear = Green(infrared, 5, 5);
        EXPECT_GT(clear, 3 * darkest) << pass << ": clear " << clear << " dust " << darkest;
        // The infrared lamp handed back: the film lamp burns.
        EXPECT_EQ(m_infrared->m_pChip->GetLampStatus(2), 0) << pass;
        EXPECT_EQ(m_infrared->m_pChip->GetLampStatus(1), 1) << pass;
    };
    infraredPass("first");
    ASSERT_TRUE(std::filesystem::exists(prefs("RHV5417E.shd")));  // calibrated for want of a file
    const auto infraredCalibrated = std::filesystem::last_write_time(prefs("RHV5417E.shd"));
    infraredPass("again");
    EXPECT_EQ(std::filesystem::last_write_time(prefs("RHV5417E.shd")), infraredCalibrated);  // loaded, not redone
}

} // namespace
} // namespace apitest
