/*
 * Builds synthetic scanned pages in memory and supplies the helpers that turn them into bits,
 * pictures and overlap scores. MakeDocument draws text and tables through a DocumentPainter into
 * an oversized Canvas, averages that down into the page's RGB, paints the queued photos straight
 * into the result, then adds paper noise and measures the ink. The drawing code works on
 * QuickDraw's current port, so a Canvas has to be alive around it. Words and noise come from fixed
 * seeds and pixel positions, which makes a page repeatable. The one-bit converters start from
 * Luminance, and the rectangle scores rest on Area and Intersection.
 */
#include "testsupport/DocumentPages.h"

#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/quickdraw/QDTestAPI.h"
#include "platform/quickdraw/QDText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace testpages {

namespace {

// Levels a halftone treats as white and as black.
constexpr uint8_t kWhitePoint = 230;
// Paper leaves AddPaperNoise with a luminance of 244 plus or minus 3, well above the white point.
// Solid text ink of about 24, 24, 28 ends near 22 plus at most 3, so it just stays within the
// black point. Changing the ink colour, the paper tint or the noise amplitude can break either
// margin.
constexpr uint8_t kBlackPoint = 25;

// Pages are drawn at this multiple of their resolution and reduced, so text has the soft
// edges of a scan.
constexpr int kOversample = 2;

// A deterministic stream of numbers: the same page every run.
class Random {
public:
    // The multiplication, wrapping at 32 bits, spreads the small neighbouring seeds the layouts
    // use far apart, so that adjacent items do not start on similar states.
    explicit Random(uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    uint32_t Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of a generator with a power-of-two modulus repeat after short periods, so
        // the lowest eight are dropped and 24 bits remain.
        return m_state >> 8;
    }
    // n must be positive, as it is the divisor; the result runs from 0 to n - 1.
    int Below(int n) { return int(Next() % uint32_t(n)); }

private:
    uint32_t m_state;
};

// Noise in [-amplitude, amplitude] that depends only on the position.
int Noise(int x, int y, int amplitude)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // With amplitude 3 the remainder is 0 to 6, and subtracting 3 gives -3 to 3.
    return int(h % uint32_t(2 * amplitude + 1)) - amplitude;
}

uint8_t Clamp8(double v)
{
    // Clamping comes first because converting a double outside the range of uint8_t is undefined.
    // The fraction is cut off, not rounded: 254.9 becomes 254.
    return uint8_t(std::clamp(v, 0.0, 255.0));
}

// Four edge positions measured from the page's top left corner, not a position and a size. The
// order differs from Rect, which starts with top.
struct Inches {
    double left, top, right, bottom;
};

// The offscreen world a page is drawn into, current while it lives.
class Canvas {
public:
    // The current port is saved before anything changes. If the world cannot be made, the throw
    // comes before SetGWorld, so the caller's port is still current, which matters because the
    // destructor does not run then. Sizes must fit SInt16: the largest page, 3507 rows at 300 dpi,
    // doubles to 7014.
    Canvas(int width, int height) : m_width(width), m_height(height)
    {
        Rect bounds{0, 0, SInt16(height), SInt16(width)};
        GetGWorld(&m_savedPort, &m_savedDevice);
        if (NewGWorld(&m_world, 32, &bounds, nullptr, nullptr, 0) != noErr)
            throw std::runtime_error("no offscreen world for the page");
        SetGWorld(m_world, nullptr);
        LockPixels(GetGWorldPixMap(m_world));
        EraseRect(&bounds);
    }
    ~Canvas()
    {
        // The old port comes back before the world is disposed of, so the current port does not
        // refer to freed memory. Nested canvases must therefore end in reverse order of creation.
        SetGWorld(m_savedPort, m_savedDevice);
        DisposeGWorld(m_world);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint8_t* Pixel(int x, int y)
    {
        PixMapHandle pm = GetGWorldPixMap(m_world);
        // Rows are stepped by the pixmap's own row bytes, which may exceed width x 4. Each pixel
        // takes four bytes, with red, green and blue in bytes 1 to 3, as Put fills them.
        return reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm)) + size_t(y) * size_t(GetPixRowBytes(pm)) + size_t(x) * 4;
    }
    // Expects exactly the canvas's dimensions, three bytes per pixel without row padding; the size
    // is not checked.
    void Put(const std::vector<uint8_t>& rgb)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const uint8_t* in = &rgb[(size_t(y) * size_t(m_width) + size_t(x)) * 3];
                uint8_t* out = Pixel(x, y);
                out[1] = in[0];
                out[2] = in[1];
                out[3] = in[2];
            }
    }
    std::vector<uint8_t> Rgb() { return qdtest::PortRGB(m_world, nullptr, nullptr); }
    OSErr WritePNG(const std::string& path) { return qdtest::WritePortPNG(m_world, path); }

private:
    int m_width, m_height;
    GWorldPtr m_world = nullptr;
    CGrafPtr m_savedPort = nullptr;
    GDHandle m_savedDevice = nullptr;
};

// Text and Table draw at once into the current port at the oversampled scale, whereas Photo only
// queues. PaintPhotos must run after the page's RGB has been filled, since it writes there
// directly. Frames are recorded in page pixels, whatever the drawing scale.
class DocumentPainter {
public:
    explicit DocumentPainter(Page& page) : m_page(page) {}

    // A rectangle in page pixels from inches.
    Rect Frame(const Inches& in) const
    {
        auto px = [&](double v) { return SInt16(std::lround(v * m_page.resolution)); };
        return Rect{px(in.top), px(in.left), px(in.bottom), px(in.right)};
    }

    Rect Text(ItemKind kind, const Inches& where, uint32_t seed)
    {
        Rect frame = Frame(where);
        double points = kind == ItemKind::Heading ? 24 : kind == ItemKind::Text ? 10 : 7;
        Paragraphs(frame, points, kind == ItemKind::Heading ? bold : normal, seed, kind == ItemKind::Heading);
        // The ink bounds start out equal to the frame and are replaced by MeasureInk once the page
        // is finished.
        m_page.items.push_back({kind, frame, frame});
        return frame;
    }

    void Table(const Inches& where, int rows, int columns, uint32_t seed)
    {
        Rect frame = Frame(where);
        const int k = kOversample;
        PenSize(SInt16(k), SInt16(k));
        RGBColor ink{0x1000, 0x1000, 0x1000};
        RGBForeColor(&ink);
        // Takes page pixels. The pen hangs right and down from its point, so a pen of k by k
        // placed at multiples of k covers whole page pixels, and a rule stays one crisp pixel wide
        // after the reduction.
        auto line = [&](int x0, int y0, int x1, int y1) {
            MoveTo(SInt16(x0 * k), SInt16(y0 * k));
            LineTo(SInt16(x1 * k), SInt16(y1 * k));
        };
        const int w = frame.right - frame.left, h = frame.bottom - frame.top;
        for (int r = 0; r <= rows; ++r) {
            // Using h - 1 puts the last rule on the frame's last row, since the bottom edge is
            // excluded. For a frame from 775 to 955 with 5 rows, the rules fall at 775, 810, 846,
            // 882, 918 and 954.
            int y = frame.top + r * (h - 1) / rows;
            line(frame.left, y, frame.right - 1, y);
        }
        for (int c = 0; c <= columns; ++c) {
            int x = frame.left + c * (w - 1) / columns;
            line(x, frame.top, x, frame.bottom - 1);
        }
        PenSize(1, 1);
        Random random(seed);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // The same integer formulas as the rules, so the insets hold exactly despite the
                // truncation. In the example above the first row's text box runs from 778 to 808,
                // clear of the rules at 775 and 810.
                Rect cell{SInt16(frame.top + r * (h - 1) / rows + 3), SInt16(frame.left + c * (w - 1) / columns + 4),
                          SInt16(frame.top + (r + 1) * (h - 1) / rows - 2),
                          SInt16(frame.left + (c + 1) * (w - 1) / columns - 3)};
                // The first row is a bold, slightly larger header. Each cell draws its own seed
                // from the table's stream, and a cell too small for a word stays empty.
                Paragraphs(cell, r == 0 ? 8 : 7, r == 0 ? bold : normal, random.Next(), true);
            }
        m_page.items.push_back({ItemKind::Table, frame, frame});
    }

    // Painting is deferred because the reduction replaces the whole RGB buffer and would also
    // soften the photo's per-pixel grain.
    void Photo(const Inches& where, int style) { m_photos.push_back({Frame(where), style}); }

    // After the reduction: photos are painted at the page's own resolution.
    void PaintPhotos()
    {
        for (const PendingPhoto& p : m_photos) {
            PaintPhoto(p.frame, p.style);
            // Photos join the items after the text and tables, so the order of items is not the
            // order of the layout calls.
            m_page.items.push_back({ItemKind::Photo, p.frame, p.frame});
        }
    }

private:
    struct PendingPhoto {
        Rect frame;
        int style;
    };

    static std::string Word(Random& random)
    {
        static const char* const kSyllables[] = {"ve", "lo", "ra", "min", "tor", "sca", "nel", "dis",
                                                 "quo", "bar", "ten", "ul", "pri", "mor", "gal", "fe",
                                                 "ix", "son", "dra", "ki", "ma", "pe", "lu", "ost",
                                                 "ath", "bel", "cy", "hom", "tri", "wes"};
        std::string word;
        // The number of draws per word depends on the values drawn. Changing the syllable table or
        // adding a draw therefore alters the text that follows on the page's seeds.
        int syllables = 1 + random.Below(3);
        for (int i = 0; i < syllables; ++i)
            word += kSyllables[random.Below(int(std::size(kSyllables)))];
        return word;
    }

    // Fills frame (page pixels) with lines of words; a single line when `oneLine`.
    void Paragraphs(const Rect& frame, double points, Style face, uint32_t seed, bool oneLine)
    {
        const int k = kOversample;
        TextFont(applFont);
        TextFace(face);
        // Points become canvas pixels: 10 points at 150 dpi is 10 * 150 * 2 / 72, rounded to 42,
        // which the reduction brings to 21.
        TextSize(SInt16(std::lround(points * m_page.resolution * k / 72.0)));
        RGBColor ink{0x1800, 0x1800, 0x1C00};
        RGBForeColor(&ink);
        FontInfo info;
        GetFontInfo(&info);
        const int leading = int(std::lround((info.ascent + info.descent) * 1.2));
        const int left = frame.left * k, right = frame.right * k;
        Random random(seed);
        bool sentenceStart = true;
        // The first baseline sits one ascent below the top, and a line is drawn only if its
        // descenders still fit above the bottom. A frame too low for one line gets no text.
        for (int baseline = frame.top * k + info.ascent; baseline + info.descent <= frame.bottom * k;
             baseline += leading) {
            std::string line;
            for (;;) {
                std::string word = Word(random);
                if (sentenceStart)
                    word[0] = char(std::toupper(word[0]));
                // About one word in nine ends a sentence; the flag carries over to the next word,
                // across line breaks too, and capitalises it.
                sentenceStart = random.Below(9) == 0;
                if (sentenceStart)
                    word += '.';
                std::string longer = line.empty() ? word : line + " " + word;
                // A word that would overrun the right edge is discarded, not carried over; the
                // next line begins with a fresh one.
                if (TextWidth(longer.data(), 0, SInt16(longer.size())) > right - left)
                    break;
                line = longer;
            }
            // Not even one word fitted the width, so filling stops here.
            if (line.empty())
                break;
            MoveTo(SInt16(left), SInt16(baseline));
            DrawText(line.data(), 0, SInt16(line.size()));
            if (oneLine)
                break;
        }
    }

    void PaintPhoto(const Rect& frame, int style)
    {
        const double w = frame.right - frame.left, h = frame.bottom - frame.top;
        for (int y = frame.top; y < frame.bottom; ++y)
            for (int x = frame.left; x < frame.right; ++x) {
                // u and v run from 0 up to but not including 1, so the picture scales with its
                // frame.
                double u = (x - frame.left) / w, v = (y - frame.top) / h;
                double r, g, b;
                if (style == 0) {
                    // A landscape: sky, sun, hills.
                    double horizon = 0.45 + 0.08 * std::sin(6.0 * u) + 0.04 * std::sin(17.0 * u);
                    // The vertical distance is rescaled by h / w so both axes are in units of the
                    // width, which keeps the sun round in a frame of any shape. The horizon stays
                    // between 0.33 and 0.57, so neither division by it nor by 1 - horizon below
                    // can meet zero.
                    if (std::hypot(u - 0.75, (v - 0.2) * h / w) < 0.08) {
                        r = 230, g = 200, b = 120;
                    } else if (v < horizon) {
                        double t = v / horizon;
                        r = 50 + 40 * t, g = 80 + 40 * t, b = 130 + 30 * t;
                    } else {
                        double t = (v - horizon) / (1 - horizon);
                        double ridge = 0.5 + 0.5 * std::sin(25.0 * u + 9.0 * v);
                        r = 40 + 30 * t + 20 * ridge, g = 90 + 30 * t + 25 * ridge, b = 40 + 10 * t;
                    }
                } else {
                    // A portrait: a dark backdrop, a face, shoulders.
                    double face = std::hypot((u - 0.5) / 0.22, (v - 0.42) / 0.28);
                    // Both values are distances scaled to an ellipse, below 1 inside it. The
                    // shoulders are centred under the bottom edge and reach up to 1.05 - 0.35 =
                    // 0.70, just where the face ends at 0.42 + 0.28.
                    double shoulders = std::hypot((u - 0.5) / 0.45, (v - 1.05) / 0.35);
                    if (face < 1.0) {
                        double shade = 0.75 + 0.25 * (1.0 - face);
                        r = 200 * shade, g = 160 * shade, b = 130 * shade;
                    } else if (shoulders < 1.0) {
                        r = 60, g = 60, b = 110;
                    } else {
                        r = 40 + 25 * u, g = 35 + 10 * v, b = 50 + 20 * u;
                    }
                }
                // One value serves the three channels, so the grain changes brightness and not
                // hue.
                int n = Noise(x, y, 18);
                uint8_t* px = &m_page.rgb[(size_t(y) * size_t(m_page.width) + size_t(x)) * 3];
                px[0] = Clamp8(r + n);
                px[1] = Clamp8(g + n);
                px[2] = Clamp8(b + n);
            }
    }

    Page& m_page;
    std::vector<PendingPhoto> m_photos;
};

void DrawLayout(Layout layout, DocumentPainter& paint)
{
    switch (layout) {
    case Layout::Magazine:
        paint.Text(ItemKind::Heading, {0.7, 0.6, 7.57, 1.05}, 1);
        paint.Text(ItemKind::Text, {0.7, 1.3, 4.0, 3.3}, 2);
        paint.Photo({0.7, 3.55, 4.0, 5.45}, 0);
        paint.Text(ItemKind::Text, {0.7, 5.7, 4.0, 7.4}, 3);
        paint.Text(ItemKind::Text, {4.3, 1.3, 7.57, 2.6}, 4);
        paint.Photo({4.6, 2.85, 7.27, 5.2}, 1);
        paint.Text(ItemKind::SmallText, {4.3, 5.45, 7.57, 7.4}, 5);
        paint.Table({0.7, 7.75, 7.57, 9.55}, 5, 4, 6);
        paint.Text(ItemKind::SmallText, {0.7, 9.85, 7.57, 10.9}, 7);
        break;
    case Layout::Report:
        paint.Text(ItemKind::Heading, {0.8, 0.6, 6.5, 1.05}, 11);
        paint.Text(ItemKind::Text, {0.8, 1.35, 4.9, 4.6}, 12);
        paint.Photo({5.2, 1.35, 7.7, 4.6}, 1);
        paint.Photo({0.8, 4.9, 7.7, 7.0}, 0);
        paint.Text(ItemKind::SmallText, {0.8, 7.3, 3.6, 10.2}, 13);
        paint.Table({3.9, 7.3, 7.7, 9.3}, 6, 3, 14);
        break;
    }
}

void AddPaperNoise(Page& page)
{
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            uint8_t* px = &page.rgb[(size_t(y) * size_t(page.width) + size_t(x)) * 3];
            // The offsets shift the pattern against the photo grain, which uses the same hash at
            // the unshifted position.
            int n = Noise(x + 7, y + 3, 3);
            // The paper is a warm white.
            px[0] = Clamp8(px[0] * 246 / 255 + n);
            // Scaling instead of subtracting tints white strongly and leaves black almost alone:
            // 255 becomes 244, while 24 becomes 22.
            px[1] = Clamp8(px[1] * 244 / 255 + n);
            px[2] = Clamp8(px[2] * 238 / 255 + n);
        }
}

// The bounds of the darker pixels within each text and table frame.
void MeasureInk(Page& page)
{
    std::vector<uint8_t> lum = Luminance(page);
    for (PageItem& item : page.items) {
        if (item.kind == ItemKind::Photo)
            continue;
        // Starts inside out, so the first dark pixel sets all four edges. With no dark pixel it
        // stays inverted, and Area counts it as 0.
        Rect ink{SInt16(page.height), SInt16(page.width), 0, 0};
        // Looks two pixels past the frame for glyph edges that overhang it, clipped to the page.
        // At 75 dpi a quarter-inch gap is still about 19 pixels, so a neighbour's ink is not
        // picked up.
        for (int y = std::max<int>(item.frame.top - 2, 0); y < std::min<int>(item.frame.bottom + 2, page.height); ++y)
            for (int x = std::max<int>(item.frame.left - 2, 0); x < std::min<int>(item.frame.right + 2, page.width); ++x)
                if (lum[size_t(y) * size_t(page.width) + size_t(x)] < 200) {
                    ink.top = std::min<SInt16>(ink.top, SInt16(y));
                    ink.left = std::min<SInt16>(ink.left, SInt16(x));
                    ink.bottom = std::max<SInt16>(ink.bottom, SInt16(y + 1));
                    ink.right = std::max<SInt16>(ink.right, SInt16(x + 1));
                }
        item.ink = ink;
    }
}

std::vector<uint8_t> Reduce(const std::vector<uint8_t>& big, int width, int height)
{
    const int k = kOversample, bigWidth = width * k;
    std::vector<uint8_t> small(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx)
                        sum += big[((size_t(y * k + dy) * size_t(bigWidth)) + size_t(x * k + dx)) * 3 + size_t(c)];
                // The mean of a k by k block, truncated: two white and two black pixels give 510 /
                // 4 = 127.
                small[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = uint8_t(sum / (k * k));
            }
    return small;
}

std::vector<uint8_t> PackBits(int width, int height, const std::vector<bool>& black)
{
    // Rows start on a byte boundary. A width of 10 takes 2 bytes, pixel 9 is bit 0x40 of the
    // second, and the unused bits stay 0.
    const size_t rowBytes = size_t(width + 7) / 8;
    std::vector<uint8_t> bits(rowBytes * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (black[size_t(y) * size_t(width) + size_t(x)])
                bits[size_t(y) * rowBytes + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    return bits;
}

double Area(const Rect& r)
{
    return double(std::max(0, r.right - r.left)) * std::max(0, r.bottom - r.top);
}

// For rectangles that do not meet, the result is inverted; pass it to Area, which turns negative
// sides into 0.
Rect Intersection(const Rect& a, const Rect& b)
{
    return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right)};
}

void DrawOutlines(const std::vector<Outline>& outlines)
{
    PenSize(2, 2);
    for (const Outline& o : outlines) {
        RGBForeColor(&o.colour);
        // FrameRect draws inside the rectangle, so the outline covers the outermost two pixels of
        // the area it marks. Later outlines cover earlier ones.
        FrameRect(&o.rect);
    }
    PenSize(1, 1);
}

} // namespace

// The pointers refer into this page's items: they last only while the page lives and its items are
// not added to or reassigned.
std::vector<const PageItem*> Page::ItemsOf(ItemKind kind) const
{
    std::vector<const PageItem*> found;
    for (const PageItem& item : items)
        if (item.kind == kind)
            found.push_back(&item);
    return found;
}

Page MakeDocument(Layout layout, int resolution)
{
    if (resolution < 75 || resolution > 300)
        throw std::invalid_argument("page resolution out of range");
    Page page;
    // Must be set before painting, because Frame and the text sizes read it through the painter's
    // reference.
    page.resolution = resolution;
    const double widthInch = layout == Layout::Magazine ? 8.27 : 8.5;
    const double heightInch = layout == Layout::Magazine ? 11.69 : 11.0;
    page.width = int(widthInch * resolution);
    page.height = int(heightInch * resolution);
    {
        Canvas canvas(page.width * kOversample, page.height * kOversample);
        DocumentPainter paint(page);
        DrawLayout(layout, paint);
        // This assigns the whole buffer, so it has to come before PaintPhotos, which needs it at
        // full size and would otherwise be overwritten.
        page.rgb = Reduce(canvas.Rgb(), page.width, page.height);
        paint.PaintPhotos();
    }
    AddPaperNoise(page);
    // Measured last, on the tinted and noisy pixels that callers will see.
    MeasureInk(page);
    return page;
}

Page BlankPage(int width, int height, int resolution)
{
    Page page;
    page.width = width;
    page.height = height;
    page.resolution = resolution;
    page.rgb.assign(size_t(width) * size_t(height) * 3, 255);
    AddPaperNoise(page);
    return page;
}

std::vector<uint8_t> Luminance(const Page& page)
{
    std::vector<uint8_t> lum(size_t(page.width) * size_t(page.height));
    for (size_t i = 0; i < lum.size(); ++i) {
        const uint8_t* px = &page.rgb[i * 3];
        // The weights add up to 10, so white stays 255 and the sum cannot overflow the byte.
        lum[i] = uint8_t((3 * px[0] + 6 * px[1] + px[2]) / 10);
    }
    return lum;
}

std::vector<uint8_t> ThresholdBits(const Page& page, int level)
{
    std::vector<uint8_t> lum = Luminance(page);
    std::vector<bool> black(lum.size());
    for (size_t i = 0; i < lum.size(); ++i)
        black[i] = lum[i] < level;
    return PackBits(page.width, page.height, black);
}

std::vector<uint8_t> DitherBits(const Page& page)
{
    std::vector<uint8_t> lum = Luminance(page);
    // As a scanner's halftone mode: paper at or above the white point is white, ink at or below
    // the black point black; the levels between are spread as dots.
    std::vector<float> error(lum.size());
    // Snapping the ends first means plain paper and solid ink carry no error of their own, so they
    // do not produce stray dots. Floats are used because accumulated values can leave 0 to 255.
    for (size_t i = 0; i < lum.size(); ++i)
        error[i] = lum[i] >= kWhitePoint ? 255.0f : lum[i] <= kBlackPoint ? 0.0f : float(lum[i]);
    std::vector<bool> black(lum.size());
    const int w = page.width, h = page.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * size_t(w) + size_t(x);
            float value = error[i];
            black[i] = value < 128;
            // The difference between the wanted and the printed level goes to pixels not yet
            // visited. A value of 100 prints black and passes on 43.75 right, 18.75 below left,
            // 31.25 below and 6.25 below right, 100 in all. Shares that would leave the page are
            // dropped.
            float e = value - (black[i] ? 0.0f : 255.0f);
            if (x + 1 < w)
                error[i + 1] += e * 7 / 16;
            if (y + 1 < h) {
                // Without this test the index at the left edge would land on the last pixel of the
                // current row.
                if (x > 0)
                    error[i + size_t(w) - 1] += e * 3 / 16;
                error[i + size_t(w)] += e * 5 / 16;
                if (x + 1 < w)
                    error[i + size_t(w) + 1] += e * 1 / 16;
            }
        }
    return PackBits(w, h, black);
}

std::vector<uint16_t> Widen16(const std::vector<uint8_t>& samples)
{
    std::vector<uint16_t> wide(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        wide[i] = uint16_t(samples[i] * 257);
    return wide;
}

OSErr WriteOutlinedPNG(const Page& page, const std::vector<Outline>& outlines, const std::string& path)
{
    Canvas canvas(page.width, page.height);
    // The pixels go in before the outlines, which they would otherwise cover. DrawOutlines reaches
    // this canvas only because it is the current port.
    canvas.Put(page.rgb);
    DrawOutlines(outlines);
    return canvas.WritePNG(path);
}

OSErr WriteOutlinedBitsPNG(const std::vector<uint8_t>& bits, int width, int height,
                           const std::vector<Outline>& outlines, const std::string& path)
{
    Page page;
    page.width = width;
    page.height = height;
    // Starts white and blackens the set bits, without paper noise, so the picture shows the bits
    // exactly. The bits must be packed as PackBits does.
    page.rgb.assign(size_t(width) * size_t(height) * 3, 255);
    const size_t rowBytes = size_t(width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bits[size_t(y) * rowBytes + size_t(x) / 8] & (0x80 >> (x % 8)))
                std::memset(&page.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3], 0, 3);
    return WriteOutlinedPNG(page, outlines, path);
}

std::string PictureOutputPath(const std::string& folder, const std::string& name)
{
    const char* build = std::getenv("VELMORA_BUILD_DIR");
    // Falls back to the working directory when the variable is unset. Existing folders are fine;
    // failing to create one throws.
    std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "test-output" / folder;
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

double Overlap(const Rect& a, const Rect& b)
{
    double inter = Area(Intersection(a, b));
    // The shared part is counted in both areas, so it is taken off once. Two 10 by 10 squares
    // shifted by 5 share 50 of 150, giving 0.33. Two empty rectangles give 0.
    double both = Area(a) + Area(b) - inter;
    return both > 0 ? inter / both : 0.0;
}

// Not symmetric: a 10 by 10 square inside a 20 by 20 one is covered fully, the larger one only by
// 0.25.
double Covered(const Rect& a, const Rect& b)
{
    double whole = Area(a);
    return whole > 0 ? Area(Intersection(a, b)) / whole : 0.0;
}

Match BestMatch(const Rect& target, const std::vector<Rect>& candidates)
{
    Match best{-1, 0.0};
    for (size_t i = 0; i < candidates.size(); ++i) {
        double o = Overlap(target, candidates[i]);
        // Being strict, this keeps the first of equal candidates and leaves the index at -1 when
        // nothing overlaps.
        if (o > best.overlap)
            best = {int(i), o};
    }
    return best;
}

} // namespace testpages
