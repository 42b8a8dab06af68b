// The frames of film strips in a sleeve holder (35 mm or 120): the strips found in the holder's
// strip areas, each read as positive and as negative film, the better reading filled in at the
// format's pitch, the readings merged and every frame refined.
#include "framework/detection/FilmPositions.h"
#include "framework/detection/FrameSearch.h"
#include "framework/detection/FrameSearchSteps.h"
#include "framework/detection/HolderRecognition.h"
#include "framework/detection/ProfileScan.h"
#include "framework/detection/SleeveDivider.h"
#include "framework/detection/Snakes.h"
#include "framework/detection/StWorkBlock.h"
#include "framework/detection/StripAreas.h"

#include <algorithm>

namespace caps::search {

namespace {

constexpr int kAttemptsPerTemplate = 4;

// The film formats a reading tries, in order, while it has no frame.
struct Formats {
    const FilmLength* lengths[6];
    int count;
};

Formats FormatsOf(StripHolder holder)
{
    if (holder == StripHolder::film35)
        return {{&param.Sleeve35Full, &param.Sleeve35Half}, 2};
    return {{&param.Blowne120, &param.Blowne90, &param.Blowne80, &param.Blowne70, &param.Blowne60, &param.Blowne45}, 6};
}

// The format whose pitch fills in the frames of a reading, by its first frame's format code.
const FilmLength* InterpolationLength(StripHolder holder, int format)
{
    if (holder == StripHolder::film35) {
        if (format == kFormat35Full)
            return &param.Sleeve35Full;
        return format == kFormat35Half ? &param.Sleeve35Half : nullptr;
    }
    switch (format) {
    case kFormatBlowne45:
        return &param.Blowne45;
    case kFormatBlowne60:
        return &param.Blowne60;
    case kFormatBlowne70:
        return &param.Blowne70;
    case kFormatBlowne80:
        return &param.Blowne80;
    case kFormatBlowne90:
        return &param.Blowne90;
    case kFormatBlowne120:
        return &param.Blowne120;
    default:
        return nullptr;
    }
}

// One reading of one strip: its gaps (found with a majority filter of filterRows) and the
// frames between them.
int ReadStrip(const unsigned char* image, const CAPS2_IMAGE_INFO* info, const CapsRect& area, StripHolder holder,
              int negative, OwnedDivider& divider, FilmPosition& candidate, int filterRows = kGapFilterRows)
{
    const DividerParameter& gaps = negative ? param.NegDividerParam : param.PosDividerParam;
    divider.reset(GetSleeveDivider(info, image, &area, negative, &gaps, filterRows));
    if (!divider)
        return kSearchNoMemory;
    const Formats formats = FormatsOf(holder);
    for (int f = 0; f < formats.count && candidate.count == 0; ++f)
        candidate = GetFilmPositionSleeveEx(image, info, divider.get(), area, *formats.lengths[f], negative, &param);
    return kSearchDone;
}

// Both readings of strip i, the chosen one filled in, and the negative one dropped when the
// negative/positive test says the film is positive.
int ReadStripBothWays(const unsigned char* image, const CAPS2_IMAGE_INFO* info, const CapsRect& area, int i,
                      StripHolder holder, int mode, FilmPosition& positive, FilmPosition& negative)
{
    OwnedDivider positiveGaps, negativeGaps;
    if ((mode & kReadPositive) && ReadStrip(image, info, area, holder, 0, positiveGaps, positive) != kSearchDone)
        return kSearchNoMemory;
    if ((mode & kReadNegative) && ReadStrip(image, info, area, holder, 1, negativeGaps, negative) != kSearchDone)
        return kSearchNoMemory;
    if (holder == StripHolder::film120) {
        // The usual filter loses gaps under about 0.8 mm (a 120 strip cut close): the frames on
        // either side merge into one frame of a longer format, or into none, and the 120
        // estimate holds a single frame only. A 120 strip is read again with the narrow filter
        // too, and that reading is taken where it finds more frames. (A 35 mm strip keeps the
        // one reading: its estimate is filled in at the format's pitch.)
        for (int reading = 0; reading < 2; ++reading) {
            if (!(mode & (reading ? kReadNegative : kReadPositive)))
                continue;
            OwnedDivider narrowGaps;
            FilmPosition narrow{};
            if (ReadStrip(image, info, area, holder, reading, narrowGaps, narrow, kNarrowGapFilterRows) != kSearchDone)
                return kSearchNoMemory;
            FilmPosition& usual = reading ? negative : positive;
            if (narrow.count > usual.count) {
                usual = narrow;
                (reading ? negativeGaps : positiveGaps) = std::move(narrowGaps);
            }
        }
    }
    if (positive.count == 0 && negative.count == 0) {
        if (holder == StripHolder::film35)
            GetFilmPositionEstimate(image, info, &positive, &negative, &area, &param, mode);
        else
            GetFilmPositionEstimateBlowne(image, info, &positive, &negative, &area, &param, mode);
    }
    if (positive.count > 0 || negative.count > 0) {
        int reading = -1;
        if (mode == kReadPositive)
            reading = 0;
        else if (mode == kReadNegative)
            reading = 1;
        else if (mode == kReadBoth)
            reading = negative.count < positive.count ? 2 : 3;
        if (reading >= 0) {
            FilmPosition& chosen = reading % 2 == 0 ? positive : negative;
            Divider* gaps = reading % 2 == 0 ? positiveGaps.get() : negativeGaps.get();
            const FilmLength* pitch = chosen.count > 0 ? InterpolationLength(holder, chosen.format[0]) : nullptr;
            if (pitch && gaps)
                GetFilmPositionInterpolate(image, info, &chosen, gaps, &area, &param, reading, *pitch, i);
        }
    }
    const bool compare = holder == StripHolder::film35 ? positive.count == negative.count && positive.count > 0
                                                       : positive.count == 1 && negative.count == 1;
    if (mode == kReadBoth && compare) {
        DetectNegPosType(image, info, &positive);
        if (positive.negPos[0] == kPositiveFilm)
            negative.count = 0;
    }
    return kSearchDone;
}

} // namespace

void HoldToPreview(CapsRect& r, const CAPS2_IMAGE_INFO* info)
{
    const int32_t lastColumn = std::max(int32_t(info->width) - 1, 0), lastRow = std::max(int32_t(info->height) - 1, 0);
    r.left = std::clamp(r.left, 0, lastColumn);
    r.right = std::clamp(r.right, 0, lastColumn);
    r.top = std::clamp(r.top, 0, lastRow);
    r.bottom = std::clamp(r.bottom, 0, lastRow);
}

int FindStripAreas(const unsigned char* image, const CAPS2_IMAGE_INFO* info, StripHolder holder, CapsRect* areas)
{
    const bool film35 = holder == StripHolder::film35;
    const CapsRect* templates = film35 ? param.Sleeve : param.Blowne;
    const int templateCount = std::clamp(film35 ? param.SleeveNumber : param.BlowneNumber, 0, kSleeveEntries);

    if (film35 && (param.Scanner == kModel47 || param.Scanner == kModel930)) {
        // The contact-sensor models find the first strip only; the others lie where the file
        // puts them.
        if (templateCount == 0)
            return 0;
        areas[0] = DetectSleeveFilmGuideCIS(image, info, &templates[0], &param);
        if (DetectSleeveFilmGuide(image, info, &areas[0], &param) == 0)
            return 0;
        for (int t = 1; t < templateCount; ++t)
            areas[t] = templates[t];
        return templateCount;
    }

    int found = 0;
    for (int t = 0; t < templateCount && found < kSleeveEntries; ++t) {
        CapsRect a = templates[t];
        for (int attempt = 0; attempt < kAttemptsPerTemplate && found < kSleeveEntries; ++attempt) {
            const int answer = DetectSleeveFilmGuide(image, info, &a, &param);
            if (answer == 0)
                break;
            if (answer == kStripFound) {
                areas[found++] = a;
                break;
            }
            if (answer == kStripEndedHigh) {
                // Nothing here yet, but film may lie further down. On 120 the area starts again
                // below the strip counted last (below this area's end when none is).
                const int32_t top = !film35 && found > 0 ? areas[found - 1].bottom : a.bottom;
                a = templates[t];
                a.top = top;
                continue;
            }
            areas[found++] = a;
            const int32_t top = a.bottom;
            a = templates[t];
            a.top = top;
        }
    }
    return found;
}

int SearchStrips(const unsigned char* image, const CAPS2_IMAGE_INFO* info, StripHolder holder, int mode,
                 OwnedList& final)
{
    CapsRect areas[kSleeveEntries];
    const int strips = FindStripAreas(image, info, holder, areas);

    const int candidates = holder == StripHolder::film35 ? kSleeveEntries : strips;
    StWorkBlock<FilmPosition> positives(uint64_t(std::max(candidates, 1)));
    StWorkBlock<FilmPosition> negatives(uint64_t(std::max(candidates, 1)));
    if (!positives || !negatives)
        return kSearchNoMemory;
    for (int i = 0; i < strips; ++i)
        if (ReadStripBothWays(image, info, areas[i], i, holder, mode, positives[i], negatives[i]) != kSearchDone)
            return kSearchNoMemory;

    final.reset(GetFilmPositionFinal(positives.get(), negatives.get(), strips, mode));
    if (!final)
        return kSearchNoMemory;

    const bool film35 = holder == StripHolder::film35;
    const SnakesParameter& positiveEdges = film35 ? param.PosiSleeveSnakes : param.BlownePosSleeveSnakes;
    const SnakesParameter& negativeEdges = film35 ? param.NegaSleeveSnakes : param.BlowneNegSleeveSnakes;
    const PanoramaParameter* panorama = film35 ? &param.NegaSleeveSnakesPano : nullptr;
    for (int f = 0; f < std::clamp(final->count, 0, kMaxFrames); ++f) {
        CapsRect& r = final->rect[f];
        r.left = ClampToInt32(int64_t(r.left) - param.SleeveFilmguideXadjust);
        r.right = ClampToInt32(int64_t(r.right) + param.SleeveFilmguideXadjust);
        // Widened at the preview's border, a side would leave it (and a negative left, stored in
        // 16 bits, would later be clipped away with its frame).
        HoldToPreview(r, info);
        const CapsRect& strip = areas[std::clamp(final->strip[f], 0, std::max(strips - 1, 0))];
        if (final->negPos[f] == kPositiveFilm)
            SnakesPos(image, info, &r, strip, &positiveEdges);
        else if (final->negPos[f] == kNegativeFilm)
            SnakesNeg(image, info, &r, strip, &negativeEdges, panorama);
    }
    return kSearchDone;
}

} // namespace caps::search
