// The film adapter's holders at their real sizes and pitches, negative and positive film with
// grain, and dust and scratches in the visible and the infrared light, with the clean reference.

#include "sim/FilmScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using sim::DotRect;
using sim::FilmScene;
using sim::FilmSceneOptions;
using sim::FilmStock;
using sim::HolderKind;

TEST(FilmHolderTest, FramesAtTheHoldersRealPitches)
{
    const sim::FilmHolder strip = sim::MakeHolder(HolderKind::strip35);
    ASSERT_EQ(strip.frames.size(), 12u);
    ASSERT_EQ(strip.film.size(), 2u);
    const double stripTops[6] = {4372, 9159, 13946, 18734, 23521, 28309};  // 38 mm apart
    for (size_t f = 0; f < 12; ++f) {
        const DotRect& r = strip.frames[f];
        EXPECT_NEAR(r.top, stripTops[f % 6], 1) << f;  // the table's whole dots
        EXPECT_DOUBLE_EQ(r.left, f < 6 ? 9751 : 14450) << f;
        EXPECT_NEAR(r.height(), 36 * sim::kDotsPerMm, 1) << f;
        EXPECT_NEAR(r.width(), 24 * sim::kDotsPerMm, 1) << f;
        EXPECT_TRUE(strip.film[f / 6].contains(r.left, r.top));
    }
    EXPECT_NEAR(strip.film[0].width(), 35 * sim::kDotsPerMm, 1);
    EXPECT_NEAR(strip.frames[5].bottom, 32844, 1);

    const sim::FilmHolder slides = sim::MakeHolder(HolderKind::slides);
    ASSERT_EQ(slides.frames.size(), 4u);
    const double tops[4] = {7244, 14425, 21606, 28787};
    for (size_t f = 0; f < 4; ++f) {
        EXPECT_DOUBLE_EQ(slides.frames[f].top, tops[f]);
        EXPECT_DOUBLE_EQ(slides.frames[f].left, 11345);
        EXPECT_NEAR(slides.frames[f].height(), 23 * sim::kDotsPerMm, 1);
        EXPECT_NEAR(slides.frames[f].width(), 34 * sim::kDotsPerMm, 1);
    }

    for (double height : {41.5, 56.0, 69.5, 84.0, 112.0}) {
        const sim::FilmHolder medium = sim::MakeHolder(HolderKind::medium120, {height});
        ASSERT_GE(medium.frames.size(), height > 100 ? 1u : 2u) << height;
        EXPECT_DOUBLE_EQ(medium.frames[0].top, 4989);
        EXPECT_DOUBLE_EQ(medium.frames[0].left, 10085);
        EXPECT_DOUBLE_EQ(medium.frames[0].right, 17140);
        EXPECT_NEAR(medium.frames[0].height(), height * sim::kDotsPerMm, 1e-6);
        if (medium.frames.size() > 1) {
            EXPECT_NEAR(medium.frames[1].top - medium.frames[0].top, (height + 4) * sim::kDotsPerMm, 1e-6);
        }
        EXPECT_LE(medium.frames.back().bottom, medium.opening.bottom);
    }
    // Every holder has the clear window at the adapter's calibration position, before its frames.
    for (HolderKind kind : {HolderKind::strip35, HolderKind::slides, HolderKind::medium120}) {
        const sim::FilmHolder h = sim::MakeHolder(kind);
        EXPECT_TRUE(h.clearWindow.contains(h.opening.left + 10, sim::kFilmCalibrationDots));
        EXPECT_TRUE(h.clearWindow.contains(h.opening.right - 10, sim::kFilmCalibrationDots + 1200));
        for (const DotRect& f : h.frames) {
            EXPECT_GT(f.top, h.clearWindow.bottom);
            EXPECT_TRUE(h.opening.contains(f.left, f.top) && h.opening.contains(f.right - 1, f.bottom - 1));
        }
    }
}

// Strips laid out by the scene's settings: the frames a strip, their gaps and the 120 frame
// length; the holder's windows stay as they are, the film starts at a window's top with half a
// gap, and what the strip leaves of the window is bare light.
TEST(FilmHolderTest, StripLayouts)
{
    const sim::FilmHolder usual = sim::MakeHolder(HolderKind::strip35);
    struct Case {
        HolderKind kind;
        double lengthMm;
        int framesPerStrip;
        double gapMm;
        size_t framesEachStrip;
    };
    const Case cases[] = {
        {HolderKind::strip35, 56, 1, 2, 1},    {HolderKind::strip35, 56, 4, 0.5, 4},
        {HolderKind::strip35, 56, 6, 0, 6},    {HolderKind::strip35, 56, 0, 0.25, 6},
        {HolderKind::strip35, 56, 6, 3, 5},    // six do not fit the window with 3 mm gaps
        {HolderKind::medium120, 41.5, 0, -1, 4}, {HolderKind::medium120, 56, 0, -1, 3},
        {HolderKind::medium120, 69.5, 0, -1, 3}, {HolderKind::medium120, 76, 0, -1, 2},
        {HolderKind::medium120, 84, 0, -1, 2},   {HolderKind::medium120, 112, 0, -1, 1},
        {HolderKind::medium120, 41.5, 2, 0.5, 2}, {HolderKind::medium120, 69.5, 6, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.lengthMm << " mm x" << c.framesPerStrip << " gap "
                                        << c.gapMm);
        const sim::FilmHolder h = sim::MakeHolder(c.kind, {c.lengthMm, c.framesPerStrip, c.gapMm});
        const sim::FilmHolder same = sim::MakeHolder(c.kind);
        ASSERT_EQ(h.windows.size(), same.windows.size());
        ASSERT_EQ(h.film.size(), h.windows.size());
        ASSERT_EQ(h.frames.size(), c.framesEachStrip * h.film.size());
        const double gap = (c.gapMm >= 0 ? c.gapMm : 4) * sim::kDotsPerMm;
        const double length = (c.kind == HolderKind::strip35 ? 36 : c.lengthMm) * sim::kDotsPerMm;
        for (size_t s = 0; s < h.film.size(); ++s) {
            const DotRect& w = h.windows[s];
            EXPECT_EQ(w.top, same.windows[s].top);
            EXPECT_EQ(w.bottom, same.windows[s].bottom);
            const DotRect& film = h.film[s];
            EXPECT_EQ(film.top, w.top);
            for (size_t f = 0; f < c.framesEachStrip; ++f) {
                const DotRect& frame = h.frames[s * c.framesEachStrip + f];
                EXPECT_NEAR(frame.top, film.top + gap / 2 + double(f) * (length + gap), 1e-6) << f;
                EXPECT_NEAR(frame.height(), length, 1e-6);
            }
            EXPECT_NEAR(film.bottom, h.frames[(s + 1) * c.framesEachStrip - 1].bottom + gap / 2, 1e-6);
            EXPECT_LE(film.bottom, w.bottom + 0.1);
        }
    }
    // The 120 window takes three 6 x 7 frames with their 4 mm gaps.
    const sim::FilmHolder medium = sim::MakeHolder(HolderKind::medium120);
    EXPECT_NEAR(medium.windows[0].height(), 220.5 * sim::kDotsPerMm, 1e-6);
    // Below a short strip the window shows bare light; the usual strips fill their windows.
    FilmSceneOptions o;
    o.layout.framesPerStrip = 2;
    const FilmScene shortStrips(o);
    const DotRect& film = shortStrips.holder().film[0];
    EXPECT_EQ(shortStrips.visible(film.left + 800, film.bottom + 500).g, 1.0);
    EXPECT_EQ(usual.film[0].bottom, usual.windows[0].bottom);
}

// A frame exposed over or under: 3 stops over a negative is denser and a slide clearer, 3 under a
// negative is thinner (never thinner than its base) and a slide darker (never darker than its
// unexposed film); a frame at 0 stops is as without the setting, and the gaps do not change.
TEST(FilmSceneTest, ExposureMovesTheDensity)
{
    for (FilmStock stock : {FilmStock::negative, FilmStock::positive}) {
        SCOPED_TRACE(stock == FilmStock::negative ? "negative" : "positive");
        FilmSceneOptions o;
        o.stock = stock;
        const FilmScene normal(o);
        o.exposureStops = {3, -3, 0};
        const FilmScene varied(o);
        const DotRect& over = normal.holder().frames[0];
        const DotRect& under = normal.holder().frames[1];
        const DotRect& same = normal.holder().frames[2];
        const bool negative = stock == FilmStock::negative;
        // Sky near each frame's top, and the unexposed film between frames 1 and 2.
        const double x = over.left + over.width() / 2, sky = 0.15;
        const double gapY = over.bottom + 60;
        const double base = normal.cleanVisible(x, gapY).g;
        const double overG = varied.cleanVisible(x, over.top + sky * over.height()).g;
        const double overNormal = normal.cleanVisible(x, over.top + sky * over.height()).g;
        const double underG = varied.cleanVisible(x, under.top + sky * under.height()).g;
        const double underNormal = normal.cleanVisible(x, under.top + sky * under.height()).g;
        if (negative) {
            EXPECT_LT(overG, overNormal / 2);
            EXPECT_GT(underG, underNormal * 2);
            EXPECT_LT(underG, base);
        } else {
            EXPECT_GT(overG, overNormal);
            EXPECT_LT(underG, underNormal / 5);
            EXPECT_GT(underG, base);
        }
        EXPECT_EQ(varied.cleanVisible(x, gapY).g, base);
        for (double v : {0.1, 0.5, 0.95})
            EXPECT_EQ(varied.visible(x, same.top + v * same.height()).g, normal.visible(x, same.top + v * same.height()).g);
    }
}

TEST(FilmSceneTest, NegativeAndPositiveFilm)
{
    FilmSceneOptions o;
    o.grain = 0;
    o.specksPerFrame = 0;
    o.scratchesPerFrame = 0;
    const FilmScene negative(o);
    o.stock = FilmStock::positive;
    const FilmScene positive(o);
    const DotRect& frame = negative.holder().frames[0];
    // Between frames 1 and 2, inside the strip and clear of the perforations: the unexposed film.
    const double rebateX = frame.left + frame.width() / 2, rebateY = frame.bottom + 60;
    const sim::Colour base = negative.visible(rebateX, rebateY);
    EXPECT_GT(base.r, base.g);
    EXPECT_GT(base.g, base.b);  // the orange mask
    EXPECT_GT(base.r, 0.5);
    EXPECT_LT(positive.visible(rebateX, rebateY).g, 0.01);  // unexposed slide film is black
    // The grey wedge along the frame's bottom: brighter scene, denser negative, clearer positive.
    const double wedgeY = frame.top + 0.95 * frame.height();
    const double dark = frame.left + 0.1 * frame.width(), bright = frame.left + 0.9 * frame.width();
    EXPECT_GT(negative.visible(dark, wedgeY).g, 3 * negative.visible(bright, wedgeY).g);
    EXPECT_LT(positive.visible(dark, wedgeY).g, positive.visible(bright, wedgeY).g / 3);
    // The holder is opaque; the clear window and the perforations let all light through.
    EXPECT_EQ(negative.visible(negative.holder().opening.left - 5, 8000).g, FilmScene::kOpaque);
    EXPECT_EQ(negative.visible(9000, 2000).g, 1.0);
    EXPECT_EQ(negative.infrared(9000, 2000), 1.0);
    const DotRect& strip = negative.holder().film[0];
    const auto& p = negative.holder().perforations;
    const double perfX = strip.left + p.inset + p.across / 2, perfY = strip.top + p.first + p.along / 2;
    EXPECT_EQ(negative.visible(perfX, perfY).r, 1.0);
    EXPECT_LT(negative.visible(perfX, perfY + p.pitch / 2).r, 1.0);
    EXPECT_EQ(negative.visible(perfX, perfY + 10 * p.pitch).r, 1.0);
}

// Where each frame's grey wedge (the picture's bottom) lies with the pictures along the strip:
// along the raster's left edge in a frame longer along the strip than across it (35 mm, 6 x 7
// and longer 120); along the bottom in slides, 6 x 6 and 6 x 4.5, which stand upright; and along
// the bottom everywhere without the setting.
TEST(FilmSceneTest, PicturesLieAsFilmSitsInTheHolder)
{
    struct Case {
        HolderKind holder;
        double frameLengthMm;
        bool along;
        bool turned;
    };
    const Case cases[] = {{HolderKind::strip35, 56, true, true},      {HolderKind::slides, 56, true, false},
                          {HolderKind::medium120, 56, true, false},   {HolderKind::medium120, 41.5, true, false},
                          {HolderKind::medium120, 69.5, true, true},  {HolderKind::medium120, 112, true, true},
                          {HolderKind::strip35, 56, false, false},    {HolderKind::medium120, 112, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.holder) << " " << c.frameLengthMm << " mm, along " << c.along);
        FilmSceneOptions o;
        o.holder = c.holder;
        o.layout.frameLengthMm = c.frameLengthMm;
        o.layout.picturesAlongStrip = c.along;
        o.stock = FilmStock::positive;
        o.grain = 0;
        o.specksPerFrame = 0;
        o.scratchesPerFrame = 0;
        const FilmScene scene(o);
        const DotRect& r = scene.holder().frames[0];
        // The wedge is grey and rises from its dark end (the picture's left) to its bright end.
        auto at = [&](double u, double v) {
            return c.turned ? scene.visible(r.right - v * r.width(), r.top + u * r.height())
                            : scene.visible(r.left + u * r.width(), r.top + v * r.height());
        };
        const sim::Colour dark = at(0.1, 0.95), bright = at(0.9, 0.95);
        EXPECT_NEAR(dark.r, dark.b, 1e-9);
        EXPECT_NEAR(bright.r, bright.b, 1e-9);
        EXPECT_LT(dark.g * 3, bright.g);
        // The sky, blue, fills the picture's top.
        const sim::Colour sky = at(0.05, 0.05);
        EXPECT_GT(sky.b, sky.r * 1.2);
    }
}

TEST(FilmSceneTest, GrainSpreadsTheFilmsTransmittance)
{
    FilmSceneOptions o;
    o.specksPerFrame = 0;
    o.scratchesPerFrame = 0;
    const FilmScene scene(o);
    const DotRect& frame = scene.holder().frames[0];
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int i = 0; i < 400; ++i) {
        const double t = scene.visible(frame.left + frame.width() / 2 + i * 2, frame.bottom + 40).g;
        sum += t;
        sum2 += t * t;
        ++n;
    }
    const double mean = sum / n, spread = std::sqrt(sum2 / n - mean * mean) / mean;
    EXPECT_NEAR(spread, o.grain, 0.01);
    // The same place always shows the same grain.
    EXPECT_EQ(scene.visible(10000, 6000).r, scene.visible(10000, 6000).r);
}

TEST(FilmSceneTest, DustAndScratchesInBothPassesOverACleanReference)
{
    const FilmScene scene;
    const auto& specks = scene.specks();
    ASSERT_EQ(specks.size(), 12u * 7u);
    int dust = 0, scratches = 0;
    for (const sim::Speck& s : specks) {
        const double x = s.scratch() ? s.x + s.dx / 2 : s.x, y = s.scratch() ? s.y + s.dy / 2 : s.y;
        bool onFrame = false;
        for (const DotRect& f : scene.holder().frames)
            onFrame = onFrame || f.contains(x, y);
        EXPECT_TRUE(onFrame);
        EXPECT_EQ(scene.speckAt(x, y), &s);
        const sim::Colour clean = scene.cleanVisible(x, y), seen = scene.visible(x, y);
        EXPECT_EQ(scene.infrared(x, y), FilmScene::kInfraredThroughDust);
        if (s.scratch()) {
            ++scratches;
            EXPECT_GT(seen.g, clean.g);  // light
        } else {
            ++dust;
            EXPECT_LT(seen.g, 0.1 * clean.g);  // dark
            EXPECT_GE(s.radius, 4);
            EXPECT_LE(s.radius, 16);
            // Beside it, clear infrared and the picture as it is.
            EXPECT_EQ(scene.infrared(x + s.radius + 3, y), FilmScene::kInfraredThroughFilm);
            EXPECT_EQ(scene.visible(x + s.radius + 3, y).g, scene.cleanVisible(x + s.radius + 3, y).g);
        }
    }
    EXPECT_EQ(dust, 72);
    EXPECT_EQ(scratches, 12);
    // Another seed puts them elsewhere.
    FilmSceneOptions o;
    o.seed = 2;
    EXPECT_NE(FilmScene(o).specks()[0].x, specks[0].x);
}

TEST(FilmSceneTest, BuiltInFilmsByName)
{
    EXPECT_EQ(sim::BuiltInFilm("negative35")->options().stock, FilmStock::negative);
    EXPECT_EQ(sim::BuiltInFilm("positive35")->options().stock, FilmStock::positive);
    EXPECT_EQ(sim::BuiltInFilm("slides")->holder().kind, HolderKind::slides);
    EXPECT_EQ(sim::BuiltInFilm("negative120")->holder().kind, HolderKind::medium120);
    EXPECT_EQ(sim::BuiltInFilm("4x5"), nullptr);
    EXPECT_EQ(sim::BuiltInFilm(""), nullptr);
}

} // namespace

// The holder's plastic: a bar between the two strips where it grips their edges, bare light in
// its windows when no film lies there, and the whole opening lit without a holder.
TEST(FilmSceneTest, HolderWindowsEmptyHolderAndNoHolder)
{
    const auto loaded = sim::BuiltInFilm("negative35");
    const auto empty = sim::BuiltInFilm("empty35");
    const auto none = sim::BuiltInFilm("noholder");
    const DotRect& strip = loaded->holder().film[0];
    const double y = loaded->holder().frames[0].top + 500;
    EXPECT_EQ(loaded->visible(strip.left + 60, y).g, FilmScene::kOpaque);  // gripped edge
    EXPECT_GT(loaded->visible(strip.left + 200, y).g, 0.2);                 // film base
    const double bar = (loaded->holder().film[0].right + loaded->holder().film[1].left) / 2;
    for (const auto* scene : {loaded.get(), empty.get()})
        EXPECT_EQ(scene->visible(bar, y).g, FilmScene::kOpaque);
    EXPECT_TRUE(empty->holder().frames.empty());
    EXPECT_EQ(empty->visible(strip.left + 700, y).g, 1.0);
    EXPECT_EQ(none->visible(bar, y).g, 1.0);
    EXPECT_EQ(sim::BuiltInFilm("positive120")->options().stock, FilmStock::positive);
}
