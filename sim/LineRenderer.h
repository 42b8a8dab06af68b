// A scan's raw lines made at speed: bit for bit what RenderRawLine makes sample by sample, a block
// of lines at a time. Each row of the glass (or the film) the lines sample is worked out once,
// across the window and for every channel, and kept while a later line's channel still samples
// it (a colour scan's rows lie d lines apart, staggered pixels s lines); the sensor's terms come
// from the scan's tables. A line's pixels are cut into parts, fixed for the scan, which run on
// the machine's cores: each part works out and keeps the rows under its own pixels only, so the
// parts never share what they write.
#pragma once

#include "sim/ChipImagePath.h"
#include "sim/MappedAllocator.h"
#include "sim/ScanFormat.h"
#include "sim/Sensor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

class BedRows;

// The lamps' light on one line: the scan's, or none after the lamp failed or went out.
struct LineLight {
    double light = 0;
    double infraredLight = 0;
};

class LineRenderer {
public:
    // The most the rows kept for the later colour channels may take: past it each channel works
    // out the rows it samples itself (a calibration's fine steps at the sensor's full width would
    // keep several times a full-glass scan's rows).
    static constexpr size_t kSharedRowBytes = size_t(32) << 20;

    // `view` holds the scan's terms, noise, glass and film; its lights are taken per line.
    LineRenderer(const ScanFormat& format, const SensorView& view, const ChipImagePath& path, double startYInch,
                 size_t sharedRowBytes = kSharedRowBytes);
    ~LineRenderer();
    LineRenderer(const LineRenderer&) = delete;
    LineRenderer& operator=(const LineRenderer&) = delete;

    // Lines [first, first + count) into out (count x lineBytes), light[i] being line first + i's.
    void render(int64_t first, size_t count, const LineLight* light, uint8_t* out);
    // Whether it renders for this glass and film.
    bool serves(const SensorView& view) const { return view.glass == m_view.glass && view.film == m_view.film; }
    // The number of parts a line is cut into, and the threads that take them.
    size_t parts() const { return m_parts.size(); }
    uint32_t threads() const { return m_threads; }

private:
    struct Part;
    // The rows one channel's lines sample, each row's place in the ring being row mod size.
    struct Ring {
        int order = 0;          // the channel's place in the colour order
        size_t rows = 0;        // rows kept: order x d + s + 1
        // The glass's reflectance or the film's visible transmittance; the film's infrared.
        std::vector<double, MappedAllocator<double>> light[2];
    };
    enum class Path { none, glass, film };

    bool keepsRowsFor(const LineLight& light) const;
    void renderRun(int64_t first, size_t count, const LineLight* light, uint8_t* out);
    void renderPart(Part& part, int64_t first, size_t count, const LineLight* light, uint8_t* out);
    // Row `row` under the part's pixels, kept for every channel that still samples it at line `line`.
    void makeRow(Part& part, int64_t row, int64_t line);
    template <uint32_t SensorSet>
    // Channel `channel` of line `line` under the part's pixels, as sample k of each pixel; the
    // leading pixels from rows[0], staggered trailing ones from rows[1].
    void samples(Part& part, int channel, const int64_t rows[2], const LineLight& light, int64_t line, int k,
                 uint8_t* out) const;

    ScanFormat m_format;
    SensorView m_view;
    ChipImagePath m_path;
    double m_startYInch;
    Path m_lightPath = Path::none;
    bool m_visible = false, m_infrared = false;  // the film's rows hold its visible light, its infrared
    int64_t m_firstSensor = 0, m_endSensor = 0;  // the lit sensor pixels the window averages
    std::unique_ptr<BedRows> m_bed;
    Ring m_ring[3];
    std::vector<std::unique_ptr<Part>> m_parts;
    uint32_t m_threads = 1;  // that take the parts
};

} // namespace sim
