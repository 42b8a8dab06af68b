// Shared by the UI tests: a clean window system per test, offscreen canvases and pixel reads.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/quickdraw/QDTestAPI.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/UITestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace uitests {

// Resets on both sides of a test, so one that stops at a failed ASSERT leaves no windows for the
// next.
class UITest : public ::testing::Test {
protected:
    void SetUp() override { uitest::Reset(); }
    void TearDown() override { uitest::Reset(); }
};

inline Rect R(int top, int left, int bottom, int right)
{
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; on failure the
// caller may get null. The window stays hidden until ShowWindow.
inline WindowRef NewDoc(const Rect& content, WindowAttributes extra = 0, WindowClass c = kDocumentWindowClass)
{
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(c, extra, &content, &w), noErr);
    return w;
}

// An offscreen canvas filled with a colour no theme element uses.
class Canvas {
public:
    Canvas(int width, int height)
    {
        Rect r = R(0, 0, height, width);
        NewGWorld(&world_, 32, &r, nullptr, nullptr, 0);
        LockPixels(GetGWorldPixMap(world_));
        // The old port is saved before the canvas takes over, for the destructor to put back.
        GetGWorld(&savedPort_, &savedDevice_);
        SetGWorld(world_, nullptr);
        Fill(r, kSentinel);
    }
    ~Canvas()
    {
        // Restores the port first, so the current port is not a disposed one. Nested canvases must
        // end in reverse order.
        SetGWorld(savedPort_, savedDevice_);
        DisposeGWorld(world_);
    }
    static constexpr RGBColor kSentinel{0xFFFF, 0x0000, 0xFFFF};
    // Paints in the current port, which is the canvas only while no other port has been set, and
    // leaves the foreground black.
    void Fill(const Rect& r, RGBColor c)
    {
        RGBForeColor(&c);
        PaintRect(&r);
        RGBColor black{0, 0, 0};
        RGBForeColor(&black);
    }
    std::vector<UInt8> Pixels()
    {
        int w = 0, h = 0;
        auto rgb = qdtest::PortRGB(world_, &w, &h);
        width_ = w;
        return rgb;
    }
    // Zero until Pixels() has been called.
    int Width() const { return width_; }
    CGrafPtr Port() const { return world_; }

private:
    GWorldPtr world_ = nullptr;
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
    int width_ = 0;
};

// A Pascal string from a C string, for the length of the expression.
struct P {
    unsigned char b[256]{};
    explicit P(const char* s)
    {
        size_t n = std::strlen(s);
        // The length byte holds at most 255, so longer text is cut.
        n = n > 255 ? 255 : n;
        b[0] = (unsigned char)n;
        std::memcpy(b + 1, s, n);
    }
    operator const unsigned char*() const { return b; }
};

inline std::string BuildPath(const std::string& name)
{
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

// The caller owns the string and must release it.
inline CFStringRef CF(const char* s)
{
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingMacRoman);
}

}  // namespace uitests
