// Colour worlds: a LittleCMS transform per pair of bitmap layouts, made on first use.
#include "platform/colorsync/ColorSyncInternal.h"
#include "platform/core/MacErrors.h"

#include <bit>
#include <map>
#include <utility>

// Converts bitmaps between two profiles through LittleCMS. NCWNewColorWorld copies both profiles
// into a world, picks the intent and makes one transform to prove that the profiles link.
// CWMatchBitmap checks the bitmaps, turns their spaces into LittleCMS formats and gets the
// transform from TransformFor, which caches one per format pair, so matching can modify the world.
// CWDisposeColorWorld frees it all, including a world left half built by a failure.
struct OpaqueCMWorldRef {
    CMProfileRef source = nullptr;       // owned copies: the caller may close its profiles
    CMProfileRef destination = nullptr;
    cmsUInt32Number intent = INTENT_PERCEPTUAL;
    std::map<std::pair<cmsUInt32Number, cmsUInt32Number>, cmsHTRANSFORM> transforms;
};

namespace {

using namespace platform::colorsync;

struct Layout {
    cmsUInt32Number format;
    SInt32 pixelSize;
};

bool LayoutOf(CMBitmapColorSpace space, Layout& layout)
{
    // LittleCMS 16-bit formats are in native order and the _SE ones swap bytes, so a little-endian
    // host swaps for the big-endian space and a big-endian host for the other.
    constexpr bool little = std::endian::native == std::endian::little;
    switch (space) {
    case cmRGB24Space: layout = {TYPE_RGB_8, 24}; return true;
    case cmRGB32Space: layout = {TYPE_ARGB_8, 32}; return true;
    case cmRGB48Space: layout = {little ? TYPE_RGB_16_SE : TYPE_RGB_16, 48}; return true;
    case cmRGB48LSpace: layout = {little ? TYPE_RGB_16 : TYPE_RGB_16_SE, 48}; return true;
    default: return false;
    }
}

CMError Duplicate(CMProfileRef from, CMProfileRef* to)
{
    return OpenFromBytes(from->bytes, from->location, to);
}

// A bitmap's layout and geometry, checked against its space.
CMError Check(const CMBitmap& b, Layout& layout)
{
    if (!b.image || b.width < 0 || b.height < 0)
        return paramErr;
    if (!LayoutOf(b.space, layout) || b.pixelSize != layout.pixelSize)
        return cmInvalidColorSpace;
    // At 24 bits, a width of 100 needs at least 300 bytes per row. The 64-bit product cannot
    // overflow, and since it is never negative, a negative rowBytes fails too.
    if (int64_t(b.rowBytes) < int64_t(b.width) * (layout.pixelSize / 8))
        return paramErr;
    return noErr;
}

cmsHTRANSFORM TransformFor(OpaqueCMWorldRef& cw, cmsUInt32Number in, cmsUInt32Number out)
{
    // Indexing inserts a null slot for a new pair. If creation fails the slot stays null, so the
    // next call tries again.
    auto& slot = cw.transforms[{in, out}];
    if (!slot)
        slot = cmsCreateTransform(cw.source->lcms, in, cw.destination->lcms, out, cw.intent, 0);
    return slot;
}

} // namespace

CMError NCWNewColorWorld(CMWorldRef* cw, CMProfileRef src, CMProfileRef dst)
{
    if (!cw || !src)
        return paramErr;
    *cw = nullptr;
    auto* world = new OpaqueCMWorldRef;
    CMError err = Duplicate(src, &world->source);
    if (!err)
        err = dst ? Duplicate(dst, &world->destination) : CMGetSystemProfile(&world->destination);
    if (!err) {
        // Intents 0 to 3 are kept; a header value such as 7 falls back to perceptual.
        world->intent = src->header.renderingIntent <= INTENT_ABSOLUTE_COLORIMETRIC ? src->header.renderingIntent
                                                                                    : INTENT_PERCEPTUAL;
        // The profiles must link: a transform between their own colour spaces.
        const cmsUInt32Number in = cmsFormatterForColorspaceOfProfile(world->source->lcms, 2, FALSE);
        const cmsUInt32Number out = cmsFormatterForColorspaceOfProfile(world->destination->lcms, 2, FALSE);
        if (!in || !out || !TransformFor(*world, in, out))
            err = cmProfileError;
    }
    if (err) {
        CWDisposeColorWorld(world);
        return err;
    }
    *cw = world;
    return noErr;
}

void CWDisposeColorWorld(CMWorldRef cw)
{
    if (!cw)
        return;
    // Slots of failed creations are null and must not reach cmsDeleteTransform.
    for (auto& [formats, transform] : cw->transforms)
        if (transform)
            cmsDeleteTransform(transform);
    if (cw->source)
        CMCloseProfile(cw->source);
    if (cw->destination)
        CMCloseProfile(cw->destination);
    delete cw;
}

CMError CWMatchBitmap(CMWorldRef cw, CMBitmap* bitmap, CMBitmapCallBackUPP progress, void* refCon, CMBitmap* matched)
{
    if (!cw || !bitmap)
        return paramErr;
    Layout in{}, out{};
    if (CMError err = Check(*bitmap, in))
        return err;
    const CMBitmap& target = matched ? *matched : *bitmap;
    if (matched) {
        if (CMError err = Check(*matched, out))
            return err;
        // Only width and height must agree; the layouts and rowBytes may differ.
        if (matched->width != bitmap->width || matched->height != bitmap->height)
            return paramErr;
    } else {
        out = in;
    }
    if (bitmap->width == 0 || bitmap->height == 0)
        return noErr;
    cmsHTRANSFORM transform = TransformFor(*cw, in.format, out.format);
    // A CMYK profile can link when the world is made and still fail here, because the bitmap
    // formats are all RGB.
    if (!transform)
        return cmInvalidColorSpace;
    for (SInt32 y = 0; y < bitmap->height; ++y) {
        // For a height of 3, the callback gets 3, 2 and 1. Stopping leaves earlier rows converted,
        // so an in-place bitmap is then partly matched.
        if (progress && progress(bitmap->height - y, refCon))
            return userCanceledErr;
        // Going row by row lets each bitmap use its own rowBytes and keeps row padding out of the
        // conversion.
        cmsDoTransform(transform, bitmap->image + size_t(y) * bitmap->rowBytes,
                       target.image + size_t(y) * target.rowBytes, cmsUInt32Number(bitmap->width));
    }
    return noErr;
}
