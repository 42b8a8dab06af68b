// Holder recognition on the reduced preview, the negative/positive score and the transposition.
#include "framework/detection/HolderRecognition.h"

#include "framework/detection/RegionStats.h"
#include "framework/detection/StWorkBlock.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace caps {

namespace {

// One Pixel48 per 16 x 16 block: the block's pixel with the greatest red (the first one in
// raster order on ties; (0, 0, 0) when every red is 0).
void ReducePreview(const unsigned char* data, const CAPS2_IMAGE_INFO* info, Pixel48* reduced, int columns, int rows)
{
    // Only whole blocks are visited, so reads stay inside the preview.
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            Pixel48 kept{0, 0, 0};
            for (int y = by * kReducedBlock; y < (by + 1) * kReducedBlock; ++y) {
                const unsigned char* row = data + size_t(y) * info->rowBytes;
                for (int x = bx * kReducedBlock; x < (bx + 1) * kReducedBlock; ++x) {
                    Pixel48 p;
                    // Copied bytewise because the row pointer need not be aligned for a Pixel48.
                    std::memcpy(&p, row + size_t(x) * 6, sizeof p);
                    if (p.red > kept.red)
                        kept = p;
                }
            }
            reduced[size_t(by) * columns + bx] = kept;
        }
}

// Mean green of the blocks the mask measures (value 0); infinite when it measures none, so a
// template without covered blocks never matches.
double TemplateScore(const Pixel48* reduced, const uint8_t* mask, size_t pixels)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < pixels; ++i)
        if (mask[i] == 0) {
            sum += reduced[i].green;
            ++count;
        }
    return count ? sum / double(count) : std::numeric_limits<double>::infinity();
}

// Mean of a channel over rows y0..y1 and columns x0..x1 (inclusive) of the reduced preview,
// cut to it, of the blocks `take` accepts; false when none is there.
template <class Take, class Channel>
bool ReducedMean(const Pixel48* reduced, int columns, int rows, int x0, int y0, int x1, int y1, Take take,
                 Channel channel, double& mean)
{
    double sum = 0;
    int count = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, rows - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, columns - 1); ++x) {
            const size_t i = size_t(y) * columns + x;
            if (!take(i))
                continue;
            sum += channel(reduced[i]);
            ++count;
        }
    mean = count ? sum / count : 0;
    return count > 0;
}

// Model 2760 tells its two large guides apart by where light passes the first one's window.
int LargeGuideOf2760(const Pixel48* reduced, const uint8_t* largeMask, int columns, int rows)
{
    // Decoded masks hold 0 or 255, so this picks the blocks that TemplateScore leaves out.
    auto open = [&](size_t i) { return largeMask[i] > 250; };
    auto green = [](const Pixel48& p) { return double(p.green); };
    double a = 0, b = 0;
    const bool haveA = ReducedMean(reduced, columns, rows, 30, 10, 100, 100, open, green, a);
    const bool haveB = ReducedMean(reduced, columns, rows, 50, 131, 80, 174, open, green, b);
    // The second area must be strictly brighter to give 3. A tie, or an area with no open block on
    // a small preview, gives 4.
    return haveA && haveB && b > a ? 3 : 4;
}

// Model 7340 has two holders only: light in fixed rows of the strip guide's left margin tells
// them apart. Blocks beyond a small preview count as dark.
int HolderOf7340(const Pixel48* reduced, int columns, int rows)
{
    static constexpr int kRows[] = {24, 25, 66, 67, 68, 103, 104, 105, 145, 146};
    double sum = 0;
    for (int y : kRows)
        for (int x = 3; x <= 23; ++x)
            if (y < rows && x < columns)
                sum += reduced[size_t(y) * columns + x].red;
    // Ten rows of 21 columns make 210 blocks. The divisor stays fixed, so blocks beyond the
    // preview pull the mean down.
    return sum / 210.0 > 2500.0 ? kGuideSleeve135 : kGuideMount135;
}

} // namespace

unsigned char* RotateImage(const unsigned char* data, CAPS2_IMAGE_INFO* info)
{
    const int width = info->width, height = info->height;
    const int newRowBytes = height * 6;
    // rowBytes is a 16-bit field: a height of 10922 gives 65532 and fits, 10923 gives 65538 and
    // does not. The caller reports this null as kSearchNoMemory too.
    if (newRowBytes > std::numeric_limits<uint16_t>::max())
        return nullptr;
    StWorkBlock<unsigned char> turned(uint64_t(width) * uint64_t(newRowBytes));
    if (!turned)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + size_t(y) * info->rowBytes;
        // Pixel (x, y) goes to row x, column y. Source padding is skipped and the turned rows have
        // none.
        for (int x = 0; x < width; ++x)
            std::memcpy(turned.get() + size_t(x) * newRowBytes + size_t(y) * 6, row + size_t(x) * 6, 6);
    }
    // Changed only once the copy is complete, so a failed call leaves info describing the original
    // image.
    info->width = uint16_t(height);
    info->height = uint16_t(width);
    info->rowBytes = uint16_t(newRowBytes);
    // Ownership passes to the caller, which frees the buffer with kDisposePtr.
    return turned.release();
}

void DecodeFilmGuideMap(const uint8_t* runs, uint8_t* mask, int pixels)
{
    // The bytes are run lengths that alternate between 0 and 255, starting with 0: runs 3, 2, 4
    // give three zeros, two 255s and four zeros. The runs go on across row ends, so a map fits
    // only the reduced width it was made for. A length of 0 still covers one block.
    int run = 0;
    int remaining = runs[0];
    for (int i = 0; i < pixels; ++i) {
        if (run >= kFilmGuideMapBytes) {
            // Blocks past the last run are left unmeasured, because TemplateScore takes only
            // zeros.
            mask[i] = 255;
            continue;
        }
        mask[i] = run % 2 == 0 ? 0 : 255;
        // run advances only when the current length is used up, and is checked against the table
        // before the next byte is read.
        if (--remaining < 1 && ++run < kFilmGuideMapBytes)
            remaining = runs[run];
    }
}

int DetectFilmGuide(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsParameter* p)
{
    // Bit 0 skips recognition altogether, before any memory is taken.
    if (p->Debug_flag & 1)
        return kHolderDebug;
    // Division drops the remainder: with blocks of 16, a width of 1000 gives 62 columns and the
    // last 8 pixels are ignored.
    const int columns = info->width / kReducedBlock, rows = info->height / kReducedBlock;
    const size_t pixels = size_t(columns) * size_t(rows);
    StWorkBlock<Pixel48> reduced(pixels);
    if (!reduced)
        return kHolderNoMemory;
    ReducePreview(data, info, reduced.get(), columns, rows);

    const int templates = std::clamp(p->FilmGuideNumber, 0, kFilmGuideMaps);
    // The masks outlive the loop because LargeGuideOf2760 needs the large guide's mask afterwards.
    StWorkBlock<uint8_t> masks[kFilmGuideMaps];
    int best = -1;
    double bestScore = 0;
    for (int k = 0; k < templates; ++k) {
        masks[k] = StWorkBlock<uint8_t>(pixels);
        if (!masks[k])
            return kHolderNoMemory;
        DecodeFilmGuideMap(p->FilmGuideMap[k], masks[k].get(), int(pixels));
        const double score = TemplateScore(reduced.get(), masks[k].get(), pixels);
        // The darkest covered area wins, as a holder's body blocks the light under its own mask.
        // On a tie the lower template index stays.
        if (best < 0 || score < bestScore) {
            best = k;
            bestScore = score;
        }
    }
    // Even the best match is refused when its covered blocks are too bright. The negated form also
    // turns away an infinite score.
    if (best >= 0 && !(bestScore <= kNoHolderGreen))
        best = -1;

    int large2760 = 0;
    if (p->Scanner == kModel2760 && best == kGuideLarge)
        large2760 = LargeGuideOf2760(reduced.get(), masks[kGuideLarge].get(), columns, rows);
    if (p->Scanner == kModel7340) {
        // Replaces the template result entirely, including a result of no holder, so this model
        // never reaches kHolderNone.
        best = HolderOf7340(reduced.get(), columns, rows);
        large2760 = 0;
    }

    // Only 4 changes the outcome; 3 falls through to the switch, where kGuideLarge gives the first
    // large guide.
    if (large2760 == 4)
        return kHolderLargeGuide2;
    switch (best) {
    case kGuideSleeve135:
        return kHolderStrip35;
    case kGuideMount135:
        return kHolderMount35;
    case kGuideSleeve120:
        return kHolderStrip120;
    case kGuideLarge:
        return kHolderLargeGuide;
    default:
        return kHolderNone;
    }
}

int NegPosScore(const PixelStat& mean, const PixelStat& minimum, const PixelStat& maximum)
{
    // Four tests add up to two points each, so the score runs from 0 to 8. Means of 12000, 5000
    // and 3000 with luminance 6000 earn 2 for the typical range and 2 for the ratio of 2.0. A
    // minimum red of 150 and maxima of 30000, 20000 and 15000 bring it to 8.
    int score = 0;
    if (mean.red <= 27999 && mean.green <= 12499 && mean.blue <= 7499) {
        const bool typical = mean.red >= 7000 && mean.red <= 19999 && mean.green >= 2800 && mean.green <= 7999 &&
                             mean.blue >= 1800 && mean.blue <= 5199;
        score += typical ? 2 : 1;
    }
    // The orange mask: red well above the luminance.
    if (mean.luminance > 0) {
        const float ratio = float(mean.red) / float(mean.luminance);
        if (ratio > 1.55f && ratio < 2.4f)
            score += ratio > 1.85f && ratio < 2.15f ? 2 : 1;
    }
    // Film base lets some red through everywhere, so a negative's darkest red stays above zero.
    if (minimum.red > 100)
        score += 2;
    else if (minimum.red >= 26)
        score += 1;
    if (maximum.green < 50000 && maximum.blue < 50000)
        score += maximum.red <= 37999 && maximum.green <= 25999 && maximum.blue <= 18999 ? 2 : 1;
    return score;
}

void DetectNegPosType(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition* frames)
{
    const CapsRect& r = frames->rect[0];
    // The minimum leaves out a five-pixel rim, so a dark border there cannot pull it down; maximum
    // and mean take the whole rectangle.
    const PixelStat minimum = CalcMinRGB(data, info, r.left + 5, r.top + 5, r.right - 5, r.bottom - 5);
    const PixelStat maximum = CalcMaxRGB(data, info, r.left, r.top, r.right, r.bottom);
    const PixelStat mean = CalcMeanRGB(data, info, r.left, r.top, r.right, r.bottom);

    const bool tooBright = mean.red > 59000 && mean.green > 57000 && mean.blue > 57000;
    const bool tooDark = mean.red <= 999 && mean.green <= 999 && mean.blue <= 999;
    const bool tooFlat = maximum.red - minimum.red <= 299 && maximum.green - minimum.green <= 299 &&
                         maximum.blue - minimum.blue <= 299;
    // Such a frame gives no usable evidence, so negPos keeps the value the caller put there.
    if (tooBright || tooDark || tooFlat)
        return;
    // Two tests give at most 4 points, so at least three of the four must speak for a negative.
    frames->negPos[0] = NegPosScore(mean, minimum, maximum) >= 5 ? kNegativeFilm : kPositiveFilm;
}

} // namespace caps
