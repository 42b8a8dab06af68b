// The image utilities: static routines only. The process-wide default gamma tables and the
// cached soft-masking record; the pixel operations the image object, the final-image chain,
// the multi-scan and film code and the transfer share (bit-depth conversions with and without
// tables, masking, colour matching of a band, grey and black-and-white conversion,
// negative/positive, mirror, quarter turns, the 75-dpi reduction, offscreen pixels and colour
// tables); and the tone-curve entry points (ToneCurve.h has the generators).
//
// A routine that makes a new buffer takes it from kNewPtr (height + 4 packed rows) and gives
// it to the caller, or answers null when memory runs out; unsupported pixel types leave the
// data alone.
#pragma once

#include "framework/image/ImageParam.h"
#include "framework/image/ToneCurve.h"
#include "platform/quickdraw/QuickDraw.h"

struct OpaqueCMWorldRef;
struct SPDBHeader;
class LGWorld;

class UImage {
public:
    // Set-up and defaults. Initialize asks for the colour-matching version and builds the three
    // tables; it answers the query's status or the memory error of the first failed allocation.
    static OSErr Initialize();
    static void Terminate();
    static bool IsColorSync48bit() { return sColorSync48bit != 0; }
    static const UInt8* GetDefDegammaCurve8() { return sDegammaCurve8; }
    static const UInt16* GetDefDegammaCurve16() { return sDegammaCurve16; }
    static const UInt16* GetSoftGamma18Curve() { return sSoftGamma18Curve; }

    // Masking. The download matrix (27 words) of the parameter database's record, copied into
    // out; out unchanged when there is none.
    static UInt16* GetDownloadMaskingData(SInt32 id, UInt8 byteKey, SInt32 longKey, UInt8 flag, UInt16* out);
    // The software matrix of the record, cached by key: the same record object is refilled for
    // another key. Without a usable record (none, or a divisor of 0) the identity.
    static SMasking* GetSoftMaskingData(SInt32 id, UInt8 byteKey, SInt32 longKey, UInt8 flag);
    static UInt16* MakeLinearMasking(UInt16* out);
    // In place, types 24, 32 and 48.
    static void DoMaskingImage(SImageParam* param, const SMasking* masking);

    // Depth conversions and gamma tables.
    // Types 8, 24, 32 to 16-bit grey or 48-bit RGB through 256-entry tables (grey uses g).
    static UInt8* DoApplyGammaAnd8bitTo16bit(const SImageParam* param, const UInt16* r, const UInt16* g,
                                             const UInt16* b, UInt16* dest);
    // The same without tables: sample x 257.
    static UInt8* Do8bitTo16bit(const SImageParam* param, UInt16* dest);
    // Types 16 and 48 to packed 8-bit (the high byte); over the source unless newBuffer.
    static UInt8* Do16bitTo8bit(const SImageParam* param, UInt8 newBuffer);
    // The same into dest (height packed rows), which must not overlap the source.
    static UInt8* Do16bitTo8bitInto(const SImageParam* param, UInt8* dest);
    // Types 8 (through g), 24 and 32 (bytes 1 to 3), packed into dest or over the source.
    static UInt8* DoApply8bitUserGamma(const SImageParam* param, const UInt8* r, const UInt8* g, const UInt8* b,
                                       UInt8* dest);
    static void DoApplyGammaRGB48(SImageParam* param, const UInt16* r, const UInt16* g, const UInt16* b);
    // Types 16 (through g) and 48 in place.
    static void DoApply16bitUserGamma(SImageParam* param, const UInt16* r, const UInt16* g, const UInt16* b);
    // value = first[second[value]]; type 16 through g, type 128 writes the grey into all three.
    static void DoApply16bitUserGamma(SImageParam* param, const UInt16* r1, const UInt16* g1, const UInt16* b1,
                                      const UInt16* r2, const UInt16* g2, const UInt16* b2);

    // Colour and tone.
    // Types 24 and 48 matched in place, each row in pieces of at most 10,000 pixels; -43
    // without a world; the first error of the matching.
    static SInt16 DoColorSync(SImageParam* param, OpaqueCMWorldRef* world);
    // (3R + 6G + B) / 10, or G, from types 24, 32, 48 into destination type 8, 16, 24, 32 or 48.
    static void DoColorToGray(const SImageParam& src, const SImageParam& dst, UInt8 greenOnly);
    // In place for types 32 and 48: the parameter becomes type 8 (16 from 48), rows packed.
    static void DoColorToGray(SImageParam* param, UInt8 greenOnly);
    static void ChangeGammaOfThreshold(UInt32& threshold, double gamma);
    // Grey or colour to types 1 or 8; the last argument has no effect.
    static void DoConvertToBW(const SImageParam& src, SImageParam& dst, UInt32 threshold, ESFConvertBW method,
                              UInt8 unused = 0);
    static void DoNegaPosi(SImageParam* param);
    // Left-right mirror.
    static void DoInversion(SImageParam* param);
    // Quarter turns into dst: 1 clockwise, 2 half, 3 counter-clockwise; other codes nothing.
    static void DoRotate(SImageParam* param, UInt8 code, UInt8* dst);
    static void DoRotateBW(SImageParam* param, UInt8 code, UInt8* dst);
    // A copy at 75 dpi (the source itself at 75 dpi); sets width, height and data of dst.
    static SInt32 DoScale75DPI(UInt32 resolution, const SImageParam& src, UInt32* outResolution, SImageParam* dst);

    // Offscreens and colour tables.
    static LGWorld* CreateOffscreen(const Rect& bounds, SInt16 depth, CTabHandle table, RGBColor* background);
    static LGWorld* CreateOffscreen(const LGWorld& world);
    static LGWorld* UpdateOffscreen(LGWorld* world, const Rect& bounds, RGBColor* background);
    static CTabHandle CreateCTabHandle(SInt16 depth, SInt16 inverted);
    static void XRGBToRawData(UInt32 width, UInt32 height, UInt32 rowBytes, const UInt8* xrgb, UInt8* raw);
    static void XRGBToRawData(PixMapHandle pixMap, UInt8* raw);
    static void RawDataToXRGB(UInt32 width, UInt32 height, UInt32 rowBytes, const UInt8* raw, UInt8* xrgb);
    static void RawDataToXRGB(const UInt8* raw, PixMapHandle pixMap);

    // Tone curves.
    static void MakeToneCurve(SToneParam& param, UInt16* r, UInt16* g, UInt16* b, SInt32 levels, void* kunekune);
    static void MakeToneCurve(SToneParam& param, UInt8* r, UInt8* g, UInt8* b, void* kunekune);
    static void GetDefaultParam(SToneParam* param);
    static void GetDefaultToneCurve(UInt16* r, UInt16* g, UInt16* b, void* kunekune);
    static void CurveFromBCG(UInt8* out, SInt32 brightness, SInt32 contrast, double gamma, void* kunekune);
    static void CurveFromBlackMiddleWhite(UInt8* r, UInt8* g, UInt8* b, UInt32 black, UInt32 middle, UInt32 white,
                                          const UInt32 greyBalance[4], void* kunekune);
    static void CurveFromBlackMiddleWhite(UInt8* out, UInt32 black, UInt32 middle, UInt32 white,
                                          const UInt32 greyBalance[4], void* kunekune);
    // The caller's control points (count, one ignored word, count pairs; null: two points at 0)
    // as the one static record the generators read.
    static KunekuneData& TranslateWDParam(const void* record);

private:
    static UInt8* sDegammaCurve8;
    static UInt16* sDegammaCurve16;
    static UInt16* sSoftGamma18Curve;
    static UInt8 sColorSync48bit;
    static SMasking* sMasking;
    static SPDBHeader* sMaskHeader;
};

// A pad byte 0, then the channel bytes (the first repeated for missing channels).
void CopyPixel_(UInt8* dst, const UInt8* src, UInt8 channels);
