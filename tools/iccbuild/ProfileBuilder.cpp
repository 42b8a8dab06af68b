/*
 * Turns a parsed profile description into the bytes of an ICC profile with LittleCMS. BuildProfile
 * has either the RGB or the CMYK maker create an open profile, adds the header fields and texts,
 * saves it to memory and then overwrites the date in the saved bytes. The CMYK maker fills two
 * lookup tables by having LittleCMS call a sampler for each grid node; the samplers share their
 * colour transforms through the cargo pointer. Failures of LittleCMS that are checked become
 * exceptions, so handles are released before a check may throw or are held by an owner that closes
 * them.
 */
#include "tools/iccbuild/ProfileBuilder.h"

#include <lcms2.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace iccbuild {

namespace {

// Closes its handle at the end of the scope, also when an exception passes through. A copy would
// close the same handle a second time, so it is to be used in place.
struct Profile {
    cmsHPROFILE h;
    ~Profile()
    {
        if (h)
            cmsCloseProfile(h);
    }
};

// Pointers passed here count as true when not null. The text completes the sentence "LittleCMS
// cannot ...", so it has to begin with a verb.
void Require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("LittleCMS cannot ") + what);
}

cmsHPROFILE MatrixProfile(const ProfileSpec& s)
{
    const cmsCIExyY white{s.white.x, s.white.y, 1.0};
    const cmsCIExyYTRIPLE primaries{{s.red.x, s.red.y, 1.0}, {s.green.x, s.green.y, 1.0}, {s.blue.x, s.blue.y, 1.0}};
    // The sRGB curve: a linear foot, then a 2.4 power.
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    // Type 4 takes its parameters in the order g, a, b, c, d and gives (a * x + b) ^ g from d
    // upwards and c * x below. The two parts meet at d: 0.04045 / 12.92 and ((0.04045 + 0.055) /
    // 1.055) ^ 2.4 are both about 0.00313.
    cmsToneCurve* curve = s.srgbCurve ? cmsBuildParametricToneCurve(nullptr, 4, srgb) : cmsBuildGamma(nullptr, s.gamma);
    Require(curve, "make the tone curve");
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    // The three channels share one curve, so it is freed once, and before the check so that a
    // failure does not leak it. The profile holds its own copies.
    cmsFreeToneCurve(curve);
    Require(h, "make the RGB profile");
    return h;
}

// The plain ink model: each ink takes away its complement of white, black takes away all.
struct InkCargo {
    cmsHTRANSFORM toLab, fromLab;
    // Selects the 16-bit Lab encoding of the tables. Version 2 profiles put L = 100 at 0xFF00 and
    // version 4 ones at 0xFFFF, so the wrong choice would shift all colours slightly.
    bool v2;
};

// Full cyan without black gives the RGB value (0, 1, 1), and full black gives (0, 0, 0) whatever
// the other inks are.
cmsInt32Number InkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto& c = *static_cast<InkCargo*>(cargo);
    const double k = in[3] / 65535.0;
    const double rgb[3] = {(1 - in[0] / 65535.0) * (1 - k), (1 - in[1] / 65535.0) * (1 - k),
                           (1 - in[2] / 65535.0) * (1 - k)};
    cmsCIELab lab;
    cmsDoTransform(c.toLab, rgb, &lab, 1);
    if (c.v2)
        cmsFloat2LabEncodedV2(out, &lab);
    else
        cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

// Undoes InkToLab with as much black as possible. RGB (0.2, 0.5, 0.8) gives k = 0.2 and inks 0.75,
// 0.375 and 0; going back, (1 - 0.75) * (1 - 0.2) is 0.2 again.
cmsInt32Number LabToInk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto& c = *static_cast<InkCargo*>(cargo);
    cmsCIELab lab;
    if (c.v2)
        cmsLabEncoded2FloatV2(&lab, in);
    else
        cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(c.fromLab, &lab, rgb, 1);
    // Many Lab grid nodes lie outside sRGB and come back below 0 or above 1. Clamping keeps black
    // and the inks between 0 and 1, which the conversion to unsigned 16 bits needs.
    for (double& v : rgb)
        v = std::clamp(v, 0.0, 1.0);
    const double k = 1 - std::max({rgb[0], rgb[1], rgb[2]});
    // For pure black, 1 - k is 0 and the division would be 0 / 0, so the three inks are set to 0
    // and black alone prints.
    for (int i = 0; i < 3; ++i)
        out[i] = cmsUInt16Number(k < 1 ? (1 - rgb[i] - k) / (1 - k) * 65535 + 0.5 : 0);
    out[3] = cmsUInt16Number(k * 65535 + 0.5);
    return TRUE;
}

// The table has grid ^ in nodes: 9 ^ 4 = 6561 for four inks and 17 ^ 3 = 4913 for Lab. Once
// inserted, the stage belongs to the pipeline and is freed with it.
void WriteTable(cmsHPROFILE h, cmsTagSignature tag, cmsUInt32Number in, cmsUInt32Number out, cmsUInt32Number grid,
                cmsSAMPLER16 sampler, InkCargo& cargo)
{
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, in, out);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, grid, in, out, nullptr);
    Require(lut && clut && cmsStageSampleCLut16bit(clut, sampler, &cargo, 0) &&
                cmsPipelineInsertStage(lut, cmsAT_END, clut),
            "make the ink table");
    const bool written = cmsWriteTag(h, tag, lut);
    cmsPipelineFree(lut);
    Require(written, "write the ink table");
}

// The inks are modelled through sRGB: ink to RGB by the plain formula, then RGB to Lab by
// LittleCMS, and the reverse. Bare paper is therefore sRGB white, which the relative intent maps
// to the D50 white point written as the media white.
cmsHPROFILE InkProfile(const ProfileSpec& s)
{
    Profile srgb{cmsCreate_sRGBProfile()}, lab{cmsCreateLab4Profile(nullptr)};
    InkCargo cargo{cmsCreateTransform(srgb.h, TYPE_RGB_DBL, lab.h, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0),
                   cmsCreateTransform(lab.h, TYPE_Lab_DBL, srgb.h, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0),
                   s.version < 4};
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    if (h && cargo.toLab && cargo.fromLab) {
        cmsSetColorSpace(h, cmsSigCmykData);
        cmsSetPCS(h, cmsSigLabData);
        cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
        WriteTable(h, cmsSigAToB0Tag, 4, 3, 9, InkToLab, cargo);
        WriteTable(h, cmsSigBToA0Tag, 3, 4, 17, LabToInk, cargo);
    }
    if (cargo.toLab)
        cmsDeleteTransform(cargo.toLab);
    if (cargo.fromLab)
        cmsDeleteTransform(cargo.fromLab);
    Require(h, "make the CMYK profile");
    return h;
}

void WriteText(cmsHPROFILE h, cmsTagSignature tag, const std::string& text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    Require(mlu && cmsMLUsetASCII(mlu, "en", "US", text.c_str()), "hold the text");
    const bool written = cmsWriteTag(h, tag, mlu);
    cmsMLUfree(mlu);
    Require(written, "write the text");
}

// ICC numbers are stored high byte first: the year 2026 is 0x07EA and becomes 07 EA.
void PutBig16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

} // namespace

std::vector<uint8_t> BuildProfile(const ProfileSpec& spec)
{
    Profile p{spec.space == 'RGB ' ? MatrixProfile(spec) : InkProfile(spec)};
    // The ink tables were already encoded according to this same version, so the two must not be
    // set from different values.
    cmsSetProfileVersion(p.h, spec.version);
    cmsSetDeviceClass(p.h, cmsProfileClassSignature(spec.profileClass));
    cmsSetHeaderRenderingIntent(p.h, spec.intent);
    cmsSetHeaderManufacturer(p.h, spec.manufacturer);
    cmsSetHeaderModel(p.h, spec.model);
    WriteText(p.h, cmsSigProfileDescriptionTag, spec.description);
    if (!spec.copyright.empty())
        WriteText(p.h, cmsSigCopyrightTag, spec.copyright);

    // The first call, without a buffer, asks for the size alone. The minimum of 128 bytes is the
    // ICC header, which guarantees that the date at bytes 24 to 35 lies inside the buffer.
    cmsUInt32Number size = 0;
    Require(cmsSaveProfileToMem(p.h, nullptr, &size) && size >= 128, "size the profile");
    std::vector<uint8_t> bytes(size);
    Require(cmsSaveProfileToMem(p.h, bytes.data(), &size), "write the profile");
    bytes.resize(size);
    // The creation date is the source's, not the time of the build.
    for (int k = 0; k < 6; ++k)
        PutBig16(bytes, 24 + 2 * size_t(k), spec.date[k]);
    return bytes;
}

} // namespace iccbuild
