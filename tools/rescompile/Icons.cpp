/*
 * Turns decoded PNG images into the bytes of icon resources. LoadPng produces straight-alpha RGBA
 * images, and EncodeIcon chooses a source for the size a type needs, resamples it when the size
 * differs, and packs the pixels as 1-bit rows, palette indexes or PNG data. The 'icns' case calls
 * EncodeIcon again for its two black-and-white members and then adds PNG elements. Errors go
 * through Context::fail, which throws, so whatever a function holds must be released before that
 * call. The list of sources must not be empty, since its front element is read without a check.
 */
#include "Icons.h"

#include "platform/quickdraw/ColorIconFormat.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rescompile {

namespace {

// Picks the narrowest source at least as wide as size, or the widest one when none reaches it.
// With widths 16, 48 and 128, size 32 takes 48 and size 512 takes 128. Equal widths keep the
// earlier source, because both comparisons are strict.
const Image& SourceFor(const std::vector<Image>& sources, int size)
{
    const Image* atLeast = nullptr;
    const Image* largest = &sources.front();
    for (const Image& s : sources) {
        if (s.width >= size && (!atLeast || s.width < atLeast->width))
            atLeast = &s;
        if (s.width > largest->width)
            largest = &s;
    }
    return atLeast ? *atLeast : *largest;
}

Image Sized(const std::vector<Image>& sources, int size)
{
    const Image& s = SourceFor(sources, size);
    // The source was chosen by width alone, so height is compared too before the pixels are used
    // unchanged; anything else becomes exactly size x size.
    return s.width == size && s.height == size ? s : Resample(s, size);
}

// Alpha is cut at half: 128 and up counts as opaque, so soft edges become hard ones. The index i
// counts pixels, not bytes.
bool Opaque(const Image& img, int i) { return img.rgba[size_t(i) * 4 + 3] >= 128; }

// The weights add up to 1000, so the limit of 128000 is a brightness of 128. Pure red gives 76245
// and is dark, pure green gives 149685 and is not. A transparent pixel is never dark, whatever
// colour it carries.
bool Dark(const Image& img, int i)
{
    const uint8_t* p = &img.rgba[size_t(i) * 4];
    return Opaque(img, i) && (299 * p[0] + 587 * p[1] + 114 * p[2]) < 128000;
}

// 1-bit rows, most significant bit first.
void PutBits(Bytes& out, const Image& img, bool (*pixel)(const Image&, int))
{
    // The width must be a multiple of 8, because the inner loop reads eight pixels without
    // checking the row's end; callers pass 16 or 32. The leftmost pixel sets 0x80, and a 32x32
    // image yields 128 bytes.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; x += 8) {
            uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
                if (pixel(img, y * img.width + x + b))
                    byte |= uint8_t(0x80 >> b);
            out.push_back(byte);
        }
}

// Linear search by squared distance, weighted 3, 4 and 2 for red, green and blue. A tie keeps the
// lower index. Alpha is ignored, so callers test opacity first, and the result is a byte, so a
// palette may hold at most 256 entries.
uint8_t Nearest(const std::vector<uint32_t>& palette, const uint8_t* p)
{
    // Negative means no entry has been measured yet; real distances are zero or more.
    long bestDistance = -1;
    uint8_t best = 0;
    for (size_t i = 0; i < palette.size(); ++i) {
        long dr = long(palette[i] >> 16 & 0xFF) - p[0];
        long dg = long(palette[i] >> 8 & 0xFF) - p[1];
        long db = long(palette[i] & 0xFF) - p[2];
        long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = uint8_t(i);
        }
    }
    return best;
}

// Colour icons: transparent pixels are white (index 0); the mask of the '#' type hides them.
void PutIndexed(Bytes& out, const Image& img, int depth)
{
    // At depth 8 a byte holds one pixel; at depth 4 it holds two, the left one in the high half,
    // so indexes 5 and 10 give 0x5A. The pixel count must be even at depth 4, or the last read
    // would pass the end.
    const auto& palette = depth == 8 ? SystemPalette8() : SystemPalette4();
    int pixels = img.width * img.height;
    for (int i = 0; i < pixels; i += 8 / depth) {
        uint8_t byte = 0;
        for (int k = 0; k < 8 / depth; ++k) {
            uint8_t index = Opaque(img, i + k) ? Nearest(palette, &img.rgba[size_t(i + k) * 4]) : 0;
            byte = uint8_t(byte << depth | index);
        }
        out.push_back(byte);
    }
}

// A colour icon at the source's own size: 8-bit pixels with the source's own colours when
// there are few enough (index 0 white, under the mask's holes), else the nearest of the system
// palette; the mask is the opaque pixels, the black-and-white image the dark ones.
Bytes EncodeColorIcon(const Image& img, Context& ctx, int line)
{
    if (img.width >= cicn::kMaxSide || img.height >= cicn::kMaxSide)
        ctx.fail(line, "'cicn' images must be smaller than " + std::to_string(cicn::kMaxSide) + " pixels a side");
    const int pixels = img.width * img.height;
    // White takes index 0 before any pixel is seen, so holes, whose index stays 0, are white, and
    // opaque white pixels share that entry. That leaves 255 places for other colours.
    std::vector<uint32_t> colours{0xFFFFFF};
    std::vector<uint8_t> indexes(size_t(pixels), 0), mask(size_t(pixels), 0), bw(size_t(pixels), 0);
    bool exact = true;
    for (int i = 0; i < pixels && exact; ++i) {
        if (!Opaque(img, i))
            continue;
        const uint8_t* p = &img.rgba[size_t(i) * 4];
        const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        auto at = std::find(colours.begin(), colours.end(), rgb);
        if (at == colours.end()) {
            // An index has to fit in a byte. One more colour than the table can hold clears exact,
            // which also ends the loop.
            if (colours.size() == 256)
                exact = false;
            else
                colours.push_back(rgb);
        }
    }
    // The gathered colours are dropped as a whole, not mixed with the system palette. Index 0 is
    // white there too, so holes keep their meaning.
    if (!exact)
        colours = SystemPalette8();
    for (int i = 0; i < pixels; ++i) {
        mask[size_t(i)] = Opaque(img, i);
        bw[size_t(i)] = Dark(img, i);
        if (!Opaque(img, i))
            continue;
        const uint8_t* p = &img.rgba[size_t(i) * 4];
        const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        // With exact set, the search cannot miss: the first pass added the colour of each opaque
        // pixel.
        indexes[size_t(i)] = exact ? uint8_t(std::find(colours.begin(), colours.end(), rgb) - colours.begin())
                                   : Nearest(colours, p);
    }
    std::vector<RGBColor> table;
    // Multiplying by 257 repeats the byte in both halves of the 16-bit component: 0xFF becomes
    // 0xFFFF and 0x80 becomes 0x8080.
    for (uint32_t c : colours)
        table.push_back(RGBColor{UInt16((c >> 16 & 0xFF) * 257), UInt16((c >> 8 & 0xFF) * 257), UInt16((c & 0xFF) * 257)});
    return cicn::Encode8(img.width, img.height, indexes, table, mask, bw);
}

// The length counts the 8 bytes of tag and length as well as the data, so 256 bytes of 'ICN#' data
// are written with length 264.
void PutElement(Bytes& out, const char (&type)[5], const Bytes& data)
{
    PutBE32(out, Code(type));
    PutBE32(out, int64_t(data.size() + 8));
    out.insert(out.end(), data.begin(), data.end());
}

} // namespace

// Built once, on the first call, and returned by reference. The order matters because encoded
// pixels are positions in it: 215 cube colours, 40 ramp colours and black make 256, with white at
// 0 and black at 255.
const std::vector<uint32_t>& SystemPalette8()
{
    static const std::vector<uint32_t> palette = [] {
        std::vector<uint32_t> p;
        // The 6x6x6 cube from white down, without its black corner...
        for (int i = 0; i < 215; ++i) {
            // Blue changes fastest and red slowest: entry 1 is FFFFCC, entry 36 is CCFFFF, and
            // entry 214, the last, is 000033.
            uint32_t r = 0xFF - 0x33 * uint32_t(i / 36), g = 0xFF - 0x33 * uint32_t(i / 6 % 6), b = 0xFF - 0x33 * uint32_t(i % 6);
            p.push_back(r << 16 | g << 8 | b);
        }
        // ...then ramps of red, green, blue and grey between the cube's steps, and black.
        const uint32_t ramp[] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
        // Red lands at indexes 215 to 224, green at 225 to 234, blue at 235 to 244, and the grey
        // ramp below at 245 to 254.
        for (int shift : {16, 8, 0})
            for (uint32_t v : ramp)
                p.push_back(v << shift);
        for (uint32_t v : ramp)
            p.push_back(v << 16 | v << 8 | v);
        p.push_back(0);
        return p;
    }();
    return palette;
}

// White must stay first, since PutIndexed writes 0 for transparent pixels. Nothing may be
// reordered, as the position is the stored pixel value.
const std::vector<uint32_t>& SystemPalette4()
{
    static const std::vector<uint32_t> palette = {
        0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
        0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    return palette;
}

Image LoadPng(const std::string& path, Context& ctx, int line, bool square)
{
    png_image image;
    // libpng's simplified API expects a cleared structure with only the version set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        ctx.fail(line, "cannot read PNG " + path + ": " + image.message);
    // Asking for RGBA makes libpng convert whatever the file holds to four bytes a pixel. It must
    // be set before PNG_IMAGE_SIZE and the final read, which both depend on it.
    image.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = int(image.width);
    out.height = int(image.height);
    // Checked before the buffer is allocated, which limits it to 4096 x 4096 x 4 bytes, or 64 MiB.
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        // fail throws, so the reader's state has to be freed first.
        png_image_free(&image);
        ctx.fail(line, "PNG " + path + " must be between 1 and 4096 pixels on each side");
    }
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        ctx.fail(line, "cannot decode PNG " + path + ": " + message);
    }
    if (square && out.width != out.height)
        ctx.fail(line, "icon PNG " + path + " is not square (" + std::to_string(out.width) + "x" +
                           std::to_string(out.height) + ")");
    // Recorded only once the file has been decoded and its shape accepted.
    ctx.dependencies.push_back(path);
    return out;
}

// Each target pixel averages the source rectangle it covers, with partly covered pixels weighted
// by their overlap. Going from 48 to 32 the step is 1.5, so target column 1 covers 1.5 to 3.0:
// half of source column 1 and all of column 2. A source that is not square is stretched to fit.
Image Resample(const Image& src, int size)
{
    Image out;
    out.width = out.height = size;
    out.rgba.assign(size_t(size) * size_t(size) * 4, 0);
    const double sx = double(src.width) / size, sy = double(src.height) / size;
    for (int ty = 0; ty < size; ++ty)
        for (int tx = 0; tx < size; ++tx) {
            double x0 = tx * sx, x1 = x0 + sx, y0 = ty * sy, y1 = y0 + sy;
            double acc[4] = {0, 0, 0, 0}, area = 0;
            // The test against the source height, like the one for width below, stops a rounding
            // error in the upper edge from reaching a row past the end.
            for (int y = int(y0); y < int(std::ceil(y1)) && y < src.height; ++y) {
                double wy = std::min(y1, double(y + 1)) - std::max(y0, double(y));
                for (int x = int(x0); x < int(std::ceil(x1)) && x < src.width; ++x) {
                    double w = wy * (std::min(x1, double(x + 1)) - std::max(x0, double(x)));
                    const uint8_t* p = &src.rgba[(size_t(y) * size_t(src.width) + size_t(x)) * 4];
                    double a = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c)
                        acc[c] += w * p[c] * a;
                    acc[3] += w * a;
                    area += w;
                }
            }
            uint8_t* q = &out.rgba[(size_t(ty) * size_t(size) + size_t(tx)) * 4];
            // Nothing visible was covered: the pixel stays at the zeros assigned above, and the
            // division by the summed alpha is avoided.
            if (area <= 0 || acc[3] <= 0)
                continue;
            // Colour is divided by the summed alpha, alpha by the area. Half opaque red and half
            // transparent gives red 255 with alpha 128, not a darkened red.
            for (int c = 0; c < 3; ++c)
                q[c] = uint8_t(std::lround(std::min(255.0, acc[c] / acc[3])));
            q[3] = uint8_t(std::lround(std::min(255.0, 255.0 * acc[3] / area)));
        }
    return out;
}

Bytes EncodePng(const Image& img, Context& ctx, int line)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(img.width);
    image.height = png_uint_32(img.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first pass only measures the size. The call is a libpng macro that takes the addresses
    // itself, hence image and size without an ampersand.
    if (!png_image_write_get_memory_size(image, size, 0, img.rgba.data(), 0, nullptr))
        ctx.fail(line, std::string("cannot encode PNG: ") + image.message);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.rgba.data(), 0, nullptr))
        ctx.fail(line, std::string("cannot encode PNG: ") + image.message);
    // The write stores the number of bytes it really used in size, so the buffer is cut to that.
    out.resize(size);
    return out;
}

// These are the types EncodeIcon has a branch for; a type added to one must be added to the other.
bool IsIconType(uint32_t type)
{
    for (uint32_t t : {Code("ICN#"), Code("ics#"), Code("icl4"), Code("icl8"), Code("ics4"), Code("ics8"),
                       Code("ICON"), Code("icns"), Code("cicn")})
        if (t == type)
            return true;
    return false;
}

Bytes EncodeIcon(uint32_t type, const std::vector<Image>& sources, Context& ctx, int line)
{
    Bytes out;
    if (type == Code("ICN#") || type == Code("ics#")) {
        Image img = Sized(sources, type == Code("ICN#") ? 32 : 16);
        // The black-and-white image comes first and its mask second, each the same length.
        PutBits(out, img, Dark);
        PutBits(out, img, Opaque);
    } else if (type == Code("ICON")) {
        PutBits(out, Sized(sources, 32), Dark);
    } else if (type == Code("icl4") || type == Code("icl8") || type == Code("ics4") || type == Code("ics8")) {
        // The type code itself says what to do: its third character tells large (32) from small
        // (16), and its last gives the depth.
        bool large = (type >> 8 & 0xFF) == 'l';
        PutIndexed(out, Sized(sources, large ? 32 : 16), (type & 0xFF) == '8' ? 8 : 4);
    } else if (type == Code("cicn")) {
        // Only the first source is used, at its own size and without resampling.
        out = EncodeColorIcon(sources.front(), ctx, line);
    } else if (type == Code("icns")) {
        // Elements are gathered apart because the container's header, written first, holds their
        // total length.
        Bytes body;
        PutElement(body, "ICN#", EncodeIcon(Code("ICN#"), sources, ctx, line));
        PutElement(body, "ics#", EncodeIcon(Code("ics#"), sources, ctx, line));
        int largest = 0;
        for (const Image& s : sources)
            largest = std::max(largest, s.width);
        // PNG elements up to the largest source: nothing is made up by enlarging.
        static const std::pair<int, const char*> pngTypes[] = {{16, "icp4"},  {32, "icp5"},  {64, "icp6"},
                                                               {128, "ic07"}, {256, "ic08"}, {512, "ic09"},
                                                               {1024, "ic10"}};
        for (auto& [size, name] : pngTypes) {
            // Sizes 16 and 32 are written even when that means enlarging. Beyond them the
            // ascending table allows stopping at the first size too large: a largest source of 200
            // gives 16, 32, 64 and 128.
            if (size > 32 && size > largest)
                break;
            Bytes png = EncodePng(Sized(sources, size), ctx, line);
            // Code takes only a five-character array, and name is a pointer here, so the same
            // packing is done by hand.
            PutBE32(body, (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
                              (uint32_t(uint8_t(name[2])) << 8) | uint8_t(name[3]));
            PutBE32(body, int64_t(png.size() + 8));
            body.insert(body.end(), png.begin(), png.end());
        }
        PutBE32(out, Code("icns"));
        PutBE32(out, int64_t(body.size() + 8));
        out.insert(out.end(), body.begin(), body.end());
    } else {
        ctx.fail(line, TypeName(type) + " is not an icon type");
    }
    return out;
}

} // namespace rescompile
