// Built without fast-math: not-a-number figures decide the rules through the comparisons as
// written, and a zero band width or fitting denominator must give its IEEE result.
#include "framework/toneanalysis/DocumentRecognize.h"

#include <cmath>

#include "framework/toneanalysis/StadStorage.h"

namespace stad {

// One record per heap, overwritten by each recognition. The density records have their MeanLog
// replaced by the range level once SeekRangeOverHeap has run.
tagHEAP_LOG_INFO HeapInfoDensityM, HeapInfoEdgeMx, HeapInfoEdgeMy;
tagHEAP_LOG_INFO HeapInfoDensityR, HeapInfoDensityG, HeapInfoDensityB;
tagHEAP_LOG_INFO HeapInfoEdgeRx, HeapInfoEdgeRy, HeapInfoEdgeGx, HeapInfoEdgeGy, HeapInfoEdgeBx,
    HeapInfoEdgeBy;
// Figures per channel for the horizontal and vertical edges. Kx and Ky hold the mean over the
// channels, and Conclude reads them directly, so they must be set before it is called.
double KxM, KyM, KxR, KxG, KxB, KyR, KyG, KyB, Kx, Ky;

namespace {

double gClipped[256];   // clipped log value per bin

// The thresholds as the conclusion sees them, copied at each call.
double PT, TA, PA, PO, PP;

double Log10(double x) { return std::log(x) / std::log(10.0); }

void LoadThresholds()
{
    PT = IPPforSTAD.paraSTAD_PureText_ALL;
    TA = IPPforSTAD.paraSTAD_Text_ALL;
    PA = IPPforSTAD.paraSTAD_Photo_ALL;
    PO = IPPforSTAD.paraSTAD_Photo_ONE;
    PP = IPPforSTAD.paraSTAD_PurePhoto_ALL;
}

// The band ends in border order, the 50 % border being the median.
double* BorderTarget(tagHEAP_LOG_INFO* info, int border)
{
    // Borders and bands count differently: the median takes index 3, so from there on border k is
    // the end of band k - 1. Border 4, at 60 %, ends band 3.
    double* targets[7] = {&info->End000_009, &info->End010_019, &info->End020_039,
                          &info->Median,     &info->End040_059, &info->End060_079,
                          &info->End080_089};
    return targets[border];
}

// The pointers lead into one tagHEAP_LOG_INFO, so writing through a Band changes that record,
// which has to outlive it.
struct Band {
    double* start;
    double* end;
    double* width;
    double* level;
};

void Bands(tagHEAP_LOG_INFO* info, Band out[7])
{
    out[0] = {&info->Start000_009, &info->End000_009, &info->Width000_009, &info->Level000_009};
    out[1] = {&info->Start010_019, &info->End010_019, &info->Width010_019, &info->Level010_019};
    out[2] = {&info->Start020_039, &info->End020_039, &info->Width020_039, &info->Level020_039};
    out[3] = {&info->Start040_059, &info->End040_059, &info->Width040_059, &info->Level040_059};
    out[4] = {&info->Start060_079, &info->End060_079, &info->Width060_079, &info->Level060_079};
    out[5] = {&info->Start080_089, &info->End080_089, &info->Width080_089, &info->Level080_089};
    out[6] = {&info->Start090_100, &info->End090_100, &info->Width090_100, &info->Level090_100};
}

// Edge level for the range: the sample-weighted mean log of the two edge heaps, never above
// the density heap's own; W is then the width of the density bins reaching 10^level.
SInt32 DensityRangeWidth(const UInt32* density, tagHEAP_LOG_INFO* densityInfo,
                         const tagHEAP_LOG_INFO& edgeX, UInt32 samplesX,
                         const tagHEAP_LOG_INFO& edgeY, UInt32 samplesY)
{
    // Means of 2.0 over 100 samples and 3.0 over 300 give 2.75; a density mean of 2.5 would then
    // cap the level at 2.5.
    double level = (edgeX.MeanLog * double(samplesX) + edgeY.MeanLog * double(samplesY)) /
                   (double(samplesX) + double(samplesY));
    if (level > densityInfo->MeanLog)
        level = densityInfo->MeanLog;
    // This overwrites densityInfo->MeanLog with the level, so the comparison above has to come
    // first.
    SeekRangeOverHeap(density, level, densityInfo);
    return densityInfo->RangeLast - densityInfo->RangeFirst + 1;
}

double Figure(const tagHEAP_LOG_INFO& edge, SInt32 width)
{
    // Slope of the middle three bands, scaled by the range width: slope 0.08 and width 200 give 64
    // * 0.08 * 200 / 256 = 4.
    return 64.0 * EstimeteLine_K(&edge, 3) * double(width) / 256.0;
}

// The rules over n channels of horizontal and vertical figures.
UInt16 Conclude(const double* kx, const double* ky, int n)
{
    // The first matching rule wins, so the order is part of the result. A figure that is not a
    // number fails each "greater" test, including those for both photo types, and the document
    // ends as kDocIllustration.
    LoadThresholds();
    auto all = [&](auto pred) {
        for (int c = 0; c < n; ++c)
            if (!pred(kx[c]) || !pred(ky[c]))
                return false;
        return true;
    };
    if (all([](double f) { return f > PT; }))
        return kDocPureText;
    if (all([](double f) { return f > TA; }))
        return kDocText;
    bool allAbovePA = all([](double f) { return f > PA; });
    bool eachChannelOne = true, oneChannelBoth = false;
    for (int c = 0; c < n; ++c) {
        if (!(kx[c] > TA || ky[c] > TA))
            eachChannelOne = false;
        if (kx[c] > TA && ky[c] > TA)
            oneChannelBoth = true;
    }
    // Lets a strong direction make up for a weak one. With TA 5 and PA 2, a single channel with 7
    // and 4 has the sum 11 and counts as text, although 4 alone is below TA.
    if (Kx + Ky > 2 * TA && eachChannelOne && allAbovePA)
        return kDocText;
    // Matters for three channels only: with one, Kx and Ky are the channel's own figures, and the
    // TA rule above has already taken this case.
    if (Kx > TA && Ky > TA && oneChannelBoth && allAbovePA)
        return kDocText;
    if (all([](double f) { return PP > f; }))
        return kDocPurePhoto;
    // Noted per direction, because the next rule fails as soon as one direction lies below PA in
    // all channels.
    bool paAboveAllX = true, paAboveAllY = true;
    for (int c = 0; c < n; ++c) {
        if (!(PA > kx[c]))
            paAboveAllX = false;
        if (!(PA > ky[c]))
            paAboveAllY = false;
    }
    // The negated comparison lets a figure equal to PO pass, and also one that is not a number.
    if (!(paAboveAllX || paAboveAllY) && all([](double f) { return !(PO > f); }))
        return kDocIllustration;
    if (all([](double f) { return TA > f; }))
        return kDocPhoto;
    // Takes what is left, such as figures on both sides of TA that met no text rule.
    return kDocIllustration;
}

} // namespace

UInt8 CharacterizeHeapOnLog(const UInt32* heap, UInt32 samples, tagHEAP_LOG_INFO* info)
{
    // Works on the log10 of the bin counts and finds where their running sum crosses fixed shares
    // of the total. Returns 0 on success, 1 if fewer than two bins are filled and 129 if a border
    // was not found; the record is complete only after 0.
    double logSamples = Log10(double(samples));
    // With 1,000,000 samples and a LogClip of 4 the clip is 2: bins of up to 100 samples count as
    // nothing, and a bin of 10,000 counts as 2. Zero samples give minus infinity, which becomes 0
    // below.
    double clip = logSamples - double(IPPforSTAD.paraSTAD_LogClip);
    if (clip < 0)
        clip = 0;

    // An empty heap leaves first and last both at 255 and so takes the early return below.
    int first = 255;
    for (int i = 0; i < 256; ++i)
        if (heap[i] != 0) {
            first = i;
            break;
        }
    int last = 255;
    UInt32 nonEmpty = 0;
    double logSum = 0, mass = 0;
    for (int i = 0; i < first; ++i)
        gClipped[i] = 0;
    for (int i = first; i < 256; ++i) {
        double value = 0;
        if (heap[i] != 0) {
            value = Log10(double(heap[i]));
            // The mean uses the logs before clipping and the filled bins only: counts of 10 and
            // 1000 give a mean of 2.
            logSum += value;
            ++nonEmpty;
            last = i;
        }
        value -= clip;
        if (value < 0)
            value = 0;
        gClipped[i] = value;
        mass += value;
    }
    info->Start000_009 = first;
    info->End090_100 = last;
    info->NonEmptyBins = nonEmpty;
    info->MeanLog = logSum / double(nonEmpty);
    if (first == last)
        return 1;

    Band bands[7];
    Bands(info, bands);
    // Marks positions not found yet; after a return of 129 the missing ones still hold -1.
    for (int b = 1; b < 7; ++b)
        *bands[b].start = -1.0;
    for (int b = 0; b < 6; ++b)
        *bands[b].end = -1.0;
    info->Median = -1.0;

    static const double kFractions[7] = {0.1, 0.2, 0.4, 0.5, 0.6, 0.8, 0.9};
    double border[7];
    bool found[7] = {};
    for (int k = 0; k < 7; ++k)
        border[k] = kFractions[k] * mass;
    double before = 0;
    for (int i = first; i <= last; ++i) {
        double after = before + gClipped[i];
        for (int k = 0; k < 7; ++k) {
            // Only the first hit counts. Bins without mass after an exact hit would match the same
            // border again and shift it.
            if (found[k])
                continue;
            double position;
            // An exact hit lies at the right edge of the bin, any other is interpolated inside it:
            // border 5 with 3 before bin 10 and 4 in it gives 10.5. The divisor is above zero
            // there, since the sum has just passed the border.
            if (after == border[k])
                position = i + 1;
            else if (border[k] > before && after > border[k])
                position = i + (border[k] - before) / gClipped[i];
            else
                continue;
            found[k] = true;
            *BorderTarget(info, k) = position;
            // Mass still lacking for one half when the median's bin begins.
            if (k == 3)
                info->MedianRest = border[k] - before;
        }
        before = after;
    }
    for (bool f : found)
        if (!f)
            return 129;

    // Brings positions from the 0 to 256 scale to 0 to 255, so 128 becomes 127.5. The starts are
    // copied from the ends afterwards and must stay after this step.
    for (int b = 0; b < 6; ++b)
        *bands[b].end = *bands[b].end * 255.0 / 256.0;
    info->Median = info->Median * 255.0 / 256.0;
    for (int b = 1; b < 7; ++b)
        *bands[b].start = *bands[b - 1].end;
    // Band masses are the differences of the border values: 10, 10, 20, 20, 20, 10, 10 %.
    double edges[8] = {0, border[0], border[1], border[2], border[4], border[5], border[6], mass};
    // The level is the band's mean clipped log per unit of width, less the log of the sample
    // count: mass 20 over width 40 with 6 for the samples gives -5.5. If clipping removed all
    // mass, the borders coincide and the inner bands yield 0 / 0, not a number.
    for (int b = 0; b < 7; ++b) {
        *bands[b].width = *bands[b].end - *bands[b].start;
        *bands[b].level = (edges[b + 1] - edges[b]) / *bands[b].width - logSamples;
    }
    info->MedianRest -= logSamples;
    return 0;
}

void SeekRangeOverHeap(const UInt32* heap, double logLevel, tagHEAP_LOG_INFO* info)
{
    // Ten to the power of the level, cut to a whole count: 2.5 gives 316. The bounds below keep
    // the conversion to UInt32 within range.
    double threshold = std::exp(std::log(10.0) * logLevel);
    UInt32 t;
    if (!(threshold > 0))
        t = 0;      // also a level that is not a number
    else if (threshold >= 4294967295.0)
        t = 4294967295u;
    else
        t = UInt32(threshold);
    info->MeanLog = logLevel;
    info->RangeThreshold = t;
    info->RangeLast = -1;
    info->RangeFirst = -1;
    // The range runs from the first to the last bin that reaches t, and lower bins between them do
    // not split it. With t at 0 it covers all 256 bins.
    for (int i = 0; i < 256; ++i)
        if (heap[i] >= t) {
            info->RangeLast = i;
            if (info->RangeFirst < 0)
                info->RangeFirst = i;
        }
}

double EstimeteLine_K(const tagHEAP_LOG_INFO* info, int points)
{
    // Bands needs a record it can point into for writing, so the fit works on a copy and leaves
    // the caller's unchanged.
    tagHEAP_LOG_INFO copy = *info;
    Band bands[7];
    Bands(&copy, bands);
    // Three points use the bands from 20 to 80 %, five or more those from 10 to 90 %, and other
    // values those from 20 to 90 %.
    int from = points >= 5 ? 1 : 2;
    int to = points == 3 ? 4 : 5;
    double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int b = from; b <= to; ++b) {
        double x = (*bands[b].start + *bands[b].end) / 2.0;
        double y = *bands[b].level;
        n += 1;
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    // Least-squares slope of level over band center: centers 50, 100, 150 with levels -6, -4, -2
    // give 600 / 15000 = 0.04.
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

UInt16 ConclusionOfCriteria_MONO()
{
    double kx[1] = {KxM}, ky[1] = {KyM};
    return Conclude(kx, ky, 1);
}

UInt16 ConclusionOfCriteria_RGB()
{
    double kx[3] = {KxR, KxG, KxB}, ky[3] = {KyR, KyG, KyB};
    return Conclude(kx, ky, 3);
}

UInt8 AdaptiveGammaDocumentRecognize_MONO(const tagSTAD_IMAGE_INFO*, UInt16* docType)
{
    UInt8 d = CharacterizeHeapOnLog(HeapDensityM, SampleOfDensityMONO, &HeapInfoDensityM);
    UInt8 x = CharacterizeHeapOnLog(HeapEdgeMx, SampleOfEdgeMx, &HeapInfoEdgeMx);
    UInt8 y = CharacterizeHeapOnLog(HeapEdgeMy, SampleOfEdgeMy, &HeapInfoEdgeMy);
    // Any heap that could not be characterized makes the type undetermined. The return value stays
    // 0, and the previous figures are left as they were.
    if (d || x || y) {
        *docType = kDocUndetermined;
        return 0;
    }
    // Needs the MeanLog of all three records, hence its place after the three calls above.
    SInt32 w = DensityRangeWidth(HeapDensityM, &HeapInfoDensityM, HeapInfoEdgeMx, SampleOfEdgeMx,
                                 HeapInfoEdgeMy, SampleOfEdgeMy);
    KxM = Figure(HeapInfoEdgeMx, w);
    Kx = KxM;
    KyM = Figure(HeapInfoEdgeMy, w);
    Ky = KyM;
    *docType = ConclusionOfCriteria_MONO();
    return 0;
}

UInt8 AdaptiveGammaDocumentRecognize_RGB(const tagSTAD_IMAGE_INFO*, UInt16* docType)
{
    // Filled afresh on each call, because the heap pointers change with every allocation and the
    // sample counts are copied by value.
    struct Channel {
        const UInt32* density;
        tagHEAP_LOG_INFO* densityInfo;
        const UInt32* edgeX;
        UInt32 samplesX;
        tagHEAP_LOG_INFO* edgeXInfo;
        const UInt32* edgeY;
        UInt32 samplesY;
        tagHEAP_LOG_INFO* edgeYInfo;
        double* kx;
        double* ky;
    } channels[3] = {
        {HeapDensityR, &HeapInfoDensityR, HeapEdgeRx, SampleOfEdgeRx, &HeapInfoEdgeRx,
         HeapEdgeRy, SampleOfEdgeRy, &HeapInfoEdgeRy, &KxR, &KyR},
        {HeapDensityG, &HeapInfoDensityG, HeapEdgeGx, SampleOfEdgeGx, &HeapInfoEdgeGx,
         HeapEdgeGy, SampleOfEdgeGy, &HeapInfoEdgeGy, &KxG, &KyG},
        {HeapDensityB, &HeapInfoDensityB, HeapEdgeBx, SampleOfEdgeBx, &HeapInfoEdgeBx,
         HeapEdgeBy, SampleOfEdgeBy, &HeapInfoEdgeBy, &KxB, &KyB}};
    bool failed = false;
    SInt32 width[3] = {};
    for (int c = 0; c < 3; ++c) {
        Channel& ch = channels[c];
        UInt8 d = CharacterizeHeapOnLog(ch.density, SampleOfDensityRGB, ch.densityInfo);
        UInt8 x = CharacterizeHeapOnLog(ch.edgeX, ch.samplesX, ch.edgeXInfo);
        UInt8 y = CharacterizeHeapOnLog(ch.edgeY, ch.samplesY, ch.edgeYInfo);
        // One bad channel spoils the whole result, yet the loop goes on, so the records of the
        // remaining channels are still filled.
        if (d || x || y) {
            failed = true;
            continue;
        }
        width[c] = DensityRangeWidth(ch.density, ch.densityInfo, *ch.edgeXInfo, ch.samplesX,
                                     *ch.edgeYInfo, ch.samplesY);
    }
    if (failed) {
        *docType = kDocUndetermined;
        return 0;
    }
    // The figures wait until all channels have passed, so a failed run does not leave a mix of new
    // and old values.
    for (int c = 0; c < 3; ++c) {
        *channels[c].kx = Figure(*channels[c].edgeXInfo, width[c]);
        *channels[c].ky = Figure(*channels[c].edgeYInfo, width[c]);
    }
    // Must be set before the conclusion, whose mean rules read them: figures 6, 3 and 3 give a
    // mean of 4.
    Kx = (KxR + KxG + KxB) / 3.0;
    Ky = (KyR + KyG + KyB) / 3.0;
    *docType = ConclusionOfCriteria_RGB();
    return 0;
}

} // namespace stad
