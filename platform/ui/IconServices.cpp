// Icons: families decoded into 32- and 16-pixel RGBA images with alpha, registered by creator
// and type, plotted into the current port scaled to the rectangle's square.
#include "platform/ui/IconServices.h"

#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>

// Turns icon data into RGBA images, keeps them under creator and type, and plots or hit-tests
// them. Resources or an 'icns' block become Elements, Decode makes a large and a small image from
// these, and Register files the result in the registry. References are counted: the registry holds
// one share, each reference handed out adds another, and the icon is deleted when the last is
// released. Suites stay outside the registry; they keep raw data handles and are decoded anew at
// each plot. Both paths, and colour icons too, end in PlotPixels.
struct OpaqueIconRef {
    static constexpr uint32_t kMagic = 0x49434F4E;  // 'ICON'
    uint32_t magic = kMagic;
    OSType creator = 0, type = 0;
    // The first share belongs to the registry itself, so an icon registered without handing out a
    // reference has an owner count of 1.
    UInt16 owners = 1;
    bool registered = true;
    struct Image {
        // Zero means nothing could be decoded at this size; Make, Pick and Plot test for it before
        // using the pixels.
        int size = 0;
        std::vector<UInt8> rgba;  // size * size * 4
    };
    Image large, small;
};

namespace {

using Elements = std::map<OSType, std::vector<UInt8>>;
using Image = OpaqueIconRef::Image;

// byKey finds the icon now registered for a creator and type. live lists each icon not yet
// deleted, including those replaced or unregistered but still owned, and is what references are
// checked against.
struct Registry {
    std::map<std::pair<OSType, OSType>, IconRef> byKey;
    std::vector<IconRef> live;
};

// The registry is built on the first call, so it does not depend on the order in which static
// objects are set up.
Registry& R()
{
    static Registry r;
    return r;
}

// The real contents of an icon suite. Callers hold a handle whose block contains only a pointer to
// this struct.
struct Suite {
    static constexpr uint32_t kMagic = 0x53554954;  // 'SUIT'
    uint32_t magic = kMagic;
    std::map<ResType, Handle> icons;
};

// Gets the Suite behind a handle, or null. The size test comes first, so a block of another length
// is never read as a pointer, and the magic number is then compared. The pointer is copied out
// bytewise because the block is plain memory.
Suite* SuiteOf(IconSuiteRef h)
{
    if (!h || !*h || GetHandleSize(h) != Size(sizeof(Suite*)))
        return nullptr;
    Suite* s = nullptr;
    std::memcpy(&s, *h, sizeof s);
    return s && s->magic == Suite::kMagic ? s : nullptr;
}

// Gives a table of 256 colours whatever the depth, so a pixel byte can index it without a range
// test. Entries the colour table lacks stay black.
std::array<RGBColor, 256> Clut(SInt16 depth)
{
    std::array<RGBColor, 256> out{};
    CTabHandle ct = GetCTable(depth);
    if (ct && *ct) {
        // ctSize is the number of entries less one: 15 stands for 16 colours. The limit of 255
        // keeps the copy within the array.
        int n = std::min(255, int((**ct).ctSize)) + 1;
        for (int i = 0; i < n; ++i)
            out[size_t(i)] = (**ct).ctTable[i].rgb;
        DisposeCTable(ct);
    }
    return out;
}

// Unpacks the run-length channels of 'il32'/'is32' (or takes them raw when unpacked).
bool Unpack32(const std::vector<UInt8>& d, int size, std::vector<UInt8>& rgb)
{
    size_t n = size_t(size) * size_t(size);
    rgb.assign(n * 3, 0);
    // Exactly four bytes per pixel, 4096 for a 32-pixel icon, means unpacked data. The first byte
    // of each group is skipped, hence the + 1 below.
    if (d.size() == n * 4) {
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                rgb[i * 3 + size_t(c)] = d[i * 4 + 1 + size_t(c)];
        return true;
    }
    // The red, green and blue channels follow one another, each packed until it has filled n
    // pixels. The read position carries over from one channel to the next.
    size_t at = 0;
    for (int c = 0; c < 3; ++c) {
        size_t got = 0;
        while (got < n) {
            if (at >= d.size())
                return false;
            UInt8 ctl = d[at++];
            // A control byte below 0x80 is followed by ctl + 1 bytes to copy as they are, so 0x04
            // announces five.
            if (ctl < 0x80) {
                size_t run = size_t(ctl) + 1;
                // Checks both the input left and the room in the channel before copying, so a run
                // can't cross into the next channel.
                if (at + run > d.size() || got + run > n)
                    return false;
                for (size_t k = 0; k < run; ++k)
                    rgb[(got + k) * 3 + size_t(c)] = d[at + k];
                at += run;
                got += run;
            } else {
                // From 0x80 up, the one byte that follows is repeated ctl - 125 times: 0x80 gives
                // 3 copies and 0xFF gives 130.
                size_t run = size_t(ctl) - 125;
                if (at >= d.size() || got + run > n)
                    return false;
                for (size_t k = 0; k < run; ++k)
                    rgb[(got + k) * 3 + size_t(c)] = d[at];
                ++at;
                got += run;
            }
        }
    }
    return true;
}

// Builds one image from the best data present: 32-bit colour, then 8-bit, then 4-bit, then black
// and white. The mask is chosen separately, so an 8-bit mask can go with 4-bit colour. Without any
// colour source the image returned has size 0, even if a mask exists.
Image Decode(const Elements& e, bool large)
{
    int size = large ? 32 : 16;
    size_t n = size_t(size) * size_t(size);
    OSType bw = large ? kLarge1BitMask : kSmall1BitMask;
    OSType c4 = large ? kLarge4BitData : kSmall4BitData;
    OSType c8 = large ? kLarge8BitData : kSmall8BitData;
    OSType c32 = large ? kLarge32BitData : kSmall32BitData;
    OSType m8 = large ? kLarge8BitMask : kSmall8BitMask;
    size_t rowBits = size_t(size) / 8;
    Image img;
    std::vector<UInt8> rgb(n * 3, 0), alpha(n, 0);
    bool haveColor = false, haveMask = false;
    // An element shorter than needed counts as absent, which lets the loops below index it without
    // further tests.
    auto find = [&](OSType t, size_t need) -> const std::vector<UInt8>* {
        auto it = e.find(t);
        return it != e.end() && it->second.size() >= need ? &it->second : nullptr;
    };
    // Asks for one byte only, as packed data has no fixed length. If unpacking fails halfway, the
    // partial pixels are overwritten by a lesser format or dropped with the empty image.
    if (auto* d = find(c32, 1); d && Unpack32(*d, size, rgb))
        haveColor = true;
    if (!haveColor) {
        if (auto* d = find(c8, n)) {
            auto clut = Clut(8);
            for (size_t i = 0; i < n; ++i) {
                const RGBColor& c = clut[(*d)[i]];
                // Colour table components have 16 bits; the high byte is kept.
                rgb[i * 3] = UInt8(c.red >> 8);
                rgb[i * 3 + 1] = UInt8(c.green >> 8);
                rgb[i * 3 + 2] = UInt8(c.blue >> 8);
            }
            haveColor = true;
        } else if (auto* d4 = find(c4, n / 2)) {
            auto clut = Clut(4);
            for (size_t i = 0; i < n; ++i) {
                // Each byte holds two pixels, the left one in the high half: 0x3A gives colour 3,
                // then colour 10.
                UInt8 v = (*d4)[i / 2];
                const RGBColor& c = clut[(i & 1) ? (v & 0x0F) : (v >> 4)];
                rgb[i * 3] = UInt8(c.red >> 8);
                rgb[i * 3 + 1] = UInt8(c.green >> 8);
                rgb[i * 3 + 2] = UInt8(c.blue >> 8);
            }
            haveColor = true;
        }
    }
    // The 1-bit element is an image followed by a mask of the same length: 128 + 128 bytes for the
    // large icon, 32 + 32 for the small one. Both halves must be there for either to be used.
    const auto* mono = find(bw, n / 8 * 2);
    if (!haveColor && mono) {
        for (size_t i = 0; i < n; ++i) {
            // The leftmost pixel is the top bit. Pixel 10 is in byte 1 under the bit 0x80 >> 2, or
            // 0x20.
            bool black = (*mono)[i / 8] & (0x80 >> (i % 8));
            UInt8 v = black ? 0 : 255;
            rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = v;
        }
        haveColor = true;
    }
    if (auto* m = find(m8, n)) {
        alpha.assign(m->begin(), m->begin() + long(n));
        haveMask = true;
    } else if (mono) {
        // The mask half begins n / 8 bytes in; a set bit becomes full opacity.
        for (size_t i = 0; i < n; ++i)
            alpha[i] = ((*mono)[n / 8 + i / 8] & (0x80 >> (i % 8))) ? 255 : 0;
        haveMask = true;
    }
    (void)rowBits;
    if (!haveColor)
        return img;
    // Colour without a mask is drawn as a fully opaque square.
    if (!haveMask)
        std::fill(alpha.begin(), alpha.end(), 255);
    img.size = size;
    img.rgba.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        img.rgba[i * 4] = rgb[i * 3];
        img.rgba[i * 4 + 1] = rgb[i * 3 + 1];
        img.rgba[i * 4 + 2] = rgb[i * 3 + 2];
        img.rgba[i * 4 + 3] = alpha[i];
    }
    return img;
}

// An 'icns' family: its elements by type, read with bounds checks.
bool ParseFamily(const UInt8* p, Size size, Elements& out)
{
    // Puts the number together byte by byte, so the result doesn't depend on the machine's byte
    // order. It makes no range check; the caller must know that four bytes are there.
    auto be32 = [&](Size at) { return (UInt32(p[at]) << 24) | (UInt32(p[at + 1]) << 16) | (UInt32(p[at + 2]) << 8) | p[at + 3]; };
    if (size < 8 || be32(0) != kIconFamilyType)
        return false;
    // The length in the header may differ from that of the block, and the smaller one sets the
    // limit.
    Size total = std::min<Size>(Size(be32(4)), size);
    Size at = 8;
    while (at + 8 <= total) {
        OSType type = be32(at);
        Size len = Size(be32(at + 4));
        // An element's length includes its own 8-byte header. A smaller value would leave the loop
        // standing still or moving backwards. Elements read before a bad one remain in out.
        if (len < 8 || at + len > total)
            return false;
        // A type that occurs twice keeps the later data.
        out[type].assign(p + at + 8, p + at + len);
        at += len;
    }
    return true;
}

// Copies the data out, so that the handle can be released or changed afterwards. A null or empty
// handle gives no bytes.
std::vector<UInt8> Bytes(Handle h)
{
    if (!h || !*h)
        return {};
    auto* p = reinterpret_cast<const UInt8*>(*h);
    return std::vector<UInt8>(p, p + GetHandleSize(h));
}

constexpr OSType kClassicTypes[] = {kLarge1BitMask, kLarge4BitData, kLarge8BitData, kSmall1BitMask,
                                    kSmall4BitData, kSmall8BitData};

// The icon resources of one id from the current chain (one file only when `oneFile`).
Elements LoadResources(SInt16 resID, bool oneFile)
{
    Elements e;
    Handle fam = oneFile ? Get1Resource(kIconFamilyType, resID) : GetResource(kIconFamilyType, resID);
    if (fam) {
        auto bytes = Bytes(fam);
        // The result is not tested: the elements read before a damaged one are kept, and the
        // classic resources can fill in the rest.
        ParseFamily(bytes.data(), Size(bytes.size()), e);
        ReleaseResource(fam);
    }
    for (OSType t : kClassicTypes) {
        // An element found in the family wins over the separate resource of the same type.
        if (e.count(t))
            continue;
        Handle h = oneFile ? Get1Resource(t, resID) : GetResource(t, resID);
        if (h) {
            e[t] = Bytes(h);
            ReleaseResource(h);
        }
    }
    return e;
}

// One decoded size is enough to make an icon. The new object isn't in the registry yet, so
// IsValidIconRef rejects it until Register adds it to the live list.
IconRef Make(OSType creator, OSType type, const Elements& e)
{
    Image large = Decode(e, true), small = Decode(e, false);
    if (!large.size && !small.size)
        return nullptr;
    auto* ref = new OpaqueIconRef;
    ref->creator = creator;
    ref->type = type;
    ref->large = large;
    ref->small = small;
    return ref;
}

OSErr Register(OSType creator, OSType type, const Elements& e, IconRef* out)
{
    // The icon is made before the registry is touched, so data that can't be decoded leaves an
    // earlier registration in force.
    IconRef ref = Make(creator, type, e);
    if (!ref)
        return noIconDataAvailableErr;
    auto key = std::make_pair(creator, type);
    auto& r = R();
    if (auto it = r.byKey.find(key); it != r.byKey.end()) {
        // A new registration replaces the old; the old reference lives while it has owners.
        it->second->registered = false;
        // Gives up the registry's share. If it was the last, the old icon is deleted here and the
        // key holds a stale pointer until the assignment below, so nothing may look it up in
        // between.
        ReleaseIconRef(it->second);
    }
    r.byKey[key] = ref;
    r.live.push_back(ref);
    if (out) {
        *out = ref;
        // The caller gets a share of its own, which brings the count to 2, and gives it back with
        // ReleaseIconRef.
        ++ref->owners;
    }
    return noErr;
}

// A width x height rectangle placed in r by the alignment (centred on an axis it leaves open).
Rect Aligned(const Rect& r, int w, int h, IconAlignmentType align)
{
    // Starts centred on both axes: a width of 32 in a rectangle from 0 to 40 puts left at 4.
    int left = r.left + (r.right - r.left - w) / 2, top = r.top + (r.bottom - r.top - h) / 2;
    // The alignment is two 2-bit fields, horizontal in 0x0C and vertical in 0x03. kAlignTopLeft,
    // 0x0A, splits into 0x08 for left and 0x02 for top.
    const int hAlign = align & 0x0C, vAlign = align & 0x03;
    if (hAlign == kAlignLeft)
        left = r.left;
    else if (hAlign == kAlignRight)
        left = r.right - w;
    if (vAlign == kAlignTop)
        top = r.top;
    else if (vAlign == kAlignBottom)
        top = r.bottom - h;
    return Rect{SInt16(top), SInt16(left), SInt16(top + h), SInt16(left + w)};
}

// Finds the largest square that fits: a 40 by 30 rectangle gives a side of 30, with 5 pixels free
// left and right when centred. An inverted rectangle gives side 0.
Rect Square(const Rect& r, IconAlignmentType align, int* side)
{
    *side = std::max(0, std::min(r.right - r.left, r.bottom - r.top));
    return Aligned(r, *side, *side, align);
}

// Sides above 16 prefer the large image, others the small one, and either stands in when its
// partner is missing.
const Image& Pick(IconRef ref, int side)
{
    if (side > 16 && ref->large.size)
        return ref->large;
    return ref->small.size ? ref->small : ref->large;
}

// Applies the state in the low four bits first and the selection tint after it, so a selected
// disabled icon is lightened and then darkened.
RGBColor Transformed(UInt8 r, UInt8 g, UInt8 b, IconTransformType t)
{
    // Multiplying by 257 stretches 8 bits over 16 exactly: 0 stays 0 and 255 becomes 65535.
    auto up = [](UInt8 v) { return UInt16(v * 257); };
    RGBColor c{up(r), up(g), up(b)};
    // Mixes the colour with white. With keep at 128, black becomes 32767, about half grey.
    auto lighten = [&](int keep) {  // keep of 256
        c.red = UInt16((c.red * keep + 0xFFFF * (256 - keep)) / 256);
        c.green = UInt16((c.green * keep + 0xFFFF * (256 - keep)) / 256);
        c.blue = UInt16((c.blue * keep + 0xFFFF * (256 - keep)) / 256);
    };
    switch (t & 0x0F) {
    case kTransformDisabled: lighten(128); break;
    case kTransformOffline: lighten(180); break;
    case kTransformOpen: lighten(100); break;
    default: break;
    }
    if (t & kTransformSelected) {
        // Red and green lose more than blue, which leaves a blue tint: white becomes 40959, 40959,
        // 51199.
        c.red = UInt16(c.red * 160 / 256);
        c.green = UInt16(c.green * 160 / 256);
        c.blue = UInt16(c.blue * 200 / 256);
    }
    return c;
}

// RGBA pixels (width x height) stretched over the rectangle, transformed, blended by alpha.
void PlotPixels(const std::vector<UInt8>& rgba, int width, int height, const Rect& to, IconTransformType t)
{
    const int w = to.right - to.left, h = to.bottom - to.top;
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0)
        return;
    // The port's foreground colour is noted here and put back after the loop, so later drawing by
    // the caller keeps its colour.
    RGBColor saved{};
    GetForeColor(&saved);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Takes the nearest source pixel without smoothing. For a 32-pixel image drawn 16
            // wide, x = 5 reads column 10; drawn 64 wide, it reads column 2.
            int sx = x * width / w, sy = y * height / h;
            const UInt8* px = &rgba[(size_t(sy) * size_t(width) + size_t(sx)) * 4];
            if (px[3] == 0)
                continue;
            RGBColor c = Transformed(px[0], px[1], px[2], t);
            SInt16 ph = SInt16(to.left + x), pv = SInt16(to.top + y);
            // Only partly transparent pixels need the one beneath them read back. White at alpha
            // 128 over black gives 65535 * 128 / 255 = 32896.
            if (px[3] < 255) {
                RGBColor under{};
                GetCPixel(ph, pv, &under);
                auto mix = [&](UInt16 a, UInt16 b) { return UInt16((a * px[3] + b * (255 - px[3])) / 255); };
                c = {mix(c.red, under.red), mix(c.green, under.green), mix(c.blue, under.blue)};
            }
            SetCPixel(ph, pv, &c);
        }
    }
    RGBForeColor(&saved);
}

void Plot(const Image& img, const Rect& sq, int side, IconTransformType t)
{
    if (!img.size || side <= 0)
        return;
    PlotPixels(img.rgba, img.size, img.size, Rect{sq.top, sq.left, SInt16(sq.top + side), SInt16(sq.left + side)}, t);
}

// An image of its own size placed in the rectangle by the alignment; one larger than the
// rectangle is made smaller to fit, keeping its proportions.
Rect Placed(const Rect& r, int width, int height, IconAlignmentType align)
{
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    int w = width, h = height;
    if (w > rw || h > rh) {
        // Compares the proportions by cross-multiplying, which avoids fractions. A 64 by 32 icon
        // in a 32 by 32 rectangle has 2048 > 1024, so the width is the limit and the result is 32
        // by 16. The minimum of 1 stops a very thin icon from losing its other dimension.
        if (long(w) * rh > long(h) * rw) {
            h = std::max(1, int(long(h) * rw / w));
            w = rw;
        } else {
            w = std::max(1, int(long(w) * rh / h));
            h = rh;
        }
    }
    return Aligned(r, w, h, align);
}

}  // namespace

OSErr RegisterIconRefFromResource(OSType creator, OSType iconType, const FSSpec* file, SInt16 resID, IconRef* out)
{
    if (out)
        *out = nullptr;
    Elements e;
    if (file) {
        // Opening a resource file makes it the current one, so the caller's file is remembered and
        // set again once the data has been read.
        SInt16 saved = CurResFile();
        SInt16 ref = FSpOpenResFile(file, fsRdPerm);
        if (ref == -1)
            return ResError() != noErr ? ResError() : OSErr(fnfErr);
        UseResFile(ref);
        // Looks in this file alone, so an icon with the same ID in another open file isn't taken
        // by mistake. The bytes are copies and outlive the closing of the file.
        e = LoadResources(resID, true);
        CloseResFile(ref);
        UseResFile(saved);
    } else {
        e = LoadResources(resID, false);
    }
    // Finding no resource at all is reported here; resources that exist but can't be decoded give
    // noIconDataAvailableErr from Register.
    if (e.empty())
        return resNotFound;
    return Register(creator, iconType, e, out);
}

OSErr RegisterIconRefFromIconFamily(OSType creator, OSType iconType, IconFamilyHandle family, IconRef* out)
{
    if (out)
        *out = nullptr;
    if (!family || !*family)
        return paramErr;
    Elements e;
    // Unlike the resource path, a damaged family is refused outright. The handle is only read and
    // stays with the caller.
    if (!ParseFamily(reinterpret_cast<const UInt8*>(*family), GetHandleSize(family), e))
        return paramErr;
    return Register(creator, iconType, e, out);
}

OSErr UnregisterIconRef(OSType creator, OSType iconType)
{
    auto& r = R();
    auto it = r.byKey.find({creator, iconType});
    if (it == r.byKey.end())
        return noSuchIconErr;
    IconRef ref = it->second;
    // The key goes before the share is released, so the map never points to a deleted icon. Anyone
    // else holding a share can still plot it.
    r.byKey.erase(it);
    ref->registered = false;
    return ReleaseIconRef(ref);
}

OSErr GetIconRef(SInt16, OSType creator, OSType iconType, IconRef* out)
{
    if (!out)
        return paramErr;
    auto it = R().byKey.find({creator, iconType});
    if (it == R().byKey.end()) {
        *out = nullptr;
        return noSuchIconErr;
    }
    *out = it->second;
    // Each successful call adds a share that the caller must release.
    ++it->second->owners;
    return noErr;
}

// Looks the pointer up in the live list without following it, so a reference already deleted can
// be tested too.
Boolean IsValidIconRef(IconRef ref)
{
    auto& live = R().live;
    return ref && std::find(live.begin(), live.end(), ref) != live.end();
}

OSErr AcquireIconRef(IconRef ref)
{
    if (!IsValidIconRef(ref))
        return invalidIconRefErr;
    ++ref->owners;
    return noErr;
}

OSErr ReleaseIconRef(IconRef ref)
{
    if (!IsValidIconRef(ref))
        return invalidIconRefErr;
    if (--ref->owners == 0) {
        auto& live = R().live;
        // Leaves the live list before being deleted, so that later calls with the same reference
        // are refused.
        live.erase(std::remove(live.begin(), live.end(), ref), live.end());
        ref->magic = 0;
        delete ref;
    }
    return noErr;
}

OSErr GetIconRefOwners(IconRef ref, UInt16* owners)
{
    if (!IsValidIconRef(ref) || !owners)
        return invalidIconRefErr;
    *owners = ref->owners;
    return noErr;
}

OSErr PlotIconRef(const Rect* r, IconAlignmentType align, IconTransformType t, IconServicesUsageFlags, IconRef ref)
{
    if (!r)
        return paramErr;
    if (!IsValidIconRef(ref))
        return invalidIconRefErr;
    int side = 0;
    Rect sq = Square(*r, align, &side);
    Plot(Pick(ref, side), sq, side, t);
    return noErr;
}

Boolean PtInIconRef(const Point* pt, const Rect* r, IconAlignmentType align, IconServicesUsageFlags, IconRef ref)
{
    if (!pt || !r || !IsValidIconRef(ref))
        return false;
    int side = 0;
    Rect sq = Square(*r, align, &side);
    // PtInRect leaves out the right and bottom edges, which keeps the pixel computed below inside
    // the image.
    if (!PtInRect(*pt, &sq) || side <= 0)
        return false;
    const Image& img = Pick(ref, side);
    if (!img.size)
        return false;
    // Scales the point back to image pixels as in plotting: with a 32-pixel image drawn 64 wide,
    // 10 pixels in is column 5.
    int sx = (pt->h - sq.left) * img.size / side, sy = (pt->v - sq.top) * img.size / side;
    // Any opacity above zero is a hit, so soft edges count as part of the icon.
    return img.rgba[(size_t(sy) * size_t(img.size) + size_t(sx)) * 4 + 3] != 0;
}

OSErr NewIconSuite(IconSuiteRef* out)
{
    if (!out)
        return paramErr;
    Handle h = NewHandle(sizeof(Suite*));
    if (!h)
        return memFullErr;
    auto* s = new Suite;
    std::memcpy(*h, &s, sizeof s);
    *out = h;
    return noErr;
}

OSErr GetIconSuite(IconSuiteRef* out, SInt16 resID, IconSelectorValue selector)
{
    if (!out)
        return paramErr;
    *out = nullptr;
    static constexpr std::pair<OSType, IconSelectorValue> kSel[] = {
        {kLarge1BitMask, kSelectorLarge1Bit}, {kLarge4BitData, kSelectorLarge4Bit},
        {kLarge8BitData, kSelectorLarge8Bit}, {kSmall1BitMask, kSelectorSmall1Bit},
        {kSmall4BitData, kSelectorSmall4Bit}, {kSmall8BitData, kSelectorSmall8Bit}};
    IconSuiteRef suite = nullptr;
    if (OSErr err = NewIconSuite(&suite); err != noErr)
        return err;
    bool any = false;
    for (auto [type, bit] : kSel) {
        if (!(selector & bit))
            continue;
        Handle h = GetResource(type, resID);
        if (!h)
            continue;
        Handle copy = h;
        // Replaces copy with a new handle to the same data, since the suite must own its handles
        // and the resource is released next. If copying fails, copy still equals h and the type is
        // left out.
        HandToHand(&copy);
        ReleaseResource(h);
        if (copy && copy != h) {
            AddIconToSuite(copy, suite, type);
            any = true;
        }
    }
    if (!any) {
        // A suite without a single icon isn't handed out; the caller gets an error and a null
        // reference.
        DisposeIconSuite(suite, true);
        return resNotFound;
    }
    *out = suite;
    return noErr;
}

// The suite keeps the handle itself, not a copy. An earlier handle of the same type is disposed
// of, unless it is the very one being added again.
OSErr AddIconToSuite(Handle data, IconSuiteRef suite, ResType type)
{
    Suite* s = SuiteOf(suite);
    if (!s)
        return paramErr;
    auto it = s->icons.find(type);
    if (it != s->icons.end() && it->second != data)
        DisposeHandle(it->second);
    s->icons[type] = data;
    return noErr;
}

OSErr GetIconFromSuite(Handle* data, IconSuiteRef suite, ResType type)
{
    Suite* s = SuiteOf(suite);
    if (!s || !data)
        return paramErr;
    auto it = s->icons.find(type);
    *data = it == s->icons.end() ? nullptr : it->second;
    // A type the suite lacks gives a null handle together with paramErr. A handle that is found
    // still belongs to the suite.
    return *data ? OSErr(noErr) : OSErr(paramErr);
}

OSErr DisposeIconSuite(IconSuiteRef suite, Boolean disposeData)
{
    Suite* s = SuiteOf(suite);
    if (!s)
        return paramErr;
    // Without disposeData the icon handles survive, and whoever still holds them must dispose of
    // them.
    if (disposeData)
        for (auto& [type, h] : s->icons)
            DisposeHandle(h);
    s->magic = 0;
    delete s;
    DisposeHandle(suite);
    return noErr;
}

OSErr PlotIconSuite(const Rect* r, IconAlignmentType align, IconTransformType t, IconSuiteRef suite)
{
    Suite* s = SuiteOf(suite);
    if (!s || !r)
        return paramErr;
    Elements e;
    // The handles are read afresh on each call, so data changed since the last plot shows up in
    // the next.
    for (auto& [type, h] : s->icons)
        e[type] = Bytes(h);
    Image large = Decode(e, true), small = Decode(e, false);
    int side = 0;
    Rect sq = Square(*r, align, &side);
    const Image& img = (side > 16 && large.size) ? large : (small.size ? small : large);
    if (!img.size)
        return noMaskFoundErr;
    Plot(img, sq, side, t);
    return noErr;
}

OSErr PlotIconID(const Rect* r, IconAlignmentType align, IconTransformType t, SInt16 resID)
{
    IconSuiteRef suite = nullptr;
    if (OSErr err = GetIconSuite(&suite, resID, kSelectorAllAvailableData); err != noErr)
        return err;
    // The error is kept until the temporary suite and its copied data have been disposed of.
    OSErr err = PlotIconSuite(r, align, t, suite);
    DisposeIconSuite(suite, true);
    return err;
}

OSErr IconSuiteToIconFamily(IconSuiteRef suite, IconSelectorValue, IconFamilyHandle* out)
{
    Suite* s = SuiteOf(suite);
    if (!s || !out)
        return paramErr;
    // The four zero bytes hold the place of the total length, known only once all the elements are
    // in.
    std::vector<UInt8> bytes = {'i', 'c', 'n', 's', 0, 0, 0, 0};
    auto put32 = [&](UInt32 v) {
        for (int k = 3; k >= 0; --k)
            bytes.push_back(UInt8(v >> (8 * k)));
    };
    for (auto& [type, h] : s->icons) {
        auto data = Bytes(h);
        put32(type);
        // The stored length counts the type and length fields, as ParseFamily expects. A single
        // 256-byte element is written as 264, and the whole family comes to 272.
        put32(UInt32(data.size() + 8));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    UInt32 total = UInt32(bytes.size());
    for (int k = 0; k < 4; ++k)
        bytes[size_t(4 + k)] = UInt8(total >> (8 * (3 - k)));
    Handle h = NewHandle(Size(bytes.size()));
    if (!h)
        return memFullErr;
    std::memcpy(*h, bytes.data(), bytes.size());
    *out = h;
    return noErr;
}

OSErr PlotCIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform, CIconHandle theCIcon)
{
    if (!theRect)
        return paramErr;
    int width = 0, height = 0;
    std::vector<UInt8> rgba;
    if (!qd::ColorIconRGBA(theCIcon, width, height, rgba))
        return invalidIconRefErr;
    // Goes through Placed rather than Square, since a colour icon need not be square and isn't
    // enlarged.
    PlotPixels(rgba, width, height, Placed(*theRect, width, height, align), transform);
    return noErr;
}
