#include "sim/LineRenderer.h"

#include "libs/parallel/ParallelFor.h"
#include "sim/Bed.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace sim {

namespace {

// A part gets at least this many pixels of a line, and a block is spread over the cores only
// when it holds this many samples: below, the workers' hand-over costs more than they save.
// Each thread has a few parts to take, so that a thread the machine holds up (it is shared)
// leaves its parts to the others.
constexpr uint32_t kPartPixels = 256;
constexpr uint32_t kPartsPerThread = 4;
constexpr uint64_t kSpreadSamples = 1u << 17;
// Pixels a line's channel is worked on at a time.
constexpr uint32_t kChunkPixels = 256;

// lround's result held to 16 bits, without the library call, in a form that vectorises: below a
// half every value gives 0 (adding the half could round up there), and from a half on adding it
// and truncating is exact.
inline uint16_t FrontEndCode(double out)
{
    const double low = out >= 0.5 ? out : 0.0;
    const double held = low < 65534.5 ? low : 65534.5;
    return uint16_t(int32_t(held + 0.5));
}

int64_t Slot(int64_t row, size_t rows)
{
    const int64_t n = int64_t(rows);
    return ((row % n) + n) % n;
}

} // namespace

struct LineRenderer::Part {
    uint32_t firstPixel = 0, endPixel = 0;
    int64_t firstSensor = 0, endSensor = 0;  // the lit sensor pixels its positions average
    std::vector<int64_t> tag[3];             // the row each ring slot holds under this part
    std::vector<double> scratch[3];          // a row's channels no ring keeps
    std::vector<double> counts;              // per lit sensor pixel, on one row and channel
    std::vector<uint16_t> codes;             // the front end's code of each of its positions
};

LineRenderer::LineRenderer(const ScanFormat& f, const SensorView& v, const ChipImagePath& path, double startYInch,
                           size_t sharedRowBytes)
    : m_format(f), m_view(v), m_path(path), m_startYInch(startYInch)
{
    if (!m_view.terms)
        m_view.terms = MakeSensorPixelTerms(m_view);
    if (f.transparency && v.film)
        m_lightPath = Path::film;
    else if (v.glass)
        m_lightPath = Path::glass;
    m_visible = m_lightPath != Path::none && v.light > 0;
    m_infrared = m_lightPath == Path::film && v.infraredLight > 0;

    // The sensor pixels the window's positions average, as far as light reaches them.
    const int64_t ss = f.sensorSet, dummy = f.dummyPixels;
    const int64_t firstGroup = std::max<int64_t>(0, int64_t(f.firstPosition) - dummy);
    const int64_t endGroup = int64_t(f.firstPosition) + int64_t(f.pixels) * f.positionsPerPixel - dummy;
    m_firstSensor = std::max<int64_t>(firstGroup * ss, kBlackReferencePixels);
    m_endSensor = std::max(m_firstSensor, std::min<int64_t>(endGroup * ss, kSensorPixels));
    const size_t width = size_t(m_endSensor - m_firstSensor);
    if (m_lightPath == Path::glass && m_visible)
        m_bed = std::make_unique<BedRows>(*v.glass, m_firstSensor, m_endSensor);

    const int channels = f.colour ? 3 : 1;
    const size_t kinds = size_t(m_visible) + size_t(m_infrared);
    size_t sharedRows = 0;
    for (int k = 0; k < channels; ++k) {
        const int c = f.colour ? k : f.channel;
        m_ring[c].order = f.colour ? (f.backward ? 2 - c : c) : 0;
        sharedRows += size_t(m_ring[c].order) * f.colourLag + f.stagger + 1;
    }
    // Rows kept for the later channels cost memory by the colour lag: past the budget each
    // channel works out the rows it samples itself, keeping only its staggered ones.
    const bool shared = sharedRows * width * kinds * sizeof(double) <= sharedRowBytes;
    for (int k = 0; k < channels; ++k) {
        const int c = f.colour ? k : f.channel;
        Ring& ring = m_ring[c];
        ring.rows = shared ? size_t(ring.order) * f.colourLag + f.stagger + 1 : size_t(f.stagger) + 1;
        if (m_visible)
            ring.light[0].resize(ring.rows * width);
        if (m_infrared)
            ring.light[1].resize(ring.rows * width);
    }

    // Parts of whole bytes of a line-art line, so that no two write into one byte.
    const uint32_t most = std::max<uint32_t>(1, f.pixels / kPartPixels);
    m_threads = std::max<uint32_t>(1, std::min<uint32_t>(parallel::MaxThreads(), most));
    const uint32_t count = m_threads == 1 ? 1 : std::min(m_threads * kPartsPerThread, most);
    const int64_t used = f.averaging ? f.positionsPerPixel : 1;
    for (uint32_t i = 0; i < count; ++i) {
        auto part = std::make_unique<Part>();
        part->firstPixel = i == 0 ? 0 : uint32_t(uint64_t(f.pixels) * i / count) & ~7u;
        part->endPixel = i + 1 == count ? f.pixels : uint32_t(uint64_t(f.pixels) * (i + 1) / count) & ~7u;
        if (part->endPixel <= part->firstPixel)
            continue;
        const int64_t firstPosition = int64_t(f.firstPosition) + int64_t(part->firstPixel) * f.positionsPerPixel;
        const int64_t endPosition =
            int64_t(f.firstPosition) + int64_t(part->endPixel - 1) * f.positionsPerPixel + used;
        part->firstSensor = std::clamp(std::max<int64_t>(0, firstPosition - dummy) * ss, m_firstSensor, m_endSensor);
        part->endSensor = std::clamp(std::max<int64_t>(0, endPosition - dummy) * ss, part->firstSensor, m_endSensor);
        for (int c = 0; c < 3; ++c) {
            part->tag[c].assign(m_ring[c].rows, std::numeric_limits<int64_t>::min());
            part->scratch[c].resize(size_t(part->endSensor - part->firstSensor));
        }
        part->counts.resize(size_t(part->endSensor - part->firstSensor));
        part->codes.resize(size_t(endPosition - firstPosition) + f.positionsPerPixel);
        m_parts.push_back(std::move(part));
    }
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::makeRow(Part& part, int64_t row, int64_t line)
{
    const ScanFormat& f = m_format;
    const size_t width = size_t(m_endSensor - m_firstSensor);
    const size_t from = size_t(part.firstSensor - m_firstSensor), to = size_t(part.endSensor - m_firstSensor);
    double* visible[3];
    double* infrared[3];
    for (int c = 0; c < 3; ++c) {
        Ring& ring = m_ring[c];
        // Every channel that samples the row now or within the rows its ring holds keeps it:
        // the slot it takes holds a row no line from here on samples.
        const int64_t oldest = line - int64_t(ring.order) * f.colourLag - f.stagger;
        const bool keep = ring.rows && row >= oldest && row < oldest + int64_t(ring.rows);
        const int64_t slot = keep ? Slot(row, ring.rows) : 0;
        auto at = [&](int kind) {
            return keep && !ring.light[kind].empty() ? ring.light[kind].data() + size_t(slot) * width + from
                                                     : part.scratch[c].data();
        };
        visible[c] = at(0);
        infrared[c] = at(1);
        if (keep)
            part.tag[c][size_t(slot)] = row;
    }
    if (from >= to)
        return;
    const double y = ScanRowInch(f, m_startYInch, row);
    if (m_lightPath == Path::glass) {
        m_bed->row(y, from, to, visible[0], visible[1], visible[2]);
        return;
    }
    // The film area shares the glass's origin; the adapter's lamp travels with the sensor.
    const double yDots = (y - kGlassTopInch) * 3200;
    for (size_t i = 0; i < to - from; ++i) {
        const double xDots = double(part.firstSensor + int64_t(i)) + 0.5 - kGlassLeftPixel;
        if (m_visible) {
            const Colour t = m_view.film->visible(xDots, yDots);
            visible[0][i] = t.r;
            visible[1][i] = t.g;
            visible[2][i] = t.b;
        }
        if (m_infrared) {
            const double t = m_view.film->infrared(xDots, yDots);
            for (double* kept : infrared)
                kept[i] = t;
        }
    }
}

template <uint32_t SensorSet>
void LineRenderer::samples(Part& part, int c, const int64_t rows[2], const LineLight& light, int64_t line, int k,
                           uint8_t* out) const
{
    const ScanFormat& f = m_format;
    const Ring& ring = m_ring[c];
    const size_t width = size_t(m_endSensor - m_firstSensor);
    const size_t lit0 = size_t(part.firstSensor - m_firstSensor);
    // The rows' light under the part's first lit pixel: the leading row's, the trailing one's.
    const double* visible[2] = {nullptr, nullptr};
    const double* infrared[2] = {nullptr, nullptr};
    for (int lag = 0; lag < 2; ++lag) {
        const size_t slot = size_t(Slot(rows[lag], ring.rows));
        if (!ring.light[0].empty())
            visible[lag] = ring.light[0].data() + slot * width + lit0;
        if (!ring.light[1].empty())
            infrared[lag] = ring.light[1].data() + slot * width + lit0;
    }
    const double* dark = m_view.terms->dark[c].data();
    const double* response = m_view.terms->response[c].data();
    const bool lit = light.light > 0 && m_lightPath != Path::none;
    const bool litInfrared = light.infraredLight > 0 && m_lightPath == Path::film;
    const double lamp = light.light * kSensorResponse[c], lampInfrared = light.infraredLight * kInfraredResponse;
    double* counts = part.counts.data();  // by lit sensor pixel from the part's first
    SensorView noisy = m_view;
    noisy.noiseLine = uint64_t(line);

    // The counts of the lit sensor pixels [s0, s1), each on row lagOf(i) of its index from the
    // part's first (dark level plus signal), as the model forms them: signal = light x
    // response, the light the lamps' sum.
    auto countRun = [&](int64_t s0, int64_t s1, auto lagOf) {
        const size_t i0 = size_t(s0 - part.firstSensor), i1 = size_t(s1 - part.firstSensor);
        const double* d = dark + part.firstSensor;
        const double* r = response + part.firstSensor;
        // Both rows read and one kept, so that the loops vectorise (a lamp's rows are both
        // held wherever its light is asked for).
        auto pick = [&](const double* const* rows, size_t i) {
            const double a = rows[0][i], b = rows[1][i];
            return lagOf(i) ? b : a;
        };
        auto v = [&](size_t i) { return pick(visible, i); };
        auto ir = [&](size_t i) { return pick(infrared, i); };
        if (m_view.noise > 0) {
            for (size_t i = i0; i < i1; ++i) {
                double l = 0;
                if (m_lightPath == Path::film) {
                    if (lit)
                        l += lamp * v(i);
                    if (litInfrared)
                        l += lampInfrared * ir(i);
                } else if (lit) {
                    l = lamp * v(i);
                }
                const double signal = l * r[i];
                counts[i] = d[i] + signal + SensorNoiseCounts(noisy, part.firstSensor + int64_t(i), c, signal);
            }
        } else if (lit && litInfrared) {
            for (size_t i = i0; i < i1; ++i)
                counts[i] = d[i] + (lamp * v(i) + lampInfrared * ir(i)) * r[i];
        } else if (lit) {
            for (size_t i = i0; i < i1; ++i)
                counts[i] = d[i] + lamp * v(i) * r[i];
        } else if (litInfrared) {
            for (size_t i = i0; i < i1; ++i)
                counts[i] = d[i] + lampInfrared * ir(i) * r[i];
        } else {
            for (size_t i = i0; i < i1; ++i)
                counts[i] = d[i] + 0.0 * r[i];
        }
    };
    auto onRow = [](int lag) { return [lag](size_t) { return lag; }; };
    // A sensor pixel's counts: lit, shielded (the black reference pixels) or past the sensor.
    auto pixelCounts = [&](int64_t s) -> double {
        if (s >= part.firstSensor && s < part.endSensor)
            return counts[s - part.firstSensor];
        return s < kSensorPixels ? dark[s] : SensorDarkCounts(s, c);
    };

    const uint32_t ppp = f.positionsPerPixel;
    const uint32_t used = f.averaging ? ppp : 1;
    const int64_t dummy = f.dummyPixels, firstPosition = int64_t(f.firstPosition);
    const double offset = m_view.offset[c], gain = m_view.gain[c];
    uint16_t* codes = part.codes.data();  // by position from the part's first
    const int64_t partPosition = firstPosition + int64_t(part.firstPixel) * ppp;
    auto code = [&](int64_t q) {
        const int64_t group = q - dummy;
        double sum = 0;
        for (uint32_t i = 0; i < SensorSet; ++i)
            sum += group < 0 ? kSensorDarkCounts : pixelCounts(group * SensorSet + i);
        codes[q - partPosition] = FrontEndCode((sum / SensorSet + offset) * gain);
    };
    // The lit sensor pixels under positions [q0, q1).
    auto sensorOf = [&](int64_t q) { return std::clamp((q - dummy) * int64_t(SensorSet), part.firstSensor, part.endSensor); };
    // Forward the odd pixels trail, backward the even ones.
    const uint32_t trailing = f.backward ? 0 : 1;
    const bool staggered = f.stagger && rows[0] != rows[1];

    const int channels = f.colour ? 3 : 1;
    const bool fullShading = m_path.shading() && !m_path.areaShading();
    const bool tables = used == 1 && !f.lineArt && (fullShading || !m_path.shading());
    const uint32_t shadedEnd =
        fullShading ? uint32_t(std::min<uint64_t>(part.endPixel, (m_path.shadingSize(c) + ppp - 1) / ppp)) : part.endPixel;
    const uint16_t* darkWords = m_path.shadingDark(c);
    const uint16_t* gainWords = m_path.shadingGain(c);
    const uint8_t* levels = m_path.gammaLevels(c);

    // A chunk of pixels at a time, so that its counts and codes stay in the nearest cache.
    for (uint32_t p0 = part.firstPixel; p0 < part.endPixel; p0 += kChunkPixels) {
        const uint32_t p1 = std::min(part.endPixel, p0 + kChunkPixels);
        const int64_t q0 = firstPosition + int64_t(p0) * ppp, q1 = firstPosition + int64_t(p1 - 1) * ppp + used;

        // The counts under the chunk's positions, each pixel's from its row.
        if (!staggered && used == ppp) {
            countRun(sensorOf(q0), sensorOf(q1), onRow(0));
        } else if (ppp == 1) {
            // A pixel a position: sensor pixel s lies under pixel s / SensorSet + dummy - first
            // position, and the trailing ones of those take the other row.
            const int64_t base = part.firstSensor, shift = dummy - firstPosition;
            countRun(sensorOf(q0), sensorOf(q1), [&](size_t i) {
                return ((((base + int64_t(i)) / int64_t(SensorSet) + shift) & 1) == int64_t(trailing)) ? 1 : 0;
            });
        } else {
            for (uint32_t p = p0; p < p1; ++p) {
                const int64_t q = firstPosition + int64_t(p) * ppp;
                countRun(sensorOf(q), sensorOf(q + used), onRow(staggered && (p & 1) == trailing ? 1 : 0));
            }
        }

        // The front end's code of each position the chunk's pixels use.
        if (used == ppp) {
            // The positions run on without a gap: those whose sensor pixels are all lit go in
            // one plain loop.
            const int64_t litFirst =
                std::clamp((part.firstSensor + SensorSet - 1) / SensorSet + dummy, q0, q1);
            const int64_t litEnd = std::clamp(part.endSensor / SensorSet + dummy, litFirst, q1);
            for (int64_t q = q0; q < litFirst; ++q)
                code(q);
            const double* litCounts = counts + ((litFirst - dummy) * SensorSet - part.firstSensor);
            uint16_t* litCodes = codes + (litFirst - partPosition);
            for (int64_t n = 0; n < litEnd - litFirst; ++n) {
                double sum = 0;
                for (uint32_t i = 0; i < SensorSet; ++i)
                    sum += litCounts[n * SensorSet + i];
                litCodes[n] = FrontEndCode((sum / SensorSet + offset) * gain);
            }
            for (int64_t q = litEnd; q < q1; ++q)
                code(q);
        } else {
            for (uint32_t p = p0; p < p1; ++p)
                for (uint32_t j = 0; j < used; ++j)
                    code(firstPosition + int64_t(p) * ppp + j);
        }

        // The pixels, through the chip's shading and the output format.
        if (tables) {
            // A position a pixel, shaded per position or not at all: one pass through tables.
            const uint16_t* at = codes + (int64_t(p0) - int64_t(part.firstPixel)) * ppp;
            uint16_t value[kChunkPixels];
            const uint32_t n = p1 - p0;
            if (fullShading) {
                const uint32_t shaded = std::clamp(shadedEnd, p0, p1) - p0;
                if (ppp == 1) {
                    const uint16_t* darkAt = darkWords + p0;
                    const uint16_t* gainAt = gainWords + p0;
                    for (uint32_t i = 0; i < shaded; ++i)
                        value[i] = Shade(at[i], darkAt[i], gainAt[i]);
                } else {
                    for (uint32_t i = 0; i < shaded; ++i) {
                        const size_t index = size_t(p0 + i) * ppp;
                        value[i] = Shade(at[size_t(i) * ppp], darkWords[index], gainWords[index]);
                    }
                }
                for (uint32_t i = shaded; i < n; ++i)
                    value[i] = 0;
            } else {
                for (uint32_t i = 0; i < n; ++i)
                    value[i] = at[size_t(i) * ppp];
            }
            uint8_t* o = out + (size_t(p0) * channels + k) * (f.sixteenBit ? 2 : 1);
            if (f.sixteenBit) {
                for (uint32_t i = 0; i < n; ++i) {
                    o[size_t(i) * channels * 2] = uint8_t(value[i]);
                    o[size_t(i) * channels * 2 + 1] = uint8_t(value[i] >> 8);
                }
            } else if (levels) {
                for (uint32_t i = 0; i < n; ++i)
                    o[size_t(i) * channels] = levels[value[i]];
            } else {
                for (uint32_t i = 0; i < n; ++i)
                    o[size_t(i) * channels] = uint8_t(value[i] >> 8);
            }
            continue;
        }
        for (uint32_t p = p0; p < p1; ++p) {
            const uint16_t* at = codes + (int64_t(p) - int64_t(part.firstPixel)) * ppp;
            uint16_t value;
            if (fullShading) {
                const size_t index = size_t(p) * ppp;
                uint32_t sum = 0;
                for (uint32_t j = 0; j < used; ++j)
                    sum += m_path.shade(at[j], index + j, c);
                value = uint16_t(sum / used);
            } else {
                if (used == 1) {
                    value = at[0];
                } else {
                    uint32_t sum = 0;
                    for (uint32_t j = 0; j < ppp; ++j)
                        sum += at[j];
                    value = uint16_t(sum / ppp);
                }
                if (m_path.shading())
                    value = m_path.shade(value, p, c);
            }
            PutRawSample(f, m_path, out, p, k, channels, c, value);
        }
    }
}

void LineRenderer::renderPart(Part& part, int64_t first, size_t count, const LineLight* light, uint8_t* out)
{
    const ScanFormat& f = m_format;
    const int channels = f.colour ? 3 : 1;
    for (size_t i = 0; i < count; ++i) {
        const int64_t t = first + int64_t(i);
        uint8_t* line = out + i * f.lineBytes;
        if (f.lineArt)
            std::memset(line + part.firstPixel / 8, 0, (part.endPixel + 7) / 8 - part.firstPixel / 8);
        const bool rowsLit = (light[i].light > 0 && m_visible) || (light[i].infraredLight > 0 && m_infrared);
        for (int k = 0; k < channels; ++k) {
            const int c = f.colour ? k : f.channel;
            const Ring& ring = m_ring[c];
            // The row the leading pixels sample, and the one the staggered trailing pixels do.
            const int64_t row = t - int64_t(ring.order) * f.colourLag;
            const int64_t rows[2] = {row, row - int64_t(f.stagger)};
            for (int lag = 0; lag < (f.stagger ? 2 : 1); ++lag)
                if (rowsLit && part.tag[c][size_t(Slot(rows[lag], ring.rows))] != rows[lag])
                    makeRow(part, rows[lag], t);
            switch (f.sensorSet) {
            case 1: samples<1>(part, c, rows, light[i], t, k, line); break;
            case 2: samples<2>(part, c, rows, light[i], t, k, line); break;
            case 3: samples<3>(part, c, rows, light[i], t, k, line); break;
            default: samples<4>(part, c, rows, light[i], t, k, line); break;
            }
        }
    }
}

bool LineRenderer::keepsRowsFor(const LineLight& light) const
{
    return !(light.light > 0 && !m_visible && m_lightPath != Path::none) &&
           !(light.infraredLight > 0 && !m_infrared && m_lightPath == Path::film);
}

void LineRenderer::render(int64_t first, size_t count, const LineLight* light, uint8_t* out)
{
    const ScanFormat& f = m_format;
    if (f.lineBytes == 0)
        return;
    // Runs of lines under the lights the rows were kept for; a light the scan started without
    // (none of the lamps was lit then) takes the sample-by-sample model.
    for (size_t i = 0; i < count;) {
        size_t end = i;
        while (end < count && keepsRowsFor(light[end]))
            ++end;
        renderRun(first + int64_t(i), end - i, light + i, out + i * f.lineBytes);
        if (end == count)
            return;
        SensorView v = m_view;
        v.light = light[end].light;
        v.infraredLight = light[end].infraredLight;
        v.noiseLine = uint64_t(first + int64_t(end));
        std::vector<uint8_t> model;
        RenderRawLine(f, v, m_startYInch, first + int64_t(end), model, m_path);
        std::memcpy(out + end * f.lineBytes, model.data(), f.lineBytes);
        i = end + 1;
    }
}

void LineRenderer::renderRun(int64_t first, size_t count, const LineLight* light, uint8_t* out)
{
    const ScanFormat& f = m_format;
    if (count == 0)
        return;
    const uint64_t samples = uint64_t(count) * f.pixels * (f.colour ? 3 : 1);
    if (m_parts.size() == 1 || samples < kSpreadSamples) {
        for (auto& part : m_parts)
            renderPart(*part, first, count, light, out);
        return;
    }
    struct Call {
        LineRenderer& renderer;
        int64_t first;
        size_t count;
        const LineLight* light;
        uint8_t* out;
        std::atomic<size_t> next{0};
    } call{*this, first, count, light, out};
    parallel::SharedWorkerPool().Run(std::min<size_t>(m_threads, m_parts.size()), [](void* context, size_t) noexcept {
        Call& c = *static_cast<Call*>(context);
        for (size_t part; (part = c.next.fetch_add(1, std::memory_order_relaxed)) < c.renderer.m_parts.size();)
            c.renderer.renderPart(*c.renderer.m_parts[part], c.first, c.count, c.light, c.out);
    }, &call);
}

} // namespace sim
