// The index sheet of a film holder: its grid, its cells in spool file 2 and their delivery, over
// synthetic frames; and the whole road over the virtual strip holder, where a client without
// the source's window that asks for film mode 6 gets one transfer of the numbered sheet.
#include "MultiScanFixture.h"

#include "framework/film/CFImage.h"
#include "framework/film/CFMultiMode.h"
#include "framework/film/CIndexImage.h"
#include "framework/film/CIndexWindow.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "platform/powerplant/LCommander.h"
#include "platform/ui/UITestDriver.h"
#include "testsupport/PngFile.h"

#include <gmock/gmock.h>

#include <memory>
#include <numeric>
#include <string>

namespace {

using namespace multitest;

constexpr UInt32 kW = CIndexImage::kSheetWidth;
constexpr UInt32 kH = CIndexImage::kSheetHeight;

class FilmIndexTest : public MultiScanTest {
protected:
    void SetUp() override
    {
        MultiScanTest::SetUp();
        ASSERT_EQ(SetOne(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(0x841A, TWTY_UINT16, 6), TWRC_SUCCESS);
        Negotiate();
    }

    // A positive film frame of w x h pixels at 100 dpi: a colour of its own over a ramp.
    static std::unique_ptr<CFImage> Frame(SInt16 w, SInt16 h, int seed, long rotation = 0, long samples = 3)
    {
        auto image = std::make_unique<CFImage>(0, Rect{0, 0, h, w}, 100, 8, samples, rotation, kImageFilm, 0, 0, 0, 0);
        std::vector<UInt8> raw(size_t(w) * h * samples);
        for (SInt16 y = 0; y < h; ++y)
            for (SInt16 x = 0; x < w; ++x)
                for (long c = 0; c < samples; ++c)
                    raw[(size_t(y) * w + x) * samples + c] = UInt8(40 + (seed * 37 + c * 70 + x / 2) % 160);
        EXPECT_EQ(image->SetRawData(0, h, raw.data()), noErr);
        image->ConvertColor(samples == 3 ? kColorModeColor24 : kColorModeGray8, false);
        return image;
    }

    // Builds a sheet of n frames (the first grey when asked) without a window.
    std::unique_ptr<CIndexImage> Sheet(UInt32 n, bool greyFirst = false, long rotationOfFirst = 0)
    {
        m_frames.clear();
        TArray<CImage*> images;
        for (UInt32 i = 0; i < n; ++i) {
            m_frames.push_back(Frame(90, 60, int(i), i == 0 ? rotationOfFirst : 0, i == 0 && greyFirst ? 1 : 3));
            images.AddItem(m_frames.back().get());
        }
        auto sheet = std::make_unique<CIndexImage>();
        EXPECT_EQ(sheet->CreateIndexImage(images, nullptr, nullptr), noErr);
        return sheet;
    }

    // The whole sheet as the delivery reads it, in bands of `band` rows (spool file 2 opened as
    // the transfer opens it).
    static std::vector<UInt8> ReadSheet(CIndexImage& sheet, UInt32 rows, UInt32 band = 100)
    {
        const UInt32 rowBytes = kW * sheet.BytesPerPixel();
        std::vector<UInt8> pixels(size_t(rowBytes) * rows);
        EXPECT_EQ(CMultiMode::MultiCreateFile(kMultiFileCorrected, false), noErr);
        for (UInt32 y = 0; y < rows; y += band)
            EXPECT_EQ(sheet.ReadIndexFile(std::min(band, rows - y), rowBytes, pixels.data() + size_t(y) * rowBytes), noErr);
        return pixels;
    }

    static bool AllWhite(const std::vector<UInt8>& pixels, UInt32 rowBytes, UInt32 bpp, const TRect<UInt32>& r)
    {
        for (UInt32 y = r.top; y < r.bottom; ++y)
            for (UInt32 x = r.left * bpp; x < r.right * bpp; ++x)
                if (pixels[size_t(y) * rowBytes + x] != 0xFF)
                    return false;
        return true;
    }

    std::vector<std::unique_ptr<CFImage>> m_frames;
};

std::vector<UInt32> Widths(const CIndexImage& sheet, UInt32 firstCell, UInt32 count)
{
    std::vector<UInt32> out;
    for (UInt32 i = firstCell; i < firstCell + count; ++i)
        out.push_back(sheet.GetSheetCells()[ArrayIndexT(i)].cellRect.Width());
    return out;
}

std::vector<UInt32> Heights(const CIndexImage& sheet, UInt32 columns, UInt32 rows)
{
    std::vector<UInt32> out;
    for (UInt32 r = 0; r < rows; ++r)
        out.push_back(sheet.GetSheetCells()[ArrayIndexT(r * columns + 1)].cellRect.Height());
    return out;
}

TEST_F(FilmIndexTest, TheGridOfTheSheet)
{
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    {
        SCOPED_TRACE("24 frames tile the whole sheet");
        auto sheet = Sheet(24);
        EXPECT_EQ(sheet->GetColumns(), 4u);
        EXPECT_EQ(Widths(*sheet, 1, 4), (std::vector<UInt32>{438, 357, 357, 438}));
        EXPECT_EQ(Heights(*sheet, 4, 6), (std::vector<UInt32>{376, 310, 310, 310, 310, 376}));
        EXPECT_EQ(sheet->GetSheetCells()[1].number, 1u);
        EXPECT_EQ(sheet->GetSheetCells()[24].number, 24u);
        SIndexData data;
        sheet->GetIndexInfo(data);
        EXPECT_EQ(data.resolution, 200u);
        EXPECT_EQ(data.width, kW);
        EXPECT_EQ(data.height, kH);
        EXPECT_EQ(data.colorMode, UInt32(kColorModeColor24));
        EXPECT_EQ(data.indexImage, sheet.get());
    }
    {
        SCOPED_TRACE("25 frames: 5 x 5 on the 300:336 content area");
        auto sheet = Sheet(25);
        EXPECT_EQ(sheet->GetColumns(), 5u);
        EXPECT_EQ(sheet->GetSheetArea().Width(), 1428u);
        EXPECT_EQ(sheet->GetSheetArea().Height(), 1599u);
        EXPECT_EQ(sheet->GetSheetArea().top, 196u);
        EXPECT_EQ(sheet->GetSheetCells()[2].cellRect.Width(), 285u);
        EXPECT_EQ(sheet->GetSheetCells()[25].number, 25u);
        EXPECT_EQ(sheet->GetSheetCells()[25].cellRect.bottom, kH);
        EXPECT_EQ(sheet->GetSheetCells()[25].cellRect.right, kW);
    }
}

TEST_F(FilmIndexTest, ThreeFramesAreDeliveredOnAWhiteSheet)
{
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    auto sheet = Sheet(3);
    EXPECT_EQ(sheet->GetCellCount(), 3u);
    // Reading goes on past the sheet's last row: those rows come white.
    const std::vector<UInt8> pixels = ReadSheet(*sheet, kH + 50, 77);
    const UInt32 rowBytes = kW * 3;
    for (UInt32 c = 1; c <= 3; ++c) {
        SCOPED_TRACE(testing::Message() << "cell " << c);
        const SCellData& cell = sheet->GetSheetCells()[ArrayIndexT(c)];
        // The picture's box is kept relative to its cell.
        TRect<UInt32> picture = cell.pictureRect;
        picture.OffsetRect(cell.cellRect.left, cell.cellRect.top);
        EXPECT_FALSE(AllWhite(pixels, rowBytes, 3, picture));
        // The fixed box 39 from the cell's left (81 the sheet's margin), the 268 x 179 picture
        // centred in its 279 pixels.
        EXPECT_EQ(picture.left, 81 + 357 * (c - 1) + 39 + 5);
        EXPECT_EQ(picture.top, 66u + 42);
        // The number: dark pixels in the label box under the picture.
        EXPECT_FALSE(AllWhite(pixels, rowBytes, 3, TRect<UInt32>(cell.cellRect.left, cell.cellRect.top + 240,
            cell.cellRect.right, cell.cellRect.top + 300)));
    }
    EXPECT_TRUE(AllWhite(pixels, rowBytes, 3, TRect<UInt32>(1152, 0, kW, 376))) << "cell 4 was never drawn";
    EXPECT_TRUE(AllWhite(pixels, rowBytes, 3, TRect<UInt32>(0, 376, kW, kH + 50))) << "the rows below the frames";
    EXPECT_TRUE(testsupport::WritePng((fs::path(TEST_OUTPUT_DIR) / "index-sheet-3-frames.png").string(), kW, kH, 3,
                                      pixels));
}

TEST_F(FilmIndexTest, AGreyFirstFrameMakesAGreySheetAndARotatedFrameIsFittedTurned)
{
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    {
        auto sheet = Sheet(2, true);
        EXPECT_EQ(sheet->BytesPerPixel(), 1u);
        SIndexData data;
        sheet->GetIndexInfo(data);
        EXPECT_EQ(data.colorMode, UInt32(kColorModeGray8));
        const std::vector<UInt8> pixels = ReadSheet(*sheet, kH);
        EXPECT_FALSE(AllWhite(pixels, kW, 1, TRect<UInt32>(438 + 90, 150, 438 + 250, 220))) << "the colour frame, in grey";
    }
    // Frames of 90 x 60: upright one is fitted 279 wide; one turned a quarter is 60 x 90, fitted
    // 179 high and 119 wide.
    for (const long rotation : {0L, 1L, 3L}) {
        SCOPED_TRACE(testing::Message() << "rotation " << rotation);
        auto sheet = Sheet(1, false, rotation);
        const TRect<UInt32>& picture = sheet->GetSheetCells()[1].pictureRect;
        if (rotation == 0) {
            EXPECT_EQ(picture.Width(), 268u);
            EXPECT_EQ(picture.Height(), 179u);
        } else {
            EXPECT_EQ(picture.Width(), 119u);
            EXPECT_EQ(picture.Height(), 179u);
        }
    }
}

TEST_F(FilmIndexTest, TheDeliveryRefusesWhatItCannotServe)
{
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    auto sheet = Sheet(2);
    std::vector<UInt8> row(kW * 3);
    // Spool file 2 is closed after the building.
    EXPECT_NE(sheet->ReadIndexFile(1, kW * 3, row.data()), noErr);
    ASSERT_EQ(CMultiMode::MultiCreateFile(kMultiFileCorrected, false), noErr);
    EXPECT_EQ(sheet->ReadIndexFile(1, kW * 3 - 1, row.data()), paramErr) << "a row too short for the sheet";
    EXPECT_EQ(sheet->ReadIndexFile(1, kW * 3, nullptr), paramErr);
    EXPECT_EQ(sheet->ReadIndexFile(1, kW * 3, row.data()), noErr);

    // Another run makes file 2 anew: the sheet no longer reads it, nor removes it.
    ASSERT_EQ(CMultiMode::MultiCreateFile(kMultiFileCorrected, true), noErr);
    EXPECT_EQ(sheet->ReadIndexFile(1, kW * 3, row.data()), fnfErr);
    sheet.reset();
    EXPECT_TRUE(CMultiMode::GetFileParam(kMultiFileCorrected)->created) << "the other run's file stays";
    EXPECT_EQ(CMultiMode::MultiDeleteFile(kMultiFileCorrected, true), noErr);

    // A sheet of its own goes with its file.
    Sheet(1).reset();
    m_frames.clear();
    EXPECT_FALSE(CMultiMode::GetFileParam(kMultiFileCorrected)->created);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// The virtual strip holder's twelve frames on one numbered sheet, delivered as one transfer at
// 200 dpi; the client's settings come back and nothing is left.
TEST_F(FilmIndexTest, FilmMode6DeliversTheFramesOfTheHolderAsOneSheet)
{
    ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    const Transfer t = Take();
    ASSERT_EQ(t.infoRc, TWRC_SUCCESS) << tpm::sTwStatus;
    ASSERT_EQ(t.rc, TWRC_XFERDONE) << "condition " << t.condition << ", scan error " << Scanner()->GetScanError()
                                   << ", " << t.info.ImageWidth << " x " << t.info.ImageLength;
    EXPECT_EQ(t.pending, 0);
    EXPECT_EQ(t.info.ImageWidth, TW_INT32(kW));
    EXPECT_EQ(t.info.ImageLength, TW_INT32(kH));
    EXPECT_EQ(t.info.SamplesPerPixel, 3);
    EXPECT_EQ(t.info.BitsPerPixel, 24);
    EXPECT_NEAR(UTwHelper::Fix32ToFloat(t.info.XResolution), 200, 0.01);
    ASSERT_EQ(t.rowBytes, kW * 3);
    EXPECT_TRUE(testsupport::WritePng((fs::path(TEST_OUTPUT_DIR) / "index-sheet-strip-holder.png").string(), kW, kH, 3,
                                      t.pixels));
    // Twelve frames fill the first three rows of cells; the other three are white.
    for (UInt32 c = 0; c < 4; ++c) {
        const UInt32 left = c == 0 ? 0 : 438 + (c - 1) * 357;
        for (UInt32 r = 0; r < 3; ++r)
            EXPECT_FALSE(AllWhite(t.pixels, t.rowBytes, 3, TRect<UInt32>(left + 60, 66 + r * 310 + 60, left + 200,
                                                                        66 + r * 310 + 150)))
                << "frame in row " << r + 1 << ", column " << c + 1;
    }
    EXPECT_TRUE(AllWhite(t.pixels, t.rowBytes, 3, TRect<UInt32>(0, 66 + 3 * 310, kW, kH)));
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(caps::Float(ICAP_XRESOLUTION), 50.0f);
    EXPECT_EQ(caps::U32(0x8414), 0u) << "the run ends with the sheet";
    EXPECT_EQ(Mode().GetIndexImage(), nullptr);
}

// The index window, which nothing in the driver opens: the test opens it over five frames and
// takes what it hands on.
class IndexWindowTest : public FilmIndexTest, public LListener {
protected:
    void SetUp() override
    {
        FilmIndexTest::SetUp();
        ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
        for (int i = 0; i < 5; ++i) {
            m_frames.push_back(Frame(90, 60, i));
            m_images.AddItem(m_frames.back().get());
        }
        StCurResAndSetLVResFile driverResources;
        m_window = dynamic_cast<CIndexWindow*>(LWindow::CreateWindow(CIndexWindow::kWindowID, nullptr));
        ASSERT_NE(m_window, nullptr) << "class 'IndW' is registered for the film controller";
        m_window->AddListener(this);
        m_window->Show();
        m_window->Select();
    }
    void TearDown() override
    {
        if (LWindow::FindWindowByID(CIndexWindow::kWindowID))
            m_window->DoClose();
        FilmIndexTest::TearDown();
    }
    void ListenToMessage(MessageT message, void* ioParam) override
    {
        if (message != kMsgIndexWindowClosed)
            return;
        ++m_heard;
        m_record = *static_cast<SIndexData*>(ioParam);
        if (m_deliver)
            m_iop->ObeyCommand('MiDx', ioParam);
    }
    static void Key(UInt8 c, UInt32 modifiers = 0)
    {
        uitest::PressKey(c, uitest::KeyCodeFor(c), modifiers);
        uitest::PumpEvents();
    }
    void ExpectNoSheetLeft()
    {
        m_frames.clear();
        EXPECT_EQ(LWindow::FindWindowByID(CIndexWindow::kWindowID), nullptr);
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }

public:
    TArray<CImage*> m_images;
    CIndexWindow* m_window = nullptr;
    int m_heard = 0;
    SIndexData m_record;
    bool m_deliver = false;
};

TEST_F(IndexWindowTest, UseSheetHandsTheSheetToMiDxWhichDeliversItAsOneTransfer)
{
    ASSERT_EQ(m_window->SetThumbnailImages(m_images), noErr);
    ASSERT_NE(m_window->GetIndexImage(), nullptr);
    EXPECT_EQ(m_window->GetIndexImage()->GetCellCount(), 5u);
    uitest::PumpEvents();
    EXPECT_EQ(uitest::WriteWindowPNG(m_window->GetMacWindow(), (fs::path(TEST_OUTPUT_DIR) / "index-window-601.png").string()),
              noErr);
    m_deliver = true;
    ASSERT_TRUE(ClickPane(m_window, 'OfNe'));
    uitest::PumpEvents();
    ASSERT_EQ(m_heard, 1);
    EXPECT_EQ(m_record.resolution, 200u);
    EXPECT_EQ(m_record.width, kW);
    EXPECT_EQ(m_record.height, kH);
    EXPECT_EQ(LWindow::FindWindowByID(CIndexWindow::kWindowID), nullptr);

    const Transfer t = Take();
    ASSERT_EQ(t.rc, TWRC_XFERDONE) << tpm::sTwStatus;
    EXPECT_EQ(t.pending, 0);
    EXPECT_EQ(t.info.ImageWidth, TW_INT32(kW));
    EXPECT_EQ(t.info.ImageLength, TW_INT32(kH));
    EXPECT_FALSE(AllWhite(t.pixels, t.rowBytes, 3, TRect<UInt32>(125, 108, 393, 287))) << "frame 1";
    EXPECT_TRUE(AllWhite(t.pixels, t.rowBytes, 3, TRect<UInt32>(438, 376, kW, kH))) << "cells 6 to 24";
    ExpectNoSheetLeft();
}

TEST_F(IndexWindowTest, DiscardSendsAnEmptyRecordAndLeavesNoSheet)
{
    struct Case {
        const char* what;
        std::function<void(IndexWindowTest&)> discard;
    };
    const Case cases[] = {
        {"the button", [](IndexWindowTest& t) { ASSERT_TRUE(ClickPane(t.m_window, 'OfBa')); uitest::PumpEvents(); }},
        {"Escape", [](IndexWindowTest&) { Key(0x1B); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != &cases[0]) {
            TearDown();
            m_heard = 0;
            m_images.RemoveAllItems();
            SetUp();
        }
        ASSERT_EQ(m_window->SetThumbnailImages(m_images), noErr);
        c.discard(*this);
        ASSERT_EQ(m_heard, 1);
        EXPECT_EQ(m_record.resolution, 0u);
        EXPECT_EQ(m_record.indexImage, nullptr);
        ExpectNoSheetLeft();
    }
}

// Return presses Use Sheet: the record holds the sheet, and a listener that does not take it
// leaves it to the window, which takes it and its file when it closes.
TEST_F(IndexWindowTest, ReturnHandsTheSheetOnAndASheetNotTakenGoesWithTheWindow)
{
    ASSERT_EQ(m_window->SetThumbnailImages(m_images), noErr);
    CIndexImage* sheet = m_window->GetIndexImage();
    Key(0x0D);
    ASSERT_EQ(m_heard, 1);
    EXPECT_EQ(m_record.indexImage, sheet);
    EXPECT_EQ(m_record.colorMode, UInt32(kColorModeColor24));
    ExpectNoSheetLeft();
}

// Cancel clicked in the progress dialog while the second frame is copied: the press and the
// release each take one progress turn, so the click ends after the third frame; three cells stay
// and the building counts as done. A window closed by another road then takes its sheet and file
// with it.
TEST_F(IndexWindowTest, CancelKeepsTheCellsDrawnAndAnyOtherCloseDeletesTheSheet)
{
    struct ClickingFrame : CFImage {
        using CFImage::CFImage;
        bool IsNegativeFilm() override
        {
            if (LWindow* dialog = LWindow::FindWindowByID(209))
                ClickPane(dialog, 'PCaB');
            return CFImage::IsNegativeFilm();
        }
    };
    auto second = std::make_unique<ClickingFrame>(0, Rect{0, 0, 60, 90}, 100, 8, 3, 0, kImageFilm, 0, 0, 0, 0);
    std::vector<UInt8> raw(90 * 60 * 3, 128);
    ASSERT_EQ(second->SetRawData(0, 60, raw.data()), noErr);
    second->ConvertColor(kColorModeColor24, false);
    m_images[2] = second.get();
    ASSERT_EQ(m_window->SetThumbnailImages(m_images), noErr);
    ASSERT_NE(m_window->GetIndexImage(), nullptr);
    EXPECT_EQ(m_window->GetIndexImage()->GetCellCount(), 3u);
    EXPECT_EQ(LWindow::FindWindowByID(209), nullptr);
    m_window->DoClose();
    EXPECT_EQ(m_heard, 0);
    EXPECT_EQ(CIndexWindow::GetIndexWindow(), nullptr);
    second.reset();
    ExpectNoSheetLeft();
}

} // namespace

