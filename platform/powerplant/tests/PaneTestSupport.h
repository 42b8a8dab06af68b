// Shared by the pane and window tests: a clean window system per test, panes that paint a
// colour and record their clicks, and construction shorthands.
#pragma once

#include "platform/powerplant/LView.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/quickdraw/QDTestAPI.h"
#include "platform/ui/UITestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace panetests {

inline Rect R(int top, int left, int bottom, int right)
{
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

inline SPaneInfo PaneInfo(PaneIDT id, LView* super, SInt32 left, SInt32 top, SInt16 width,
                          SInt16 height, SBooleanRect bindings = {false, false, false, false})
{
    SPaneInfo info{};
    info.paneID = id;
    info.width = width;
    info.height = height;
    info.visible = true;
    info.enabled = true;
    info.bindings = bindings;
    info.left = left;
    info.top = top;
    info.superView = super;
    return info;
}

inline SViewInfo ViewInfo(SInt32 imageWidth, SInt32 imageHeight, SInt32 scrollH = 0, SInt32 scrollV = 0)
{
    SViewInfo info{};
    info.imageSize = {imageWidth, imageHeight};
    info.scrollPos = {scrollH, scrollV};
    info.scrollUnit = {1, 1};
    return info;
}

// Paints its local frame in its colour; records clicks in local coordinates.
class ColorPane : public LPane {
public:
    ColorPane(const SPaneInfo& info, RGBColor color) : LPane(info), color_(color) {}
    std::vector<Point> clicks;
    int draws = 0;

protected:
    void DrawSelf() override
    {
        ++draws;
        Rect r;
        CalcLocalFrameRect(r);
        RGBForeColor(&color_);
        PaintRect(&r);
    }
    void ClickSelf(const SMouseDownEvent& e) override { clicks.push_back(e.whereLocal); }

private:
    RGBColor color_;
};

// A view that fills its frame before its sub-panes draw.
class ColorView : public LView {
public:
    ColorView(const SPaneInfo& p, const SViewInfo& v, RGBColor color) : LView(p, v), color_(color) {}
    std::vector<Point> clicks;

protected:
    void DrawSelf() override
    {
        Rect r;
        CalcLocalFrameRect(r);
        RGBForeColor(&color_);
        PaintRect(&r);
    }
    void ClickSelf(const SMouseDownEvent& e) override { clicks.push_back(e.whereLocal); }

private:
    RGBColor color_;
};

constexpr UInt32 kDocAttrs = windAttr_Regular | windAttr_TitleBar | windAttr_CloseBox |
                             windAttr_Targetable | windAttr_Enabled | windAttr_EraseOnUpdate;

class PaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::Reset();
        LPane::ResetClickCount();
        UDesktop::Activate();
    }
    void TearDown() override
    {
        // Windows still open go before the Window Manager forgets their windows.
        std::vector<LWindow*> open;
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (LWindow* obj = LWindow::FetchWindowObject(w))
                open.push_back(obj);
        for (LWindow* obj : open)
            delete obj;
        uitest::Reset();
        UDesktop::Activate();
    }
};

inline std::string BuildPath(const std::string& name)
{
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

struct RGB {
    UInt8 r, g, b;
    bool operator==(const RGB& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The bounds of the current port's clip region.
inline Rect ClipBounds()
{
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect bounds;
    GetRegionBounds(clip, &bounds);
    DisposeRgn(clip);
    return bounds;
}

// A pixel of the window's port, at port coordinates.
inline RGB PortPixel(LWindow* w, int h, int v)
{
    int width = 0, height = 0;
    auto rgb = qdtest::PortRGB(w->GetMacPort(), &width, &height);
    EXPECT_TRUE(h < width && v < height);
    if (h >= width || v >= height)
        return RGB{0, 0, 0};
    const UInt8* p = &rgb[size_t((v * width + h) * 3)];
    return RGB{p[0], p[1], p[2]};
}

}  // namespace panetests
