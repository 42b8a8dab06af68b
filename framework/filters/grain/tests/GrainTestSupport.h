// Shared pieces of the grain-reduction tests: parameter blocks made to order, a driver that
// runs a whole job through the row handshake as the final-image pipeline does, synthetic
// images, and a plain model of the pixel rule written from its definition.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "framework/filters/grain/VuvuR.h"
#include "framework/filters/tests/CraftedParamFile.h"

namespace grain_test {

// Sixteen characters, trailing blanks included. File writes it as the product id, and RunJob and
// OpenJob pass it to VuvuRInit, so both sides must use this same string or the lookup fails.
inline const std::string kProduct = "QZ-71045K       ";

// One record of the fourth table, in the units Body writes. seep10 and hist10 are radii in tenths
// of a pixel (25 is 2.5 pixels), and num / den is the share of the histogram shape that Model
// turns into its rank threshold.
struct Row {
    uint8_t sourceKind = 1, filmSubKind = 0;
    uint16_t group = 0;
    uint32_t resolutionLimit = 0xFFFFFFFF;
    uint8_t level = 0;
    uint8_t filterOn = 1;
    uint16_t seep10 = 25;
    uint32_t seepIndex = 0;
    uint16_t hist10 = 40;
    uint8_t num = 1, den = 3;
};

// Five points in thousandths: x is the share of the largest possible difference, y the share of
// full weight. x has to rise strictly and end at 1000, because Model divides by the gap between
// two points and relies on the last one to stop its search.
struct Curve {
    uint16_t y[5] = {1000, 900, 500, 0, 0};
    uint16_t x[5] = {0, 50, 110, 190, 1000};
};

// The defaults form a file that VuvuRInit accepts, so a test changes only the field it is about.
// The document types all map to group 0, the group of the default Row; change one and the other
// has to follow.
struct Block {
    std::vector<std::pair<uint16_t, uint16_t>> resolutions = {{1, 65535}};
    std::vector<std::pair<uint16_t, uint16_t>> documents = {
        {0, 0}, {0x1000, 0}, {0x2000, 0}, {0x3000, 0}, {0xF000, 0}};
    std::vector<Curve> curves = {Curve{}};
    std::vector<Row> rows = {Row{}};
    uint32_t timeStamp = 0x12345678;
    std::string tag = "GGPPSB  ";
    uint32_t version = 0x20000;
};

// Writes four tables back to back: resolutions, documents, curves, rows. Each has a 16-byte header
// starting with the record count, then fixed-size records. The default block takes 32 + 96 + 48 +
// 48 = 224 bytes.
inline std::vector<uint8_t> Body(const Block& b)
{
    using crafted::Put16;
    using crafted::Put32;
    std::vector<uint8_t> body;
    // Returns the offset of the first record, not a pointer, since the next resize may move the
    // bytes. The zero fill matters too: the loops below write only the named fields, and the gaps
    // between them stay 0.
    auto table = [&](size_t count, size_t size) {
        const size_t at = body.size();
        body.resize(at + 16 + count * size, 0);
        Put32(body, at, uint32_t(count));
        return at + 16;
    };
    size_t at = table(b.resolutions.size(), 16);
    for (auto [lo, hi] : b.resolutions) {
        Put16(body, at, lo);
        Put16(body, at + 4, hi);
        at += 16;
    }
    at = table(b.documents.size(), 16);
    for (auto [type, group] : b.documents) {
        Put16(body, at, type);
        Put16(body, at + 2, group);
        at += 16;
    }
    at = table(b.curves.size(), 32);
    for (const Curve& c : b.curves) {
        // The y values fill bytes 0 to 9 and the x values bytes 16 to 25 of the 32-byte record.
        for (int k = 0; k < 5; ++k) {
            Put16(body, at + 2 * k, c.y[k]);
            Put16(body, at + 16 + 2 * k, c.x[k]);
        }
        at += 32;
    }
    at = table(b.rows.size(), 32);
    for (const Row& r : b.rows) {
        body[at] = r.sourceKind;
        body[at + 1] = r.filmSubKind;
        Put16(body, at + 2, r.group);
        Put32(body, at + 4, r.resolutionLimit);
        body[at + 8] = r.level;
        body[at + 16] = r.filterOn;
        Put16(body, at + 18, r.seep10);
        Put32(body, at + 20, r.seepIndex);
        Put16(body, at + 24, r.hist10);
        body[at + 26] = r.num;
        body[at + 27] = r.den;
        at += 32;
    }
    return body;
}

inline std::vector<uint8_t> File(const Block& b, uint16_t devTypeOption = 0)
{
    crafted::Product p;
    p.id = kProduct;
    p.timeStamp = b.timeStamp;
    p.devTypeOption = devTypeOption;
    p.tag = b.tag;
    p.version = b.version;
    p.body = Body(b);
    return crafted::Build({crafted::Module{0x10A00, 0, {p}}});
}

// A file that cannot be opened gives an empty vector and no error, so callers have to check for
// that themselves.
inline std::vector<uint8_t> InstalledFile()
{
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// An image of packed rows.
struct Image {
    uint32_t width = 0, height = 0;
    uint16_t channels = 1, bits = 8;
    std::vector<uint8_t> bytes;

    Image() = default;
    Image(uint32_t w, uint32_t h, uint16_t c, uint16_t b)
        : width(w), height(h), channels(c), bits(b), bytes(size_t(w) * h * c * b / 8, 0) {}
    size_t rowBytes() const { return size_t(width) * channels * bits / 8; }
    // Channels are interleaved and rows carry no padding. In a three-channel image 150 wide,
    // channel 1 of pixel (2, 1) is sample (150 + 2) * 3 + 1 = 457, which at 16 bits is bytes 914
    // and 915.
    uint32_t get(uint32_t x, uint32_t y, int c) const
    {
        const size_t i = (size_t(y) * width + x) * channels + c;
        if (bits == 8)
            return bytes[i];
        uint16_t v;
        std::memcpy(&v, &bytes[2 * i], 2);
        return v;
    }
    // Keeps only the low 8 or 16 bits of v, so a value out of range wraps; clamp before calling.
    void set(uint32_t x, uint32_t y, int c, uint32_t v)
    {
        const size_t i = (size_t(y) * width + x) * channels + c;
        if (bits == 8) {
            bytes[i] = uint8_t(v);
        } else {
            const uint16_t w = uint16_t(v);
            std::memcpy(&bytes[2 * i], &w, 2);
        }
    }
    bool operator==(const Image&) const = default;
};

struct Request {
    uint16_t sourceKind = 1, filmSubKind = 0, documentType = 0x3000;
    uint32_t resolution = 1200;
    uint16_t level = 0;
};

// initError stays -1 until VuvuRInit has answered. Rows that were never produced remain zero in
// `out`.
struct RunResult {
    int initError = -1;
    int lineError = 0;
    int calls = 0;
    int firstOutputCall = -1;   // 0-based call that produced output row 0
    Image out;
};

// Runs a whole job as the pipeline does: bands of the given heights (the rest in one band),
// each row copied to `input`, `output` pointing at the band's next row, then calls with
// `input` 0 until every row is out.
inline RunResult RunJob(const std::vector<uint8_t>& file, const Image& in, const Request& q,
                     std::vector<uint32_t> bands = {})
{
    RunResult r;
    r.out = Image(in.width, in.height, in.channels, in.bits);
    vuvur::tagVUVUR_DOCUMENT_INFO doc{q.sourceKind, q.filmSubKind, q.documentType};
    vuvur::tagVUVUR_IMAGE_INFO info{in.width, in.height, q.resolution, q.resolution,
                                    in.channels, in.bits};
    vuvur::tagVUVUR_LINE_INFO line{};
    std::string product = kProduct;
    r.initError = vuvur::VuvuRInit(const_cast<uint8_t*>(file.data()), uint32_t(file.size()),
                                   product.data(), &doc, &info, q.level, &line);
    // No job was opened here, so VuvuREnd is skipped.
    if (r.initError != 0)
        return r;
    const size_t rb = in.rowBytes();
    uint32_t produced = 0;
    // The output address has to be set on each call, even on those that yield no row, so the calls
    // share this one-row buffer and only a produced row is copied on.
    std::vector<uint8_t> stage(rb);
    auto call = [&](const uint8_t* row) {
        if (line.input && row)
            std::memcpy(line.input, row, rb);
        line.output = stage.data();
        const int err = vuvur::VuvuRLine(&line);
        ++r.calls;
        if (err) {
            r.lineError = err;
            return false;
        }
        if (line.produced) {
            if (produced == 0)
                r.firstOutputCall = r.calls - 1;
            std::memcpy(&r.out.bytes[produced * rb], stage.data(), rb);
            ++produced;
        }
        return true;
    };
    uint32_t y = 0;
    size_t b = 0;
    while (y < in.height) {
        // Once the list is used up, the rest goes in one band. Heights are cut to what is left:
        // ten rows with bands 4, 4, 4 run as 4, 4, 2.
        uint32_t band = b < bands.size() ? bands[b++] : in.height - y;
        band = std::min(band, in.height - y);
        for (uint32_t i = 0; i < band; ++i, ++y)
            if (!call(&in.bytes[size_t(y) * rb]))
                goto done;
    }
    // The cap on calls, 184 for 30 rows, makes a job that never delivers its last row end the loop
    // instead of hanging the test.
    while (produced < in.height && r.calls < int(4 * in.height + 64))
        if (!call(nullptr))
            break;
done:
    vuvur::VuvuREnd();
    return r;
}

// The pixel rule written out plainly, pixel by pixel, from its definition.
inline Image Model(const Image& in, const Row& row, const Curve& curve)
{
    // Indexed by the summed 8-bit difference of three channels, 0 to 3 * 255. With the default
    // curve, index 51 is t = 0.0667, between the points 0.05 and 0.11, so y is 0.9 - 0.4 * 0.278 =
    // 0.789 and the weight is cut to 78.
    uint8_t weight[766];
    for (int i = 0; i <= 765; ++i) {
        const double t = i / 765.0;
        int k = 1;
        while (curve.x[k] / 1000.0 < t)
            ++k;
        const double x0 = curve.x[k - 1] / 1000.0, x1 = curve.x[k] / 1000.0;
        const double y0 = curve.y[k - 1] / 1000.0, y1 = curve.y[k] / 1000.0;
        weight[i] = uint8_t(std::trunc(100 * (y0 - (y0 - y1) * (t - x0) / (x1 - x0))));
    }
    auto inCircle = [](int dx, int dy, double r) { return std::sqrt(double(dx * dx + dy * dy)) <= r; };
    const double rs = row.seep10 / 10.0, rh = row.hist10 / 10.0;
    // The centre is left out because the sums below start with it at the fixed weight 100. Radius
    // 2.5 leaves 20 neighbours.
    auto inSeep = [&](int dx, int dy) { return !(dx == 0 && dy == 0) && inCircle(dx, dy, rs); };
    auto inHist = [&](int dx, int dy) { return inCircle(dx, dy, rh); };
    const int W = int(in.width), H = int(in.height);
    auto neighbour = [&](auto inShape, int x, int y, int dx, int dy, int c) {
        int nx = x + dx, ny = y + dy;
        if (nx >= 0 && nx < W && ny >= 0 && ny < H)
            return in.get(nx, ny, c);
        // Clamping never lengthens an offset, so the clamped pixel stays inside the circle. It can
        // miss the shape only by landing on the centre, which inSeep excludes, and then the centre
        // value is used.
        const int cx = std::clamp(nx, 0, W - 1), cy = std::clamp(ny, 0, H - 1);
        if (inShape(cx - x, cy - y))
            return in.get(cx, cy, c);
        return in.get(x, y, c);
    };
    // Differences and ranks use the top 8 bits at either depth, while the sums keep all 16.
    auto high = [&](uint32_t v) { return in.bits == 8 ? v : v >> 8; };
    int n = 0;
    for (int dy = -16; dy <= 16; ++dy)
        for (int dx = -16; dx <= 16; ++dx)
            n += inHist(dx, dy);
    // The default radius 4.0 covers n = 49 pixels with the centre, so a third gives T = 16. The
    // scan of 16 pixels each way limits the radii this model can follow.
    const int T = int(std::trunc(double(row.num) / row.den * n));
    Image out = in;
    if (!row.filterOn)
        return out;
    const int C = in.channels;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Starting at the centre's 100 keeps the divisor above zero even when every neighbour
            // weighs 0.
            uint64_t sum[3] = {}, weights = 100;
            for (int c = 0; c < C; ++c)
                sum[c] = 100ull * in.get(x, y, c);
            for (int dy = -16; dy <= 16; ++dy)
                for (int dx = -16; dx <= 16; ++dx) {
                    if (!inSeep(dx, dy))
                        continue;
                    int diff = 0;
                    for (int c = 0; c < C; ++c)
                        diff += std::abs(int(high(in.get(x, y, c))) -
                                         int(high(neighbour(inSeep, x, y, dx, dy, c))));
                    // One weight serves all channels of a neighbour. A grey difference is tripled
                    // to reach the same 0 to 765 scale: 17 becomes 51, weight 78.
                    const int w = weight[C == 1 ? 3 * diff : diff];
                    for (int c = 0; c < C; ++c)
                        sum[c] += uint64_t(neighbour(inSeep, x, y, dx, dy, c)) * w;
                    weights += w;
                }
            for (int c = 0; c < C; ++c) {
                const uint32_t v = high(in.get(x, y, c));
                int below = 0, same = 0;
                for (int dy = -16; dy <= 16; ++dy)
                    for (int dx = -16; dx <= 16; ++dx) {
                        if (!inHist(dx, dy))
                            continue;
                        const uint32_t u = high(neighbour(inHist, x, y, dx, dy, c));
                        below += u < v;
                        same += u == v;
                    }
                // Equal values count for neither side. With n = 49 and T = 16, 20 below and 5
                // equal leave 24 above, so the pixel is kept; with 10 below it takes the weighted
                // mean. Each channel decides for itself.
                const int above = n - (same + below);
                if (below < T || above < T)
                    out.set(x, y, c, uint32_t(sum[c] / weights));
            }
        }
    return out;
}

// Deterministic normal noise (Box-Muller over the 32-bit Mersenne twister).
class Noise {
public:
    explicit Noise(uint32_t seed) : m_gen(seed) {}
    double operator()()
    {
        // Adding 1 and dividing by 2^32 + 1 keeps u1 above 0, so the logarithm is finite.
        const double u1 = (m_gen() + 1.0) / 4294967297.0;
        const double u2 = m_gen() / 4294967296.0;
        return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    // Draws from the same sequence as operator(), so a call here shifts all the noise that
    // follows.
    uint32_t bits() { return m_gen(); }

private:
    std::mt19937 m_gen;
};

inline Image RandomImage(uint32_t w, uint32_t h, uint16_t c, uint16_t b, uint32_t seed)
{
    Image img(w, h, c, b);
    Noise n(seed);
    // Tones clustered around a few levels, so neighbours are often similar and both branches
    // of the pixel rule are taken.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int k = 0; k < c; ++k) {
                // Patches of 5 x 4 pixels at 50, 120 or 190, moved on by one step per channel.
                const double base = ((x / 5 + y / 4 + k) % 3) * 70.0 + 50.0;
                double v = base + 12 * n();
                v = std::clamp(v, 0.0, 255.0);
                // 257 maps 255 to 65535. The exclusive-or touches only the low six bits, so 16-bit
                // samples get fine detail while their high byte stays the same.
                img.set(x, y, k, b == 8 ? uint32_t(v) : uint32_t(v * 257) ^ (n.bits() & 0x3F));
            }
    return img;
}

} // namespace grain_test
