// The tone-curve engine and its formula steps.
#include "framework/image/ToneCurve.h"

#include <algorithm>
#include <cmath>

namespace {

// Towards zero; negative values and not-a-number give 0.
UInt32 Truncate(double v)
{
    // Written as a negation because not-a-number fails every comparison: v <= 0 would let it
    // through to the cast, which is undefined for it.
    if (!(v > 0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFF;
    return UInt32(v);
}

// An index into a curve of n entries.
UInt32 Index(double v, UInt32 n) { return std::min(Truncate(v), n - 1); }

struct Work {
    double curve[3][kMaxToneLevels];
    UInt32 gammaTable[kMaxToneLevels];
};
// The gamma table is refilled by each gamma above 1 that has usable points, so nothing in it may
// be relied on after the next MakeGammaCurve call.
Work sWork;

double Power(double x, UInt32 levels, double exponent)
{
    // Scaling by the last index rather than the level count keeps both 0 and the top value fixed.
    // With 256 levels and exponent 0.5, 64 becomes about 127.75 and 255 stays 255.
    const double top = double(levels) - 1;
    return top * std::pow(x / top, exponent);
}

void PowerCurve(double* curve, UInt32 levels, double exponent)
{
    for (UInt32 i = 0; i < levels; ++i)
        curve[i] = Power(curve[i], levels, exponent);
}

// Brightness and contrast of one curve, in the order the contrast asks for.
void BrightnessContrast(double* curve, UInt8 brightness, UInt8 contrast, UInt32 levels)
{
    const bool b = brightness != 128, c = contrast != 128;
    if (c && !b) {
        MakeContrastCurve(curve, contrast, levels);
    } else if (b && !c) {
        MakeBrightnessCurve(curve, brightness, levels);
    } else if (b && c) {
        // The two formulas do not commute: lowered contrast must run before brightness and raised
        // contrast after it, or the table changes.
        if (contrast < 128) {
            MakeContrastCurve(curve, contrast, levels);
            MakeBrightnessCurve(curve, brightness, levels);
        } else {
            MakeBrightnessCurve(curve, brightness, levels);
            MakeContrastCurve(curve, contrast, levels);
        }
    }
}

bool IsNeutralBlackMidWhite(UInt32 black, UInt32 middle, UInt32 white, UInt32 levels)
{
    return black == 0 && white == levels - 1 && middle == (white + black + 1) / 2;
}

} // namespace

void MakeGammaCurve(double* curve, float gamma, UInt32 levels, const KunekuneData& points)
{
    const double g = gamma;
    // A gamma of 0 or less has no curve; the values stay.
    if (!(g > 0) || g == 1 || levels < 2)
        return;
    if (g <= 1) {
        PowerCurve(curve, levels, 1 / g);
        return;
    }
    // Above 1 the dark end follows a spline through the control points, joined to the power
    // curve at the last but one point. The points are on the 65,536 scale; a table of fewer
    // levels takes them scaled to its own.
    const UInt32 count = points.count;
    // A joint of 0 sends every value to the power curve, so the table is not read unless it was
    // filled in this call.
    double joint = 0;
    if (count >= 2 && count <= kMaxKunekunePoints) {
        TonePoint p[kMaxKunekunePoints];
        for (UInt32 i = 0; i < count; ++i) {
            p[i].x = points.x[i];
            // The exponent is 1 at gamma 2.2222, where the points keep their own heights; a higher
            // gamma lifts them and a lower one sinks them.
            p[i].y = Truncate(65536 * std::pow(points.y[i] / 65536.0, 2.2222 / g));
        }
        // The joint point is moved onto the power curve at its own x, so the two pieces meet
        // without a jump. For x 16384 and gamma 2 its y becomes 32768.
        p[count - 2].y = Truncate(65536 * std::pow(points.x[count - 2] / 65536.0, 1 / g));
        if (levels != kMaxToneLevels)
            for (UInt32 i = 0; i < count; ++i) {
                // Scaling down can merge points: at 256 levels, x of 100 and 200 both become 0.
                // The table call then reports x as not rising, and the power curve is used
                // throughout.
                p[i].x = UInt32(uint64_t(p[i].x) * levels / kMaxToneLevels);
                p[i].y = UInt32(uint64_t(p[i].y) * levels / kMaxToneLevels);
            }
        // Points the table cannot be made from leave the power curve everywhere.
        if (Calc_Tone_Table_Gamma(levels, UInt8(count), p, levels, sWork.gammaTable) == kToneTableNoError)
            joint = p[count - 2].x;
    }
    for (UInt32 i = 0; i < levels; ++i) {
        const double x = curve[i];
        curve[i] = x >= joint ? Power(x, levels, 1 / g) : double(sWork.gammaTable[Index(x, levels)]);
    }
}

void AdjustGBToneCurve(double* curve, UInt32 own, UInt32 mean, UInt32 levels)
{
    const double top = double(levels) - 1;
    if (own != 0) {
        for (UInt32 i = 0; i < levels; ++i)
            curve[i] = std::min(curve[i] * mean / own, top);
    } else if (mean != 0) {
        // With no grey value to divide by, everything above entry 0 goes to the top. If the mean
        // is 0 too, the curve is left alone.
        curve[0] = mean;
        for (UInt32 i = 1; i < levels; ++i)
            curve[i] = top;
    }
}

void MakeBlackMidWhiteCurve(double* curve, UInt32 black, UInt32 middle, UInt32 white, UInt32 levels,
                            const KunekuneData& points)
{
    const double top = double(levels) - 1;
    const double B = black, W = white;
    // White at or below black leaves no range between them: a step at black.
    if (W <= B) {
        for (UInt32 i = 0; i < levels; ++i)
            curve[i] = curve[i] <= B ? 0 : top;
        return;
    }
    for (UInt32 i = 0; i < levels; ++i) {
        const double x = curve[i];
        curve[i] = x <= B ? 0 : x >= W ? top : (x - B) * top / (W - B);
    }
    // The gamma that puts the middle point on half the range; a middle at or outside the
    // ends has none.
    // (M - B) N / (W - B) in integers, so that a middle on the half point gives exactly 0.5.
    const double m = double((int64_t(middle) - int64_t(black)) * int64_t(levels) / (int64_t(white) - int64_t(black))) / levels;
    // MakeGammaCurve raises to 1 / gamma, so this gamma solves m^(1 / gamma) = 0.5. With 256
    // levels, black 0, middle 64 and white 255, m is 0.25 and gamma 2; a middle below half range
    // thus brightens and also takes the spline.
    if (m > 0 && m < 1)
        MakeGammaCurve(curve, float(std::log(m) / std::log(0.5)), levels, points);
}

void MakeBlackWhiteCurve(double* curve, UInt32 a, UInt32 b, UInt32 c, UInt32 d, UInt32 levels)
{
    if (levels < 2)
        return;
    const int64_t n1 = int64_t(levels) - 1;
    const int64_t A = a, Bv = b, C = c, D = d;
    // p and q are a and b carried from the full scale into the range c..d. With 256 levels, a 0, b
    // 255, c 50 and d 200 they are 50 and 200, and entry 125 gets 127.5.
    const int64_t p = (D * A + n1 * C - C * A) / n1;
    const int64_t q = (D * Bv + n1 * C - C * Bv) / n1;
    const int64_t span = (D - C) * (Bv - A);
    for (int64_t i = 0; i < int64_t(levels); ++i) {
        if (i <= p)
            curve[i] = 0;
        else if (i > q || span == 0)
            curve[i] = double(n1);
        else
            curve[i] = double(n1) * double(n1 * (i - C) - A * (D - C)) / double(span);
    }
}

void MakeContrastCurve(double* curve, UInt8 contrast, UInt32 levels)
{
    const double N = levels, k = contrast, top = N - 1;
    if (contrast < 128) {
        // A line of slope k / 128 turning about N / 2, which stays put. At contrast 64 and 256
        // levels, 0 rises to 64 and 255 falls to 191.5.
        for (UInt32 i = 0; i < levels; ++i)
            curve[i] = (2 * k * curve[i] + 128 * N - k * N) / 256;
        return;
    }
    const double half = levels / 2;
    // Maps N / 2 to itself and is the identity at k = 128. Both callers below pass less than N /
    // 2, which keeps the divisor above zero. At contrast 192 and 256 levels, 64 becomes 12.8 and
    // its mirror 191 becomes 242.2.
    auto steep = [&](double x) { return N * x * (256 - k) * (256 - k) / (k * k * N - 1024 * x * (k - 128)); };
    for (UInt32 i = 0; i < levels; ++i) {
        const double x = curve[i];
        curve[i] = x < half ? steep(x) : top - steep(top - x);
    }
}

void MakeBrightnessCurve(double* curve, UInt8 brightness, UInt32 levels)
{
    const double N = levels, top = N - 1, half = levels / 2;
    // At N / 2 this gives b * N / 256, the same as the straight piece used above it, so the halves
    // join. For b 64 and 256 levels both give 64 at 128, and 255 ends at 191.
    auto bend = [&](double x, double b) { return b * b * N * x / (16384 * N + 256 * x * (b - 128)); };
    if (brightness < 128) {
        const double b = brightness;
        for (UInt32 i = 0; i < levels; ++i) {
            const double x = curve[i];
            curve[i] = x < half ? bend(x, b) : x + N * (b - 128) / 256;
        }
        return;
    }
    // Brightening is darkening seen upside down: the curve is flipped about the top, bent with the
    // mirrored setting and flipped back. Brightness 192 uses b = 64, which keeps 255 and lifts 0
    // to 64.
    const double b = 256.0 - brightness;
    for (UInt32 i = 0; i < levels; ++i) {
        const double y = top - curve[i];
        curve[i] = y < half ? top - bend(y, b) : top - (y + N * (b - 128) / 256);
    }
}

void MakeBalanceCurve(double* curve, UInt8 balance, UInt32 levels)
{
    const double v = balance, top = double(levels) - 1;
    // Balance 64 multiplies by 0.75, taking 200 to 150, and 192 multiplies by 256 / 192, taking
    // 150 to 200. Only the raising side can pass the top, so only it is capped.
    for (UInt32 i = 0; i < levels; ++i)
        curve[i] = balance < 128 ? curve[i] * (128 + v) / 256 : std::min(curve[i] * 256 / (384 - v), top);
}

void MakeToneCurve(const UInt8*, const tagMAKETONEPARAM* param, const tagMRGBSETD* input, tagMRGBSETD* output,
                   const KunekuneData& points)
{
    const UInt32 N = param->levels;
    // More levels would overrun the fixed work arrays. The output is left untouched on this
    // return.
    if (N == 0 || N > kMaxToneLevels)
        return;
    double* curves[3] = {sWork.curve[0], sWork.curve[1], sWork.curve[2]};
    for (auto* c : curves)
        for (UInt32 i = 0; i < N; ++i)
            c[i] = i;

    for (int ch = 0; ch < 3; ++ch)
        if (param->gamma[ch + 1] != 1.0f)
            MakeGammaCurve(curves[ch], param->gamma[ch + 1], N, points);
    if (param->gamma[0] != 1.0f)
        for (auto* c : curves)
            MakeGammaCurve(c, param->gamma[0], N, points);

    // The sum is taken in 64 bits so that three large values cannot wrap. Equal values make the
    // mean equal to each channel's own, a factor of 1.
    const UInt32 mean = UInt32((uint64_t(param->greyBalance[1]) + param->greyBalance[2] + param->greyBalance[3]) / 3);
    for (int ch = 0; ch < 3; ++ch)
        AdjustGBToneCurve(curves[ch], param->greyBalance[ch + 1], mean, N);

    for (int k = 1; k <= 4; ++k) {
        const int field = k % 4;  // R, G, B, then the master on all three
        if (IsNeutralBlackMidWhite(param->black[field], param->middle[field], param->white[field], N))
            continue;
        for (int ch = 0; ch < 3; ++ch)
            if (field == 0 || field == ch + 1)
                MakeBlackMidWhiteCurve(curves[ch], param->black[field], param->middle[field],
                                       param->white[field], N, points);
    }

    if (input)
        for (int ch = 0; ch < 3; ++ch)
            for (UInt32 i = 0; i < N; ++i) {
                // Two lookups in a row: a running red value of 100.7 reads row 100, and if its r
                // is 120, the result is the master of row 120. The input set therefore needs N
                // rows.
                const tagMRGBSETD& own = input[Index(curves[ch][i], N)];
                const double x = ch == 0 ? own.r : ch == 1 ? own.g : own.b;
                curves[ch][i] = input[Index(x, N)].master;
            }

    for (int ch = 0; ch < 3; ++ch)
        BrightnessContrast(curves[ch], param->brightness[ch + 1], param->contrast[ch + 1], N);
    for (auto* c : curves)
        BrightnessContrast(c, param->brightness[0], param->contrast[0], N);

    for (int ch = 0; ch < 3; ++ch)
        if (param->balance[ch + 1] != 128)
            MakeBalanceCurve(curves[ch], param->balance[ch + 1], N);

    if (param->order > 1)
        return;
    // Divides by N, not N - 1: with 256 levels, a value of 255 is written as 255 for an outputMax
    // of 256 but as 254 for 255. The master field of the output is not written.
    const double scale = double(param->outputMax) / N;
    for (UInt32 i = 0; i < N; ++i) {
        tagMRGBSETD& out = output[param->order == 0 ? i : N - 1 - i];
        out.r = Truncate(curves[0][i] * scale);
        out.g = Truncate(curves[1][i] * scale);
        out.b = Truncate(curves[2][i] * scale);
    }
}
