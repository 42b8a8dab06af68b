// The image utilities' tone-curve entry points over the generators.
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/UImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns tone settings into lookup tables by filling a tagMAKETONEPARAM and input curves for the
// engine's free function MakeToneCurve, then copying out the channels asked for. The general
// method takes an SToneParam and a level count, and its 8-bit overload narrows the result. The
// CurveFrom methods start from neutral 256-level settings and go through Run256. Both routes pass
// their control points through TranslateWDParam, which refills this one shared record on each
// call, so its result holds only until the next call.
KunekuneData sWDParam;

UInt8 LowByte(UInt32 v) { return UInt8(v & 0xFF); }
UInt8 ClampByte(SInt32 v) { return UInt8(std::clamp<SInt32>(v, 0, 255)); }

// The level count decides how a table is read: bytes up to 256 levels, 16-bit words above. A null
// table stands for the identity curve.
UInt32 InputValue(const void* table, UInt32 i, SInt32 levels)
{
    if (!table)
        return i;
    return levels <= 256 ? static_cast<const UInt8*>(table)[i] : static_cast<const UInt16*>(table)[i];
}

// The neutral 256-level engine settings of the 8-bit short-cuts.
tagMAKETONEPARAM Neutral256()
{
    tagMAKETONEPARAM p{};
    p.levels = 256;
    p.outputMax = 256;
    p.order = 0;
    for (int k = 0; k < 4; ++k) {
        p.black[k] = 0;
        p.middle[k] = 128;
        p.white[k] = 255;
        p.greyBalance[k] = 128;
        p.brightness[k] = 128;
        p.contrast[k] = 128;
        p.balance[k] = 128;
        p.gamma[k] = 1.0f;
    }
    return p;
}

// The 256-level engine on identity input curves; each non-null table gets the low bytes.
void Run256(const tagMAKETONEPARAM& p, void* kunekune, UInt8* r, UInt8* g, UInt8* b)
{
    tagMRGBSETD input[256], output[256];
    for (UInt32 i = 0; i < 256; ++i)
        input[i] = {i, i, i, i};
    // Cleared so that an entry the engine leaves alone reads as 0 and not as stack contents.
    std::memset(output, 0, sizeof output);
    const UInt8 flag = 0;
    MakeToneCurve(&flag, &p, input, output, UImage::TranslateWDParam(kunekune));
    for (UInt32 i = 0; i < 256; ++i) {
        if (r)
            r[i] = LowByte(output[i].r);
        if (g)
            g[i] = LowByte(output[i].g);
        if (b)
            b[i] = LowByte(output[i].b);
    }
}

} // namespace

// The record is read as 32-bit words: the count, one word that is skipped, then x and y pairs.
// With 3 points, 2 + 6 = 8 words are read and the last pair is words 6 and 7. A null record or a
// count below 2 gives a count of 2 with cleared points.
KunekuneData& UImage::TranslateWDParam(const void* record)
{
    sWDParam = KunekuneData{};
    sWDParam.count = 2;
    if (!record)
        return sWDParam;
    // The caller's count is held to the 15 slots; fewer than two points is no curve at all.
    UInt32 count;
    std::memcpy(&count, record, sizeof count);
    if (count < 2)
        return sWDParam;
    sWDParam.count = std::min(count, kMaxKunekunePoints);
    UInt32 words[2 + 2 * kMaxKunekunePoints];
    // Only the words of the points kept are read, so a record of 3 points need not be as long as
    // one of 15.
    std::memcpy(words, record, (2 + 2 * sWDParam.count) * sizeof(UInt32));
    for (UInt32 i = 0; i < sWDParam.count; ++i) {
        sWDParam.x[i] = words[2 + 2 * i];
        sWDParam.y[i] = words[3 + 2 * i];
    }
    return sWDParam;
}

// Slot 0 alone gets gamma 1.8, the other three get 1.0. The null curves mean identity input.
void UImage::GetDefaultParam(SToneParam* param)
{
    *param = SToneParam{};
    for (int k = 0; k < 4; ++k) {
        param->brightness[k] = 128;
        param->contrast[k] = 128;
        param->gamma[k] = k == 0 ? 1.8 : 1.0;
        param->black[k] = 0;
        param->middle[k] = 128;
        param->white[k] = 255;
        param->greyBalance[k] = 128;
        param->curve[k] = nullptr;
    }
}

void UImage::MakeToneCurve(SToneParam& param, UInt16* r, UInt16* g, UInt16* b, SInt32 levels, void* kunekune)
{
    // A level count out of range leaves the output tables untouched, as does a failed allocation
    // further down.
    if (levels <= 0 || UInt32(levels) > kMaxToneLevels)
        return;
    const UInt32 N = UInt32(levels);
    auto* input = reinterpret_cast<tagMRGBSETD*>(kNewPtr(SInt32(N * sizeof(tagMRGBSETD))));
    auto* output = reinterpret_cast<tagMRGBSETD*>(kNewPtr(SInt32(N * sizeof(tagMRGBSETD))));
    if (input && output) {
        // The inputs are copied in full before an output is written, so the caller may pass the
        // same tables as curves and as results.
        for (UInt32 i = 0; i < N; ++i)
            input[i] = {InputValue(param.curve[0], i, levels), InputValue(param.curve[1], i, levels),
                        InputValue(param.curve[2], i, levels), InputValue(param.curve[3], i, levels)};
        tagMAKETONEPARAM p{};
        p.levels = N;
        p.outputMax = N;
        p.order = 0;
        for (int k = 0; k < 4; ++k) {
            // Byte settings are widened to 16 bits here: 257 takes white 255 to 65535, while 256
            // takes middle 128 to 32768, the midpoint.
            if (N > 256) {
                p.black[k] = param.black[k] * 257;
                p.middle[k] = param.middle[k] * 256;
                p.white[k] = param.white[k] * 257;
                p.greyBalance[k] = param.greyBalance[k] * 257;
            } else {
                // Scales 0 to 255 onto 0 to N - 1 and rounds: with 16 levels, 255 gives 15 and 128
                // gives 8. With 256 levels the values stay as they are.
                auto scale = [&](UInt32 v) { return UInt32(double(v) * (N - 1) / 255 + 0.5); };
                p.black[k] = scale(param.black[k]);
                p.middle[k] = scale(param.middle[k]);
                p.white[k] = scale(param.white[k]);
                p.greyBalance[k] = param.greyBalance[k];
            }
            // Only the low byte is kept, so brightness and contrast must already lie within 0 to
            // 255.
            p.brightness[k] = LowByte(param.brightness[k]);
            p.contrast[k] = LowByte(param.contrast[k]);
            p.balance[k] = 128;
            p.gamma[k] = float(param.gamma[k]);
        }
        // The leading :: below is needed: inside a member, the plain name would find UImage's own
        // overloads and not the engine.
        const UInt8 flag = 0;
        ::MakeToneCurve(&flag, &p, input, output, TranslateWDParam(kunekune));
        for (UInt32 i = 0; i < N; ++i) {
            if (r)
                r[i] = UInt16(output[i].r);
            if (g)
                g[i] = UInt16(output[i].g);
            if (b)
                b[i] = UInt16(output[i].b);
        }
    }
    // Also reached when just one of the two allocations succeeded, so that one is released too.
    kDisposePtr(reinterpret_cast<char*>(input));
    kDisposePtr(reinterpret_cast<char*>(output));
}

void UImage::MakeToneCurve(SToneParam& param, UInt8* r, UInt8* g, UInt8* b, void* kunekune)
{
    UInt16 tr[256], tg[256], tb[256];
    // A null output is passed on as null; its local table is then neither filled nor read. At 256
    // levels the curves in param must be byte tables.
    MakeToneCurve(param, r ? tr : nullptr, g ? tg : nullptr, b ? tb : nullptr, 256, kunekune);
    for (int i = 0; i < 256; ++i) {
        if (r)
            r[i] = LowByte(tr[i]);
        if (g)
            g[i] = LowByte(tg[i]);
        if (b)
            b[i] = LowByte(tb[i]);
    }
}

void UImage::GetDefaultToneCurve(UInt16* r, UInt16* g, UInt16* b, void* kunekune)
{
    SToneParam param;
    GetDefaultParam(&param);
    // The caller's tables are input and output at once: their old contents are the input curves,
    // with green also feeding slot 0, and the results replace them.
    param.curve[0] = g;
    param.curve[1] = r;
    param.curve[2] = g;
    param.curve[3] = b;
    MakeToneCurve(param, r, g, b, SInt32(kMaxToneLevels), kunekune);
}

void UImage::CurveFromBCG(UInt8* out, SInt32 brightness, SInt32 contrast, double gamma, void* kunekune)
{
    tagMAKETONEPARAM p = Neutral256();
    // Out-of-range settings are held at the ends, so 300 becomes 255 and -5 becomes 0, where
    // LowByte would wrap them round.
    p.brightness[0] = ClampByte(brightness);
    p.contrast[0] = ClampByte(contrast);
    p.gamma[0] = float(gamma);
    Run256(p, kunekune, out, nullptr, nullptr);
}

// The three points go to slot 0 alone and the other slots keep 0, 128 and 255, while greyBalance
// must supply all four slots. A null output is skipped.
void UImage::CurveFromBlackMiddleWhite(UInt8* r, UInt8* g, UInt8* b, UInt32 black, UInt32 middle, UInt32 white,
                                       const UInt32 greyBalance[4], void* kunekune)
{
    tagMAKETONEPARAM p = Neutral256();
    p.black[0] = black;
    p.middle[0] = middle;
    p.white[0] = white;
    for (int k = 0; k < 4; ++k)
        p.greyBalance[k] = greyBalance[k];
    Run256(p, kunekune, r, g, b);
}

void UImage::CurveFromBlackMiddleWhite(UInt8* out, UInt32 black, UInt32 middle, UInt32 white,
                                       const UInt32 greyBalance[4], void* kunekune)
{
    CurveFromBlackMiddleWhite(out, nullptr, nullptr, black, middle, white, greyBalance, kunekune);
}
