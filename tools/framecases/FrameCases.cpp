/*
 * Builds the table of simulated film strips, runs the frame search on a rendered preview of a
 * strip and scores the boxes against the scene's true frames. RunCase renders, searches, repeats
 * the holder, strip and gap steps to record what they yield, then matches boxes to frames. Cause
 * turns such a score into a short verdict, and DescribeSearch walks the same steps again in print.
 * The search steps read the global caps::param, which must be filled before a case is run or
 * described.
 */
#include "tools/framecases/FrameCases.h"

#include "framework/detection/FilmPositions.h"
#include "framework/detection/FrameSearchSteps.h"
#include "framework/detection/HolderRecognition.h"
#include "framework/detection/SleeveDivider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>

namespace framecases {

namespace {

using caps::CapsRect;

// The name is made from the parameters that vary, for example 35-neg-gap0.5-x6--3EV. It also names
// the case's picture, so two cases must not come out with the same name.
FrameCase Strip35(sim::FilmStock stock, double gapMm, int frames, std::vector<double> stops, const std::string& exposure)
{
    FrameCase c;
    c.options.stock = stock;
    c.options.layout.gapMm = gapMm;
    c.options.layout.framesPerStrip = frames;
    c.options.exposureStops = std::move(stops);
    c.name = std::string("35-") + (stock == sim::FilmStock::negative ? "neg" : "pos") + "-gap" + NumberText(gapMm) + "-x" +
             std::to_string(frames) + "-" + exposure;
    return c;
}

// A negative gap leaves the spacing to the scene, and 0 frames asks for as many as fit: those give
// names such as 120-neg-56mm-gap-1-xall-normal.
FrameCase Strip120(sim::FilmStock stock, double lengthMm, double gapMm, int frames, std::vector<double> stops,
                   const std::string& exposure)
{
    FrameCase c;
    c.options.holder = sim::HolderKind::medium120;
    c.options.stock = stock;
    c.options.layout.frameLengthMm = lengthMm;
    c.options.layout.gapMm = gapMm;
    c.options.layout.framesPerStrip = frames;
    c.options.exposureStops = std::move(stops);
    c.name = std::string("120-") + (stock == sim::FilmStock::negative ? "neg" : "pos") + "-" + NumberText(lengthMm) +
             "mm-gap" + NumberText(gapMm) + "-x" + (frames > 0 ? std::to_string(frames) : std::string("all")) + "-" + exposure;
    return c;
}

// The same stops for every frame of both strips.
std::vector<double> Uniform(double stops) { return std::vector<double>(12, stops); }

// NumberText writes the minus sign itself, so a sign is added for positive stops alone: 3 gives
// +3EV, -3 gives -3EV.
std::string StopsName(double stops) { return stops == 0 ? "normal" : (stops > 0 ? "+" : "") + NumberText(stops) + "EV"; }

int ExpectedFormat(const sim::FilmSceneOptions& o)
{
    if (o.holder != sim::HolderKind::medium120)
        return caps::kFormat35Full;
    const double l = o.layout.frameLengthMm;
    if (l < 50)
        return caps::kFormatBlowne45;
    if (l < 63)
        return caps::kFormatBlowne60;
    if (l < 73)
        return caps::kFormatBlowne70;
    if (l < 80)
        return caps::kFormatBlowne80;
    if (l < 100)
        return caps::kFormatBlowne90;
    return caps::kFormatBlowne120;
}

// Both sides are tested before multiplying, because two negative ones, from rectangles apart in
// both directions, would give a positive product. Rectangles that merely touch give 0.
int64_t Overlap(const CapsRect& a, const CapsRect& b)
{
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The cast comes first so that the product is formed in 64 bits.
int64_t Area(const CapsRect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); }

// The first and last entries are taken as the strip's ends and left out: 7 entries give 5 inner
// gaps, as six frames have between them. -1 marks a reading that gave no divider, apart from 0 for
// one without inner gaps.
int InnerGaps(const caps::Divider* d) { return d ? std::max(d->count - 2, 0) : -1; }

// Dividers go back through kDisposePtr, which takes a char pointer, rather than through delete.
// unique_ptr does not call this for a null divider.
struct DividerFree {
    void operator()(caps::Divider* d) const { kDisposePtr(reinterpret_cast<char*>(d)); }
};

} // namespace

// The block runs once per film stock and adds 90 cases each time, 180 in all. Cases keep this
// order in the printed table.
std::vector<FrameCase> AllCases()
{
    using sim::FilmStock;
    std::vector<FrameCase> cases;
    for (FilmStock stock : {FilmStock::negative, FilmStock::positive}) {
        // Gaps, six frames a strip.
        for (double gap : {0.0, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0})
            cases.push_back(Strip35(stock, gap, 6, {}, "normal"));
        // Frames a strip, with usual and with narrow gaps.
        for (double gap : {2.0, 0.5})
            for (int frames = 1; frames <= 5; ++frames)
                cases.push_back(Strip35(stock, gap, frames, {}, "normal"));
        // Exposure: every frame the same, 3 stops over to 3 under.
        for (double stops : {-3.0, -2.0, -1.0, 1.0, 2.0, 3.0})
            cases.push_back(Strip35(stock, 2.0, 6, Uniform(stops), StopsName(stops)));
        for (double gap : {0.5, 1.0})
            for (double stops : {-3.0, 3.0})
                cases.push_back(Strip35(stock, gap, 6, Uniform(stops), StopsName(stops)));
        // Exposure frame by frame: a ramp from 3 under to 3 over (the second strip the other way
        // round), and 3 over beside 3 under.
        const std::vector<double> ramp = {-3, -2, -1, 1, 2, 3, 3, 2, 1, -1, -2, -3};
        // The second six values start with the opposite exposure, so the two strips differ at the
        // same position as well as from frame to frame.
        const std::vector<double> alternate = {3, -3, 3, -3, 3, -3, -3, 3, -3, 3, -3, 3};
        for (double gap : {2.0, 0.5}) {
            cases.push_back(Strip35(stock, gap, 6, ramp, "ramp"));
            cases.push_back(Strip35(stock, gap, 6, alternate, "alternate"));
        }
        cases.push_back(Strip35(stock, 0.5, 3, Uniform(-3), "-3EV"));

        // 120: every frame length, as many frames as the window takes and a single frame.
        for (double length : {41.5, 56.0, 69.5, 76.0, 84.0, 112.0}) {
            // The gap of -1 selects the scene's own spacing, which GapMm counts as 4 mm on this
            // holder.
            cases.push_back(Strip120(stock, length, -1, 0, {}, "normal"));
            cases.push_back(Strip120(stock, length, -1, 1, {}, "normal"));
        }
        for (int frames = 2; frames <= 4; ++frames)
            cases.push_back(Strip120(stock, 41.5, -1, frames, {}, "normal"));
        cases.push_back(Strip120(stock, 56, -1, 2, {}, "normal"));
        // 120 gaps, every frame length; narrow gaps on short strips and with exposure.
        for (double gap : {0.0, 0.5, 0.75, 1.0, 2.0})
            for (double length : {41.5, 56.0, 69.5, 76.0, 84.0, 112.0})
                cases.push_back(Strip120(stock, length, gap, 0, {}, "normal"));
        for (double length : {41.5, 56.0})
            cases.push_back(Strip120(stock, length, 0.5, 2, {}, "normal"));
        for (double stops : {-3.0, 3.0})
            cases.push_back(Strip120(stock, 69.5, 0.5, 0, Uniform(stops), StopsName(stops)));
        // 120 exposures.
        for (double length : {41.5, 56.0, 84.0})
            for (double stops : {-3.0, 3.0})
                cases.push_back(Strip120(stock, length, -1, 0, Uniform(stops), StopsName(stops)));
        cases.push_back(Strip120(stock, 56, -1, 0, {-3, 3, 0}, "mixed"));
        cases.push_back(Strip120(stock, 69.5, 1.0, 0, Uniform(-3), "-3EV"));
    }
    return cases;
}

// Takes no lock, unlike RunCase with one given, so call it when no other search is running; the
// program does so after its workers have joined.
void DescribeSearch(const FrameCase& c, std::FILE* out)
{
    const sim::FilmScene scene(c.options);
    FilmPreview preview = RenderFilmPreview(scene);
    const unsigned char* data = preview.data.data();
    const caps::CAPS2_IMAGE_INFO* info = &preview.info;
    std::fprintf(out, "%s\n  frames:", c.name.c_str());
    for (const sim::DotRect& f : scene.holder().frames) {
        const CapsRect r = PreviewRectOf(f);
        std::fprintf(out, " %d-%d", r.top, r.bottom);
    }
    const int holder = caps::DetectFilmGuide(data, info, &caps::param);
    std::fprintf(out, "\n  holder %d\n", holder);
    // The strip and gap steps below exist for these two holders, so any other answer ends the
    // description here.
    if (holder != caps::kHolderStrip35 && holder != caps::kHolderStrip120)
        return;
    const auto kind = holder == caps::kHolderStrip35 ? caps::search::StripHolder::film35 : caps::search::StripHolder::film120;
    CapsRect areas[caps::kSleeveEntries];
    const int strips = caps::search::FindStripAreas(data, info, kind, areas);
    const caps::FilmLength* lengths35[] = {&caps::param.Sleeve35Full, &caps::param.Sleeve35Half};
    const caps::FilmLength* lengths120[] = {&caps::param.Blowne120, &caps::param.Blowne90, &caps::param.Blowne80,
                                            &caps::param.Blowne70,  &caps::param.Blowne60, &caps::param.Blowne45};
    for (int i = 0; i < strips; ++i) {
        const CapsRect& a = areas[i];
        std::fprintf(out, "  strip %d: %d, %d to %d, %d\n", i, a.left, a.top, a.right, a.bottom);
        // A 120 strip is read again with the narrow filter when the usual one leaves no frame.
        for (int reading = 0; reading < (kind == caps::search::StripHolder::film120 ? 4 : 2); ++reading) {
            // Readings go positive, negative, then the same pair with the narrow filter: reading 3
            // is negative and narrow.
            const int negative = reading % 2;
            const int filter = reading < 2 ? caps::kGapFilterRows : caps::kNarrowGapFilterRows;
            std::unique_ptr<caps::Divider, DividerFree> d(caps::GetSleeveDivider(
                info, data, &a, negative, negative ? &caps::param.NegDividerParam : &caps::param.PosDividerParam, filter));
            if (!d)
                continue;
            std::fprintf(out, "    %s gaps (filter %d):", negative ? "negative" : "positive", filter);
            for (int e = 0; e < d->count; ++e)
                std::fprintf(out, " %d-%d", d->start[e], d->end[e]);
            std::fprintf(out, "\n");
            const auto lengths = kind == caps::search::StripHolder::film35 ? std::span<const caps::FilmLength* const>(lengths35)
                                                                          : std::span<const caps::FilmLength* const>(lengths120);
            for (const caps::FilmLength* l : lengths) {
                std::string spaces;
                // A candidate frame is the space from the end of one gap to the start of the next,
                // so n entries give n - 1 spaces. With gaps 0-10 and 190-200 the space is 10-190,
                // 180 rows long.
                for (int e = 0; e + 1 < d->count; ++e) {
                    const int length = d->start[e + 1] - d->end[e];
                    // Both limits are exclusive: a space exactly as long as either one is not
                    // listed for this format.
                    if (length <= l->film_min_length || length >= l->film_max_length)
                        continue;
                    // The strip supplies left and right, the two gaps supply top and bottom.
                    CapsRect r = a;
                    r.top = d->end[e];
                    r.bottom = d->start[e + 1];
                    const int film = caps::DetectFilm(data, info, r, d.get(), &caps::param, negative);
                    spaces += " " + std::to_string(r.top) + "-" + std::to_string(r.bottom) + (film == 0 ? "" : "(no film)");
                }
                if (!spaces.empty())
                    std::fprintf(out, "      format %d (%d < length < %d):%s\n", l->type, l->film_min_length,
                                 l->film_max_length, spaces.c_str());
            }
        }
    }
}

// %g drops trailing zeros, which keeps the case names short: 2.0 gives 2 and 0.25 stays 0.25.
std::string NumberText(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A negative gap stands for the holder's usual spacing. Returning it unchanged would put those
// cases below the 0.5 mm limit in Goals::Add and leave them out of that goal.
double GapMm(const FrameCase& c)
{
    if (c.options.layout.gapMm >= 0)
        return c.options.layout.gapMm;
    return c.options.holder == sim::HolderKind::medium120 ? 4 : 2;
}

// The position error covers matched frames alone, so the counts must be zero as well. The limit
// falls between whole pixels: 7 are 0.89 mm and pass, 8 are 1.02 mm and fail.
bool CaseScore::Exact() const
{
    return status == caps::kSearchDone && holder == expectedHolder && missed == 0 && acrossTwo == 0 && extra == 0 &&
           wrongReading == 0 && worstErrorMm <= 1.0;
}

// A failed search or a wrong holder is reported alone, since the later figures would follow from
// it. Otherwise the findings are joined, each ending in "; ", and the last separator is cut off.
std::string Cause(const FrameCase& c, const CaseScore& s)
{
    if (s.Exact())
        return "";
    if (s.status != caps::kSearchDone)
        return "search status " + std::to_string(s.status);
    if (s.holder != s.expectedHolder)
        return "read as holder " + std::to_string(s.holder);
    const int strips = c.options.holder == sim::HolderKind::medium120 ? 1 : 2;
    std::string cause;
    if (s.strips != strips)
        cause = std::to_string(s.strips) + " strip areas, not " + std::to_string(strips) + "; ";
    // An empty list counts as no gaps, which lets the narrow lists stay empty for 35 mm film. A -1
    // for a missing divider counts the same way.
    auto none = [](const std::vector<int>& gaps) { return std::all_of(gaps.begin(), gaps.end(), [](int g) { return g <= 0; }); };
    const bool noGaps = none(s.positiveGaps) && none(s.negativeGaps) && none(s.narrowPositiveGaps) &&
                        none(s.narrowNegativeGaps);
    // With one frame a strip there is no inner gap to find, so finding none explains nothing: two
    // strips of one frame give 2 > 2, which is false.
    if (noGaps && s.expected > s.strips) {
        // At 7.87 rows a millimetre, 0.75 mm is 5.9 rows and gets the remark about the filter on
        // 35 mm film, while 1 mm is 7.9 and does not.
        const double rows = GapMm(c) * kPreviewPixelsPerMm;
        const bool film120 = c.options.holder == sim::HolderKind::medium120;
        char text[96];
        if (GapMm(c) == 0)
            std::snprintf(text, sizeof text, film120 && s.found == 0 ? "frames touch: no gap, no estimate this long; "
                                                                     : "frames touch: no gap to find; ");
        else
            std::snprintf(text, sizeof text, "no gap found (%.1f rows%s); ", rows,
                          film120 ? "" : rows < 6 ? ", the filter keeps 6" : "");
        cause += text;
    }
    if (s.wrongReading > 0)
        cause += std::to_string(s.wrongReading) + " read as the other film or format; ";
    if (s.missed > 0)
        cause += std::to_string(s.missed) + " missed; ";
    if (s.acrossTwo > 0)
        cause += std::to_string(s.acrossTwo) + " across two frames; ";
    if (s.extra > 0)
        cause += std::to_string(s.extra) + " boxes on no frame; ";
    if (s.worstErrorMm > 1.0) {
        char text[48];
        std::snprintf(text, sizeof text, "frame %d off by %.1f mm; ", s.worstFrame + 1, s.worstErrorMm);
        cause += text;
    }
    if (cause.size() >= 2)
        cause.resize(cause.size() - 2);
    return cause;
}

// Rendering, scoring and writing the picture happen outside the lock, so parallel workers wait for
// one another just during the search steps. A null lock suits a caller that runs one case at a
// time.
CaseScore RunCase(const FrameCase& c, const std::string& png, SearchLock* searchLock)
{
    const sim::FilmScene scene(c.options);
    FilmPreview preview = RenderFilmPreview(scene);
    std::vector<CapsRect> truth;
    for (const sim::DotRect& f : scene.holder().frames)
        truth.push_back(PreviewRectOf(f));

    CaseScore s;
    s.expected = int(truth.size());
    const bool film120 = c.options.holder == sim::HolderKind::medium120;
    s.expectedHolder = film120 ? caps::kHolderStrip120 : caps::kHolderStrip35;

    // Starts value-initialised, because the picture at the end is drawn from it whatever status
    // the search returned.
    auto result = std::make_unique<caps::CAPS2_SEARCH_RESULT>();
    // Locking and unlocking are paired by hand: a return added between them would leave the other
    // workers waiting.
    if (searchLock)
        searchLock->lock();
    {
        // The search takes its record through a non-const pointer, so it gets a copy and the steps
        // after it read the untouched original.
        caps::CAPS2_IMAGE_INFO info = preview.info;
        s.status = caps::CAPS2_SearchOnPreview(&info, preview.data.data(), result.get(), caps::kReadBoth);
        // Asked separately and whatever the status, so that the score can show which holder was
        // recognised.
        s.holder = caps::DetectFilmGuide(preview.data.data(), &preview.info, &caps::param);
        // What the search saw on the way: the strips of the holder it recognised, and the gaps
        // of each reading.
        if (s.holder == caps::kHolderStrip35 || s.holder == caps::kHolderStrip120) {
            CapsRect areas[caps::kSleeveEntries];
            const auto holder = s.holder == caps::kHolderStrip35 ? caps::search::StripHolder::film35
                                                                 : caps::search::StripHolder::film120;
            s.strips = caps::search::FindStripAreas(preview.data.data(), &preview.info, holder, areas);
            for (int i = 0; i < s.strips; ++i) {
                std::unique_ptr<caps::Divider, DividerFree> pos(
                    caps::GetSleeveDivider(&preview.info, preview.data.data(), &areas[i], 0, &caps::param.PosDividerParam));
                std::unique_ptr<caps::Divider, DividerFree> neg(
                    caps::GetSleeveDivider(&preview.info, preview.data.data(), &areas[i], 1, &caps::param.NegDividerParam));
                s.positiveGaps.push_back(InnerGaps(pos.get()));
                s.negativeGaps.push_back(InnerGaps(neg.get()));
                // For 35 mm the narrow lists stay empty; for 120 they grow in step with the usual
                // ones, which lets the table pair them by index.
                if (holder != caps::search::StripHolder::film120)
                    continue;
                // Resetting frees the usual reading, so its gaps have to be counted before this.
                pos.reset(caps::GetSleeveDivider(&preview.info, preview.data.data(), &areas[i], 0,
                                                 &caps::param.PosDividerParam, caps::kNarrowGapFilterRows));
                neg.reset(caps::GetSleeveDivider(&preview.info, preview.data.data(), &areas[i], 1,
                                                 &caps::param.NegDividerParam, caps::kNarrowGapFilterRows));
                s.narrowPositiveGaps.push_back(InnerGaps(pos.get()));
                s.narrowNegativeGaps.push_back(InnerGaps(neg.get()));
            }
        }
    }
    if (searchLock)
        searchLock->unlock();

    // Without a finished search the count is not used: no boxes are scored and all true frames
    // come out as missed.
    s.found = s.status == caps::kSearchDone ? result->count : 0;
    std::vector<CapsRect> boxes;
    for (int i = 0; i < s.found; ++i) {
        const caps::CAPS2_FRAME_INFO& f = result->frame[i];
        // Scoring uses the frame rectangle, not the scan area that WriteFramesPng outlines, so a
        // drawn box need not match the error reported.
        boxes.push_back(CapsRect{f.frameX, f.frameY, f.frameX + f.frameWidth, f.frameY + f.frameHeight, 0, 0, 0, 0});
    }
    // Each box belongs to the frame it overlaps most; a frame keeps the box that overlaps it most.
    std::vector<int> owner(boxes.size(), -1), keptBox(truth.size(), -1);
    for (size_t b = 0; b < boxes.size(); ++b) {
        int64_t best = 0;
        int covered = 0;
        for (size_t t = 0; t < truth.size(); ++t) {
            const int64_t o = Overlap(boxes[b], truth[t]);
            // Starting from 0 with a strict comparison leaves a box that overlaps nothing without
            // an owner, and gives a tie to the earlier frame.
            if (o > best)
                best = o, owner[b] = int(t);
            // Counts frames of which the box covers at least a quarter, its own included: of a
            // frame of 40000 pixels, 10000 are enough. Hence more than one means the box lies
            // across two.
            if (o * 4 >= Area(truth[t]))
                ++covered;
        }
        if (covered > 1)
            ++s.acrossTwo;
        if (owner[b] < 0) {
            ++s.extra;
            continue;
        }
        // A reference, so the assignment below updates keptBox itself. A box overlapping by 9500
        // pixels replaces one with 9000; an equal one does not.
        int& kept = keptBox[size_t(owner[b])];
        if (kept < 0 || Overlap(boxes[size_t(kept)], truth[size_t(owner[b])]) < best)
            kept = int(b);
    }
    const int expectedFormat = ExpectedFormat(c.options);
    const int expectedMarker = c.options.stock == sim::FilmStock::negative ? caps::kNegativeFilm : caps::kPositiveFilm;
    for (size_t t = 0; t < truth.size(); ++t) {
        const int b = keptBox[t];
        if (b < 0) {
            ++s.missed;
            continue;
        }
        const CapsRect& box = boxes[size_t(b)];
        const CapsRect& frame = truth[t];
        // The error is that of the worst side, not a mean, so one displaced edge is enough to make
        // a frame inexact.
        const int off = std::max({std::abs(box.left - frame.left), std::abs(box.top - frame.top),
                                  std::abs(box.right - frame.right), std::abs(box.bottom - frame.bottom)});
        const double mm = off / kPreviewPixelsPerMm;
        if (mm > s.worstErrorMm)
            s.worstErrorMm = mm, s.worstFrame = int(t);
        // Boxes were added in the order of the result's frames, so a box's index is also its frame
        // record's; skipping a record when filling boxes would break this.
        const caps::CAPS2_FRAME_INFO& f = result->frame[b];
        // A frame wrong in both film and format still counts once.
        if (f.negPos != expectedMarker || f.filmType != expectedFormat)
            ++s.wrongReading;
    }
    // Boxes that lost their frame to a better one are extra: three on one frame add 2. Boxes
    // without an owner were counted above, and the owner test keeps them from being counted twice.
    for (size_t b = 0; b < boxes.size(); ++b)
        if (owner[b] >= 0 && keptBox[size_t(owner[b])] != int(b))
            ++s.extra;

    if (!png.empty()) {
        // Dark slides are brightened in the picture so that their frames show.
        const double gain = c.options.stock == sim::FilmStock::positive ? 4 : 1;
        // With the gain of 4 a sample of 8000 is drawn at 125 instead of 31. The gain affects the
        // picture alone; the search has already read the preview as rendered.
        WriteFramesPng(preview.data.data(), preview.info, *result, png, truth, gain);
    }
    return s;
}

} // namespace framecases
