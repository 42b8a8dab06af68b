// What the thumbnail pages' tests share: a headless document window to put pages in, the
// framework's resources (the parts picture), images the test owns, a listener that keeps what
// pages and check boxes broadcast, clicks delivered as the host's loop delivers them, and pixels
// of the window read back. The class-wide modes are reset after every test.
#pragma once

#include "framework/engine/tests/FrameworkResources.h"
#include "framework/image/CImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LCheckBox.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/powerplant/tests/PaneTestSupport.h"
#include "platform/quickdraw/QDTestAPI.h"
#include "platform/ui/UITestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pagetest {

using panetests::R;

// The framework's resource file, open and current for the program.
inline const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// One broadcast: the message, the thumbnail number it named, whether the click was in the view
// at the time, and a check box's value.
struct Heard {
    MessageT message;
    SInt16 number;
    bool inView;
    SInt32 value;
};

class PageListener : public LListener {
public:
    std::vector<Heard> heard;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        Heard h{inMessage, 0, CThumbnailListView::WasViewClicked(), 0};
        if ((inMessage == kMsgThumbnailFocusChanging || inMessage == kMsgThumbnailFocusChanged) && ioParam)
            h.number = static_cast<SThumbnail*>(ioParam)->number;
        if (inMessage == kMsgThumbnailCheckBox && ioParam)
            h.value = *static_cast<SInt32*>(ioParam);
        heard.push_back(h);
    }
    std::string Sequence() const
    {
        std::string s;
        for (const Heard& h : heard) {
            if (!s.empty())
                s += ' ';
            for (int shift = 24; shift >= 0; shift -= 8)
                s += char((h.message >> shift) & 0xFF);
            if (h.number)
                s += std::to_string(h.number);
        }
        return s;
    }
    size_t Count(MessageT inMessage) const
    {
        size_t n = 0;
        for (const Heard& h : heard)
            n += h.message == inMessage;
        return n;
    }
};

class ThumbnailPageTest : public panetests::PaneTest {
protected:
    void SetUp() override
    {
        panetests::PaneTest::SetUp();
        UControlRegistry::RegisterAMClasses();
        m_window = new LWindow(nullptr, R(60, 40, 60 + kWindowHeight, 40 + kWindowWidth), nullptr, panetests::kDocAttrs);
    }
    void TearDown() override
    {
        panetests::PaneTest::TearDown();  // the windows, with their pages
        m_images.clear();
        CThumbnailListView::Cleanup(false);
        CThumbnailListView::SetCheckButtonOffMode(0);
        CThumbnailListView::SetFocusOffMode(0);
        CImageView::SetFocusImageView(nullptr);
        ULVDrawingUtils::Terminate();
        URegistrar::DisposeClassTable();
    }

    static constexpr SInt16 kWindowWidth = 640, kWindowHeight = 460;

    // A page filling an area of the window, made as the scanning window makes its pages.
    CThumbnailListView* MakePage(UInt32 rows, UInt32 columns, UInt32 firstNumber = 0, UInt8 bind = 1, UInt8 show = 1,
                                 Rect area = R(0, 0, kWindowHeight, kWindowWidth))
    {
        SPaneInfo pane = panetests::PaneInfo(0, m_window, area.left, area.top, SInt16(area.right - area.left),
                                             SInt16(area.bottom - area.top), {true, true, true, true});
        auto* page = new CThumbnailListView(pane, panetests::ViewInfo(0, 0), rows, columns, firstNumber, bind, show);
        page->FinishCreate();
        page->AddListener(&m_listener);
        return page;
    }
    // An image of the test's, without pixels (its view draws white).
    CImage* Picture(SInt16 width, SInt16 height, long rotation = 0)
    {
        m_images.push_back(std::make_unique<CImage>(Rect{0, 0, height, width}, 200, 8, 3, rotation, kImageReflective, 0));
        return m_images.back().get();
    }
    // Fills the page with n landscape pictures; each box tells the listener of its changes.
    void Fill(CThumbnailListView* page, int n)
    {
        for (int i = 0; i < n; ++i) {
            ASSERT_NE(page->AddThumbnail(Picture(360, 240), false), 0u);
            SThumbnail cell;
            ASSERT_TRUE(page->GetThumbnailInfo(long(page->GetThumbnailCount()), cell));
            cell.checkBox->AddListener(&m_listener);
        }
    }
    // Hands every waiting event to the dispatcher, as the host's loop does.
    void DispatchWaiting()
    {
        EventRecord e{};
        for (int i = 0; i < 1000 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i)
            if (e.what != nullEvent)
                m_dispatcher.DispatchEvent(e);
    }
    void ShowWindow()
    {
        m_window->Show();
        m_window->Select();
        DispatchWaiting();
    }
    // A point of the page (its local coordinates) on the screen.
    static Point Global(CThumbnailListView* page, SInt16 h, SInt16 v)
    {
        Point p{v, h};
        page->LocalToPortPoint(p);
        page->PortToGlobalPoint(p);
        return p;
    }
    void ClickAt(Point global, UInt32 clicks = 1)
    {
        uitest::Click(global, 0, clicks);
        DispatchWaiting();
    }
    // A double click: two clicks in quick succession at one place.
    void DoubleClickAt(Point global)
    {
        uitest::Click(global, 0, 1);
        uitest::Click(global, 0, 2);
        DispatchWaiting();
    }
    static SThumbnail CellOf(CThumbnailListView* page, long index)
    {
        SThumbnail cell;
        EXPECT_TRUE(page->GetThumbnailInfo(index, cell));
        return cell;
    }
    // A sub-pane's frame in the page's local coordinates.
    static Rect InPage(CThumbnailListView* page, LPane* pane)
    {
        Rect port{};
        pane->CalcPortFrameRect(port);
        return page->PortToLocalRect(port);
    }

    struct RGB {
        UInt8 r, g, b;
        bool operator==(const RGB&) const = default;
    };
    // The window's pixel at a point of the page, as DrawWindow left it.
    RGB PixelAt(CThumbnailListView* page, SInt16 h, SInt16 v) const
    {
        Point p{v, h};
        page->LocalToPortPoint(p);
        if (p.h < 0 || p.v < 0 || p.h >= m_pixelsWidth || p.v >= m_pixelsHeight)
            return RGB{0, 0, 0};
        const size_t at = (size_t(p.v) * size_t(m_pixelsWidth) + size_t(p.h)) * 3;
        return RGB{m_pixels[at], m_pixels[at + 1], m_pixels[at + 2]};
    }
    // Draws the whole window now and keeps its pixels.
    void DrawWindow()
    {
        m_window->Refresh();
        m_window->UpdatePort();
        m_pixels = qdtest::PortRGB(m_window->GetMacPort(), &m_pixelsWidth, &m_pixelsHeight);
    }

    LWindow* m_window = nullptr;
    LEventDispatcher m_dispatcher;
    PageListener m_listener;
    std::vector<std::unique_ptr<CImage>> m_images;
    std::vector<UInt8> m_pixels;
    int m_pixelsWidth = 0;
    int m_pixelsHeight = 0;
};

} // namespace pagetest
