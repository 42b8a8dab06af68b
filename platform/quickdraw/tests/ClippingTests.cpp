// Shapes and text are worked out only where the port can show them: drawn into a small,
// clipped world they give exactly the pixels the same drawing gives in a world large enough
// to hold it whole, and shapes far larger than any port draw correctly.
#include "QDTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace qdt;

namespace {

// The drawing once in a world holding it whole and once in a small world with a clip; the
// small one must match the large one where it shows and stay white elsewhere.
void ExpectSameWhereShown(const std::string& what, const std::function<void()>& draw)
{
    World whole(400, 400, 32, nullptr, R(-100, -100, 300, 300));
    draw();
    World small(70, 60, 32, nullptr, R(40, 50, 110, 110));
    Rect clip = R(45, 52, 104, 106);
    ClipRect(&clip);
    draw();
    int differ = 0;
    for (int y = 50; y < 110; ++y)
        for (int x = 40; x < 110; ++x) {
            bool shown = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            RGB8 want = shown ? whole.at(x, y) : kWhite;
            if (small.at(x, y) != want && differ++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << small.at(x, y) << ", not " << want;
        }
    EXPECT_EQ(differ, 0) << what;
}

PolyHandle Star(int cx, int cy, int outer, int inner, int points)
{
    PolyHandle poly = OpenPoly();
    for (int i = 0; i <= 2 * points; ++i) {
        double a = M_PI * i / points;
        int r = i % 2 ? inner : outer;
        int x = cx + int(std::lround(r * std::sin(a))), y = cy - int(std::lround(r * std::cos(a)));
        i == 0 ? MoveTo(SInt16(x), SInt16(y)) : LineTo(SInt16(x), SInt16(y));
    }
    ClosePoly();
    return poly;
}

// The angle test of a wedge, written from its definition: a pixel's centre, in the
// rectangle's proportions, measured clockwise from twelve o'clock.
bool InWedge(const Rect& r, int start, int arc, int x, int y)
{
    if (arc < 0) {
        start += arc;
        arc = -arc;
    }
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    double dx = (x + 0.5 - cx) / ((r.right - r.left) / 2.0), dy = (y + 0.5 - cy) / ((r.bottom - r.top) / 2.0);
    double angle = std::atan2(dx, -dy) * 180.0 / M_PI;
    if (angle < 0) angle += 360.0;
    double s = std::fmod(std::fmod(double(start), 360.0) + 360.0, 360.0);
    return std::fmod(angle - s + 360.0, 360.0) <= arc;
}

}  // namespace

TEST(Clipping, ShapesMatchTheirWholeSelvesWhereShown)
{
    const Rect box = R(20, 30, 150, 125);
    struct Case {
        const char* what;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"oval", [&] { PaintOval(&box); }},
        {"framed oval", [&] { PenSize(7, 4); FrameOval(&box); }},
        {"round rect", [&] { PaintRoundRect(&box, 50, 30); }},
        {"framed round rect", [&] { PenSize(3, 9); FrameRoundRect(&box, 40, 60); }},
        {"framed rect", [&] { PenSize(12, 5); FrameRect(&box); }},
        {"inverted oval", [&] { InvertOval(&box); }},
        {"polygon", [&] { PolyHandle p = Star(75, 78, 70, 25, 7); PaintPoly(p); KillPoly(p); }},
        {"framed polygon", [&] { PolyHandle p = Star(75, 78, 70, 25, 5); PenSize(4, 3); FramePoly(p); KillPoly(p); }},
        {"thin line", [&] { MoveTo(-50, 10); LineTo(200, 170); }},
        {"steep wide line", [&] { PenSize(9, 6); MoveTo(60, -40); LineTo(90, 250); }},
        {"flat wide line", [&] { PenSize(3, 14); MoveTo(250, 80); LineTo(-80, 60); }},
        {"framed region", [&] {
             RgnHandle rgn = NewRgn();
             OpenRgn();
             FrameOval(&box);
             Rect hole = R(60, 70, 110, 100);
             FrameRect(&hole);
             CloseRgn(rgn);
             PenSize(5, 8);
             FrameRgn(rgn);
             DisposeRgn(rgn);
         }},
    };
    for (const Case& c : cases)
        ExpectSameWhereShown(c.what, c.draw);

    const int arcs[][2] = {{0, 90}, {45, 200}, {-30, -100}, {350, 30}, {170, 20}, {90, 359}, {270, -90}, {13, 1}};
    for (const auto& a : arcs) {
        std::string what = "arc " + std::to_string(a[0]) + " " + std::to_string(a[1]);
        ExpectSameWhereShown(what, [&] { PaintArc(&box, SInt16(a[0]), SInt16(a[1])); });
        ExpectSameWhereShown("framed " + what, [&] { PenSize(6, 3); FrameArc(&box, SInt16(a[0]), SInt16(a[1])); });
    }
}

TEST(Clipping, TextMatchesItsWholeSelfWhereShown)
{
    const Style styles[] = {normal, bold | italic, underline, outline, shadow, Style(outline | shadow | italic)};
    for (Style face : styles)
        ExpectSameWhereShown("text face " + std::to_string(face), [face] {
            TextFont(kFontIDHelvetica);
            TextSize(36);
            TextFace(face);
            MoveTo(10, 90);
            const unsigned char text[] = {8, 'W', 'a', 'g', 'o', 'n', ' ', 'Y', 'q'};
            DrawString(text);
        });
}

TEST(Clipping, WedgesFollowTheAngleOfEveryPixel)
{
    // Rectangles from a few pixels to far beyond the world, and every kind of angle.
    const Rect rects[] = {R(3, 5, 60, 41), R(-30000, -20000, 30000, 20000), R(10, -32000, 50, 32000),
                          R(-200, 20, 250, 21), R(0, 0, 64, 64)};
    const int arcs[][2] = {{0, 90}, {30, 100}, {200, 270}, {-45, -270}, {359, 2}, {90, -180}, {0, 1}, {315, 89}};
    for (const Rect& r : rects)
        for (const auto& a : arcs) {
            World w(64, 64);
            PaintArc(&r, SInt16(a[0]), SInt16(a[1]));
            World oval(64, 64);
            PaintOval(&r);
            int differ = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    bool want = oval.at(x, y) == kBlack && InWedge(r, a[0], a[1], x, y);
                    differ += (w.at(x, y) == kBlack) != want;
                }
            EXPECT_EQ(differ, 0) << r.left << "," << r.top << "," << r.right << "," << r.bottom << " arc "
                                 << a[0] << " " << a[1];
        }
}

TEST(Clipping, LinesArePenStampsOnTheBresenhamPath)
{
    // The path of the classic all-octant loop, stamped with the pen, pixel by pixel.
    struct Line {
        int x0, y0, x1, y1, pw, ph;
    };
    const Line lines[] = {{-32000, -30000, 32000, 31000, 1, 1}, {70, -32767, 10, 32767, 5, 2},
                          {-1000, 40, 1000, 23, 2, 30},       {3, 3, 60, 50, 1, 1},
                          {50, 7, 8, 58, 3, 3},               {32, 32, 32, 32, 4, 4},
                          {-5, 70, 70, -5, 1, 1},             {0, 10, 63, 10, 1, 200}};
    for (const Line& l : lines) {
        World w(64, 64);
        PenSize(SInt16(l.pw), SInt16(l.ph));
        MoveTo(SInt16(l.x0), SInt16(l.y0));
        LineTo(SInt16(l.x1), SInt16(l.y1));
        std::vector<bool> want(64 * 64, false);
        int x = l.x0, y = l.y0, dx = std::abs(l.x1 - l.x0), dy = -std::abs(l.y1 - l.y0);
        int sx = l.x0 < l.x1 ? 1 : -1, sy = l.y0 < l.y1 ? 1 : -1, err = dx + dy;
        while (true) {
            for (int py = std::max(y, 0); py < std::min(y + l.ph, 64); ++py)
                for (int px = std::max(x, 0); px < std::min(x + l.pw, 64); ++px) want[size_t(py * 64 + px)] = true;
            if (x == l.x1 && y == l.y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
        int differ = 0;
        for (int py = 0; py < 64; ++py)
            for (int px = 0; px < 64; ++px) differ += (w.at(px, py) == kBlack) != want[size_t(py * 64 + px)];
        EXPECT_EQ(differ, 0) << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1;
    }
}

TEST(Clipping, ShapesOfTheWholePlaneInATinyPort)
{
    // Each of these once worked out every line (or every pixel) of its 65536-pixel size.
    World w(8, 8);
    const Rect plane = R(-32768, -32768, 32767, 32767);
    PaintOval(&plane);
    EXPECT_EQ(w.at(4, 4), kBlack);
    EraseRect(&plane);
    PenSize(32767, 32767);
    FrameRoundRect(&plane, 30000, 30000);
    EXPECT_EQ(w.at(4, 4), kBlack);
    EraseRect(&plane);
    PenNormal();
    PaintArc(&plane, 100, 60);  // the world lies at about 135 degrees from the centre
    EXPECT_EQ(w.at(4, 4), kBlack);
    EraseRect(&plane);
    PenSize(3, 30000);
    MoveTo(-32768, -32768);
    LineTo(32767, 32767);
    EXPECT_EQ(w.at(4, 4), kBlack);
    EXPECT_EQ(w.at(7, 0), kWhite);
}
