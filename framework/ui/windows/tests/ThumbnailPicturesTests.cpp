// The thumbnails of the virtual film adapter's holders on pages, as the scanning window shows
// them: the thumbnail thread searches a preview, each 'TmIm' thumbnail goes into the current
// page (a new one when it is full), the film images are brought out by their live preview and
// drawn. Pictures: build/test-output/thumbnails-strip-page1.png and -page2.png (a strip of six
// negatives a page, the focus on the second, three checked) and thumbnails-slides.png.
#include "ThumbnailPagesFixture.h"

#include "framework/detection/tests/ThumbnailThreadFixture.h"
#include "framework/engine/DriverFolders.h"
#include "framework/film/CFImage.h"

#include <filesystem>

namespace {

using namespace pagetest;
using thumbtest::AdapterPreview;
using thumbtest::InstalledFramesText;

constexpr char kProduct[] = "QZ-71045K       ";

class ThumbnailPictures : public ThumbnailPageTest, public LListener {
protected:
    void SetUp() override
    {
        ThumbnailPageTest::SetUp();
        const auto folder = m_root.root() / "Library/Preferences/Velmora 5710K";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(FRAMES_FILE, folder / "Velmora 5710K Frames.txt");
        std::filesystem::copy_file(IPPDEF_STAGED, folder / "Velmora 5710K IPP.dat");
        m_controller = std::make_unique<thumbtest::ScannerController>();
        new CMessageSender;  // the controller's, deleted with it
        SInt16 volume = 0;
        SInt32 folderID = 0;
        ASSERT_EQ(kFindPrefDriverFolder(&volume, &folderID, false), noErr);
        CImage::InitializeImageCache(volume, folderID);
        CImage::SetDeviceName(kProduct);
        CThread::SetMainThreadID(0);
        m_thread = new CThumbnailThread(kDriverThreadOptions, 0x20000);
        m_thread->AddListener(this);
    }
    void TearDown() override
    {
        m_thread->DeleteThread();
        ThumbnailPageTest::TearDown();
        m_thumbnails.clear();
        m_previews.clear();
        CImage::ReleaseImageCache();
        m_controller.reset();
    }

    // The window's part of a pass: each thumbnail into the current page, a new page when full.
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        if (inMessage != kMsgThumbnailImage)
            return;
        auto* info = static_cast<SThumbnailInfo*>(ioParam);
        m_thumbnails.emplace_back(info->image);
        CThumbnailListView* page = CThumbnailListView::GetCurrentListView();
        if (!page || page->IsFull()) {
            if (page)
                page->Hide();
            page = MakePage(m_rows, m_columns);
        }
        EXPECT_NE(page->AddThumbnail(info->image, false), 0u);
    }
    // Searches the adapter's holder and brings every thumbnail out as the window does.
    void ShowFilm(const char* film, bool negative, UInt32 rows, UInt32 columns)
    {
        m_rows = rows;
        m_columns = columns;
        m_previews.push_back(AdapterPreview(film, negative));
        // What the film preview measured, as the controller passes it on: unit gains.
        tagsAgData record{};
        record.words[0] = 4096;
        record.words[1] = 8192;
        for (int c = 0; c < 3; ++c) {
            record.words[kAgAnalogGainR + c] = 4096;
            record.words[kAgExposureGainR + c] = 4096;
        }
        CFImage::SetFilmScanInfo(600, 600, 16, &record);
        SThumbnailParam p;
        p.image = m_previews.back().get();
        p.windowPass = 1;
        p.selectArea = 1;
        m_thread->SetThumbnailParam(p);
        m_thread->Resume();
        while (m_thread->GetState() != kStoppedThreadState)
            CThread::Yield(nullptr);
        for (const auto& image : m_thumbnails) {
            auto* film = dynamic_cast<CFImage*>(image.get());
            ASSERT_NE(film, nullptr);
            ASSERT_EQ(film->LivePreview(Rect{0, 0, 0, 0}, 1, nullptr, 1), 0);
            ASSERT_NE(film->GetImage(), nullptr) << "processed into its offscreen";
        }
        CThumbnailListView::UpdateAllThumbnail();
    }
    void WritePicture(const char* name)
    {
        DrawWindow();
        std::filesystem::create_directories(TEST_OUTPUT_DIR);
        ASSERT_EQ(qdtest::WritePortPNG(m_window->GetMacPort(), std::string(TEST_OUTPUT_DIR) + "/" + name), noErr);
    }
    // The mean brightness of a thumbnail's view as drawn.
    double ViewBrightness(CThumbnailListView* page, long index)
    {
        const Rect v = InPage(page, CellOf(page, index).view);
        double sum = 0;
        int n = 0;
        for (SInt16 y = SInt16(v.top + 4); y < v.bottom - 4; y += 6)
            for (SInt16 x = SInt16(v.left + 4); x < v.right - 4; x += 6) {
                const RGB p = PixelAt(page, x, y);
                sum += (p.r + p.g + p.b) / 3.0;
                ++n;
            }
        return n ? sum / n : 0;
    }

    testsupport::TempRoot m_root;
    StDisableErr m_quiet;
    std::unique_ptr<thumbtest::ScannerController> m_controller;
    CThumbnailThread* m_thread = nullptr;
    std::vector<std::unique_ptr<CFImage>> m_previews;
    std::vector<std::unique_ptr<CImage>> m_thumbnails;
    UInt32 m_rows = 2, m_columns = 3;
};

TEST_F(ThumbnailPictures, AStripOfSixNegativesAPageAndFourSlides)
{
    ShowFilm("negative35", true, 2, 3);
    ASSERT_EQ(CThumbnailListView::GetImageCount(), 12);
    ASSERT_EQ(CThumbnailListView::GetListViews().GetCount(), 2u);
    CThumbnailListView* first = CThumbnailListView::GetListViews()[1];
    CThumbnailListView* second = CThumbnailListView::GetListViews()[2];
    CThumbnailListView::SetFocus(2, true);
    for (long n : {1, 3, 4, 8})
        CThumbnailListView::SetSelect(n, true);
    second->Hide();
    first->Show();
    ShowWindow();
    WritePicture("thumbnails-strip-page1.png");
    // Each frame shows its picture, turned to lie landscape, brought out of the negative.
    for (long i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const Rect v = InPage(first, CellOf(first, i).view);
        EXPECT_GT(v.right - v.left, v.bottom - v.top);
        const double brightness = ViewBrightness(first, i);
        EXPECT_GT(brightness, 40);
        EXPECT_LT(brightness, 230);
    }
    first->Hide();
    second->Show();
    WritePicture("thumbnails-strip-page2.png");
    EXPECT_EQ(CellOf(second, 1).number, 7);

    // The slides, four to a page, after the strip's pages are gone.
    CThumbnailListView::Cleanup(false);
    m_thumbnails.clear();
    ShowFilm("slides", false, 2, 2);
    ASSERT_EQ(CThumbnailListView::GetImageCount(), 4);
    CThumbnailListView::SetFocus(1, true);
    CThumbnailListView::SetSelectAll(true);
    WritePicture("thumbnails-slides.png");
}

} // namespace
