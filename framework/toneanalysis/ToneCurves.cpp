/*
 * Computes the entries of byte or word tone tables from limits, a gamma and optionally a second
 * base curve. A table with tails is made in two passes: a line or power function fills it
 * completely, then a hyperbola pass redraws the shoulder and toe. The second pass reads the
 * table's own values at the connection points, so the order cannot be swapped. The Adaptive entry
 * points take the table geometry from the shared storage, which must be set beforehand, while the
 * Calculate functions receive it as arguments.
 */
#include "framework/toneanalysis/ToneCurves.h"

#include <cmath>
#include <cstdint>

#include "framework/toneanalysis/StadStorage.h"

namespace stad {
namespace {

// The value is simply narrowed, so 256 would land in a byte table as 0; callers bring values into
// the unit range first.
void Put(void* table, int unitSize, int i, int value)
{
    if (unitSize == 1)
        static_cast<UInt8*>(table)[i] = UInt8(value);
    else
        static_cast<UInt16*>(table)[i] = UInt16(value);
}

int Get(const void* table, int unitSize, int i)
{
    return unitSize == 1 ? static_cast<const UInt8*>(table)[i]
                         : static_cast<const UInt16*>(table)[i];
}

// The level an entry stands for: the index for bytes, (65536 div count) x index for words.
int LevelOf(int unitSize, int count, int i)
{
    return unitSize == 1 ? i : (65536 / count) * i;
}

// Step through the base curve: its 65536 values sampled by the table's entries.
double BaseStep(int unitSize, int count)
{
    // 257 maps byte entry 255 exactly to 65535. A word table needs at least two entries, or the
    // divisor is zero.
    return unitSize == 1 ? 257.0 : 65535.0 / double(count - 1);
}

// Truncates to the entry below and caps the result, so that rounding in the product cannot index
// past the end of the base curve.
int BaseIndex(double step, int i)
{
    double at = step * double(i);
    return at >= 65535.0 ? 65535 : int(at);
}

// Between the limits: 0 at or below lower, range at or above upper, else middle(L).
template <typename Middle>
void LimitedTable(int unitSize, int unitRange, int count, int upper, int lower, void* table,
                  Middle middle)
{
    // middle is called strictly between the limits, so its callers may divide by upper - lower and
    // raise the quotient to a power without meeting zero or a negative base. The lower test comes
    // first: with equal limits the table is a step, 0 up to the limit and full range above it.
    for (int i = 0; i < count; ++i) {
        int level = LevelOf(unitSize, count, i);
        int v;
        if (level <= lower)
            v = 0;
        else if (level >= upper)
            v = unitRange;
        else
            v = ToUnit(middle(level), unitRange);
        Put(table, unitSize, i, v);
    }
}

// The tails are written by using levels directly as table indexes, so a shorter table would be
// overrun; the callers leave such a table without tails.
bool TableCoversUnit(int unitSize, int count)
{
    return count >= (unitSize == 1 ? 256 : 65536);
}

struct TailFrame {
    int ux, lx, uy, ly;   // connection points and the base curve's values there
    // Levels at which the slanted lines through the connection points reach full range and zero;
    // they become x = 0 of the hyperbolas.
    int upperCross, lowerCross;
    double upperSlant, lowerSlant;
    int catchlight, solid;
};

// Shoulder from the upper connection point to catchlight - 1 and toe from the lower one down
// to solid + 1; level(p) gives the level the loops put into the hyperbola.
template <typename Level>
void DrawTails(const TailFrame& f, const ToneTailStrength& strength, int unitSize, int range,
               void* table, Level level)
{
    const double R = range;
    // The shoulder needs room on both sides of the crossing; otherwise the entries from the first
    // pass stay as they are.
    if (f.catchlight > f.upperCross && f.upperCross > f.ux) {
        double c1 = strength.factor * strength.i1;
        // A catchlight close to the crossing reduces the curvature: catchlight 250, crossing 240
        // and lx 40 give 10 / 200, so c1 shrinks to 5 percent. The floor of 0.001 keeps the root
        // in the hyperbola positive.
        double ratio = double(f.catchlight - f.upperCross) / double(f.upperCross - f.lx);
        if (ratio < 0.001)
            ratio = 0.001;
        if (ratio < 1.0)
            c1 *= ratio;
        if (c1 < 0.001)
            c1 = 0.001;
        // Scales x so that the connection point lies at -1 and the crossing at 0. With ux 220,
        // crossing 240 and catchlight 250, x runs from -1 to 0.5.
        double sx = 1.0 / double(f.upperCross - f.ux);
        double xmin = sx * double(f.ux - f.upperCross);
        double xmax = sx * double(f.catchlight - f.upperCross);
        double ymin = FuncHyperbora2(c1, f.upperSlant, xmin);
        double ymax = FuncHyperbora2(c1, f.upperSlant, xmax);
        // sy stretches the curve to rise by exactly R - uy. s1 then makes it start at uy and s2
        // makes it end at R; the two agree apart from rounding, and the larger is taken.
        double sy = (R - f.uy) / (ymax - ymin);
        double s1 = (f.uy - R) - sy * ymin;
        double s2 = -sy * ymax;
        double shift = s1 - s2 > 0 ? R + s1 : R + s2;
        for (int p = f.ux; p < f.catchlight; ++p) {
            double x = (level(p) - f.upperCross) * sx;
            Put(table, unitSize, p,
                ToUnit(FuncHyperbora2(c1, f.upperSlant, x) * sy + shift + 0.5, range));
        }
    }
    // Mirror image of the shoulder: the toe needs solid below the crossing and the crossing below
    // lx. Here x is 1 at lx and 0 at the crossing, and the curve runs from ly down towards 0 at
    // solid. With solid and the crossing both at 0 no toe is drawn.
    if (f.lowerCross > f.solid && f.lx > f.solid && f.lx > f.lowerCross) {
        double c2 = strength.factor * strength.i4;
        double ratio = double(f.lowerCross - f.solid) / double(f.lx - f.solid);
        if (ratio < 0.001)
            ratio = 0.001;
        if (ratio < 1.0)
            c2 *= ratio;
        if (c2 < 0.001)
            c2 = 0.001;
        double sx = 1.0 / double(f.lx - f.lowerCross);
        double xmin = sx * double(f.solid - f.lowerCross);
        double xmax = sx * double(f.lx - f.lowerCross);
        double ymin = FuncHyperbora1(c2, f.lowerSlant, xmin);
        double ymax = FuncHyperbora1(c2, f.lowerSlant, xmax);
        double sy = f.ly / (ymax - ymin);
        double s1 = f.ly - sy * ymax;
        double s2 = -sy * ymin;
        double shift = s1 - s2 > 0 ? s1 : s2;
        for (int p = f.lx; p > f.solid; --p) {
            double x = (level(p) - f.lowerCross) * sx;
            Put(table, unitSize, p,
                ToUnit(FuncHyperbora1(c2, f.lowerSlant, x) * sy + shift + 0.5, range));
        }
    }
}

// Points are 16-bit levels, and a byte table uses their high byte: 0x8040 becomes 0x80. The
// initialiser relies on the member order of ToneTailPoints.
ToneTailPoints Shifted(const ToneTailPoints& p, int unitSize)
{
    if (unitSize != 1)
        return p;
    return {UInt16(p.catchlight >> 8), UInt16(p.highlightMax >> 8), UInt16(p.highlightMin >> 8),
            UInt16(p.midtoneMax >> 8),  UInt16(p.midtoneMin >> 8),   UInt16(p.shadowMax >> 8),
            UInt16(p.shadowMin >> 8),   UInt16(p.solid >> 8)};
}

int GeomSize() { return int(GenerateGammaUnitSize); }
int GeomRange() { return int(GenerateGammaUnitRange); }
int GeomCount() { return int(GenerateGammaTableSize); }

} // namespace

void CalculateLineFuncTable(int unitSize, int unitRange, int count, UInt16 upper, UInt16 lower,
                            void* table)
{
    int up = unitSize == 1 ? upper >> 8 : upper;
    int lo = unitSize == 1 ? lower >> 8 : lower;
    // A difference of 1 replaces 0 so the quotient stays defined. For a byte table, limits 0x6400
    // and 0xC800 become 100 and 200, and level 150 maps to half the range.
    int d = up - lo;
    if (d == 0)
        d = 1;
    LimitedTable(unitSize, unitRange, count, up, lo, table,
                 [&](int level) { return double(unitRange) * (level - lo) / d; });
}

void CalculatePowerFuncTable(double gamma, int unitSize, int unitRange, int count, UInt16 upper,
                             UInt16 lower, void* table)
{
    int up = unitSize == 1 ? upper >> 8 : upper;
    int lo = unitSize == 1 ? lower >> 8 : lower;
    int d = up - lo;
    if (d == 0)
        d = 1;
    // Same limits as the line, but bent: halfway between them a gamma of 2 gives 0.25 of the
    // range.
    LimitedTable(unitSize, unitRange, count, up, lo, table, [&](int level) {
        return std::pow(double(level - lo) / d, gamma) * unitRange;
    });
}

void CalculatePowerFuncTable2(double gamma, int unitSize, int unitRange, int count, UInt16 upper,
                              UInt16 lower, const UInt16* base, void* table)
{
    // The limits are positions on the base curve, and the curve's values there become the black
    // and white ends.
    int u = base[upper], lo = base[lower];
    if (unitSize == 1) {
        u >>= 8;
        lo >>= 8;
    }
    int d = u - lo;
    if (d == 0)
        d = 1;
    double step = BaseStep(unitSize, count);
    for (int i = 0; i < count; ++i) {
        double f = base[BaseIndex(step, i)];
        // For a byte table this brings the 16-bit base value to the scale of the shifted limits:
        // 65535 / 257 = 255.
        if (count < 65536)
            f /= step;
        f -= lo;
        // Values outside the limits, or within 0.001 of them, snap to the end, so the power
        // function sees a quotient from 0 to 1.
        if (f < 0.001)
            f = 0;
        if (d - f < 0.001)
            f = d;
        Put(table, unitSize, i, ToUnit(std::pow(f / d, gamma) * unitRange, unitRange));
    }
}

// Approaches 0 far to the left and the line s * x far to the right; at x = 0 it is the square root
// of c * s, so a smaller c gives a sharper bend. s must not be zero.
double FuncHyperbora1(double c, double s, double x)
{
    return s * (x + std::sqrt(x * x + 4.0 * c / s)) / 2.0;
}

// The first hyperbola turned about the origin: it follows s * x on the left and approaches 0 from
// below on the right.
double FuncHyperbora2(double c, double s, double x)
{
    return s * (x - std::sqrt(x * x + 4.0 * c / s)) / 2.0;
}

void CalculateHyperboraFuncTable(double gamma, int unitSize, int unitRange, int count,
                                 const ToneTailPoints& points, const ToneTailStrength& strength,
                                 void* table)
{
    if (!TableCoversUnit(unitSize, count))
        return;
    ToneTailPoints p = Shifted(points, unitSize);
    int d = p.midtoneMax - p.midtoneMin;
    if (d == 0)
        return;
    const double R = unitRange;
    TailFrame f{};
    f.ux = p.highlightMin;
    f.lx = p.shadowMax;
    // These heights come from the first pass, which lets the tails join the existing curve without
    // a jump.
    f.uy = Get(table, unitSize, f.ux);
    f.ly = Get(table, unitSize, f.lx);
    f.catchlight = p.catchlight;
    f.solid = p.solid;
    // Tangents of the power curve at the connection points.
    f.upperSlant = std::pow(double(f.ux - p.midtoneMin) / d, gamma - 1.0) * R * gamma / d;
    f.lowerSlant = std::pow(double(f.lx - p.midtoneMin) / d, gamma - 1.0) * R * gamma / d;
    // The floor keeps the divisions by the slope below, and the one inside the hyperbola, away
    // from zero.
    if (f.upperSlant < 0.001)
        f.upperSlant = 0.001;
    if (f.lowerSlant < 0.001)
        f.lowerSlant = 0.001;
    // Where the tangent reaches full range, nearly rounded up: ux 220, uy 230 and slope 1.25 give
    // 240.99, so 240. A slope that is not a number, as from a negative base with a fractional
    // exponent, truncates to -2147483648, and DrawTails then skips that end.
    f.upperCross = TruncToInt32(f.ux + (R - f.uy) / f.upperSlant + 0.99);
    if (f.upperCross > unitRange)
        f.upperCross = unitRange;
    // Where the tangent reaches zero: lx 40, ly 15 and slope 1.5 give 30.
    f.lowerCross = TruncToInt32(f.lx - f.ly / f.lowerSlant);
    if (f.lowerCross < 0)
        f.lowerCross = 0;
    DrawTails(f, strength, unitSize, unitRange, table,
              [&](int pos) { return double(LevelOf(unitSize, count, pos)); });
}

void CalculateHyperboraFuncTable2(double, int unitSize, int unitRange, int count,
                                  const ToneTailPoints& points, const ToneTailStrength& strength,
                                  const UInt16*, void* table)
{
    if (!TableCoversUnit(unitSize, count))
        return;
    ToneTailPoints p = Shifted(points, unitSize);
    const double R = unitRange;
    TailFrame f{};
    f.ux = p.highlightMin;
    f.lx = p.shadowMax;
    f.uy = Get(table, unitSize, f.ux);
    f.ly = Get(table, unitSize, f.lx);
    f.catchlight = p.catchlight;
    f.solid = p.solid;
    // Secants from the connection points to the fixed crossings beside the midtone limits.
    f.upperCross = p.midtoneMax + 1;
    f.lowerCross = p.midtoneMin - 1;
    // The slopes are taken before the crossings are limited below, so they belong to the unlimited
    // crossings. When a crossing lies on the wrong side of its connection point, the slope is a
    // small placeholder and DrawTails draws nothing at that end.
    if (f.upperCross > f.ux) {
        f.upperSlant = (R - f.uy) / double(f.upperCross - f.ux);
        if (f.upperSlant < 0.001)
            f.upperSlant = 0.001;
    } else {
        f.upperSlant = 0.0001;
    }
    if (f.lx > f.lowerCross) {
        f.lowerSlant = f.ly / double(f.lx - f.lowerCross);
        if (f.lowerSlant < 0.001)
            f.lowerSlant = 0.001;
    } else {
        f.lowerSlant = 0.0001;
    }
    if (f.upperCross > unitRange)
        f.upperCross = unitRange;
    if (f.lowerCross < 0)
        f.lowerCross = 0;
    double step = BaseStep(unitSize, count);
    DrawTails(f, strength, unitSize, unitRange, table, [&](int pos) {
        // For a table of 256 bytes or 65536 words this comes out as pos itself, for example 257 *
        // 100 / 257 = 100.
        double level = BaseIndex(step, pos);
        return count < 65536 ? level / step : level;
    });
}

void AdaptiveGammaPhotoCalulateType1(double gamma, UInt16 highlight, UInt16 shadow, void* table)
{
    int unitSize = GeomSize(), range = GeomRange();
    // These limits are 8-bit bins, unlike the 16-bit points of types 3 and 4, so a word table
    // scales them up: highlight 255 becomes 65280, and levels from there on get the full range.
    int hi = unitSize == 2 ? highlight << 8 : highlight;
    int lo = unitSize == 2 ? shadow << 8 : shadow;
    LimitedTable(unitSize, range, GeomCount(), hi, lo, table, [&](int level) {
        return std::pow(double(level - lo) / (hi - lo), gamma) * range;
    });
}

void AdaptiveGammaThruCalulateType1(UInt16 highlight, UInt16 shadow, void* table)
{
    int unitSize = GeomSize(), range = GeomRange();
    int hi = unitSize == 2 ? highlight << 8 : highlight;
    int lo = unitSize == 2 ? shadow << 8 : shadow;
    LimitedTable(unitSize, range, GeomCount(), hi, lo, table,
                 [&](int level) { return double(range) * (level - lo) / (hi - lo); });
}

namespace {
// Works on 16-bit base values whatever the entry size, and hands shape a fraction from 0 to 1.
// Shadow 1000 and highlight 61000 turn a base value of 31000 into 30000 / 60000 = 0.5.
template <typename Shape>
void ThroughBase(int highlight, int shadow, const UInt16* base, void* table, Shape shape)
{
    int unitSize = GeomSize(), range = GeomRange(), count = GeomCount();
    int d = highlight - shadow;
    if (d == 0)
        d = 1;
    double step = BaseStep(unitSize, count);
    for (int i = 0; i < count; ++i) {
        int v = base[BaseIndex(step, i)] - shadow;
        if (v < 0)
            v = 0;
        if (v > d)
            v = d;
        Put(table, unitSize, i, ToUnit(shape(double(v) / d) * range, range));
    }
}
} // namespace

void AdaptiveGammaPhotoCalulateType2(double gamma, int highlight, int shadow, int,
                                     const UInt16* base, void* table)
{
    ThroughBase(highlight, shadow, base, table, [&](double x) { return std::pow(x, gamma); });
}

void AdaptiveGammaThruCalulateType2(int highlight, int shadow, int, const UInt16* base,
                                    void* table)
{
    ThroughBase(highlight, shadow, base, table, [](double x) { return x; });
}

void AdaptiveGammaPhotoCalulateType3(double gamma, const ToneTailPoints& points,
                                     const ToneTailStrength& strength, void* table)
{
    // Fills the whole table between the midtone limits first; the tail pass reads its connection
    // heights from this result.
    CalculatePowerFuncTable(gamma, GeomSize(), GeomRange(), GeomCount(), points.midtoneMax,
                            points.midtoneMin, table);
    CalculateHyperboraFuncTable(gamma, GeomSize(), GeomRange(), GeomCount(), points, strength,
                                table);
}

void AdaptiveGammaPhotoCalulateType4(double gamma, const ToneTailPoints& points,
                                     const ToneTailStrength& strength, const UInt16* base,
                                     void* table)
{
    // Here the midtone limits are looked up on the base curve, and the tail pass uses secants in
    // place of the power curve's tangents.
    CalculatePowerFuncTable2(gamma, GeomSize(), GeomRange(), GeomCount(), points.midtoneMax,
                             points.midtoneMin, base, table);
    CalculateHyperboraFuncTable2(gamma, GeomSize(), GeomRange(), GeomCount(), points, strength,
                                 base, table);
}

void AdaptiveGammaThruCalulateType3(double gamma, const ToneTailPoints& points,
                                    const ToneTailStrength& strength, void* table)
{
    CalculateLineFuncTable(GeomSize(), GeomRange(), GeomCount(), points.midtoneMax,
                           points.midtoneMin, table);
    CalculateHyperboraFuncTable(gamma, GeomSize(), GeomRange(), GeomCount(), points, strength,
                                table);
}

void AdaptiveGammaCMM_CalulateType3(double gamma, const ToneTailPoints& points,
                                    const ToneTailStrength& strength, void* table)
{
    AdaptiveGammaThruCalulateType3(gamma, points, strength, table);
}

void AdaptiveGammaThruCalulateType4(double gamma, const ToneTailPoints& points,
                                    const ToneTailStrength& strength, const UInt16*, void* table)
{
    AdaptiveGammaPhotoCalulateType3(gamma, points, strength, table);
}

} // namespace stad
