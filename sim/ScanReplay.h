// The raw lines of scans kept in a file (unlinked, so only the page cache holds them), so that
// the same scan made again is served from the file instead of being rendered: a benchmark
// times the driver alone with it. A scan is the same when everything its lines depend on is
// (the format, the sensor's exposure and front end, the chip's shading and gamma, where it
// starts, what lies on the glass and in the adapter) but the light of a lamp that is lit: a
// warm lamp's light still creeps up in its last bits from one scan to the next, which would
// make every scan a new one. A line is served only where the same lamps were lit or dark. Its
// lines are kept as they are first rendered.
#pragma once

#include "sim/ChipImagePath.h"
#include "sim/LineRenderer.h"
#include "sim/ScanFormat.h"
#include "sim/Sensor.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class ScanReplay {
public:
    // The file goes into `folder` (the system's temporary folder when empty).
    explicit ScanReplay(const std::string& folder = "");
    ~ScanReplay();
    ScanReplay(const ScanReplay&) = delete;
    ScanReplay& operator=(const ScanReplay&) = delete;

    // What decides a scan's lines.
    static std::string KeyOf(const ScanFormat& format, const SensorView& view, const ChipImagePath& path,
                             double startYInch);
    // Lines [first, first + count) of the scan `key` in `light` into out, when every one of them
    // was kept with the same lamps lit.
    bool serve(const std::string& key, int64_t first, size_t count, const LineLight* light, uint8_t* out);
    // Keeps lines [first, first + count) of the scan `key` (of `lines` lines), rendered in `light`.
    void keep(const std::string& key, uint32_t lineBytes, uint32_t lines, int64_t first, size_t count,
              const LineLight* light, const uint8_t* data);
    // Lines, and their bytes, served from the file so far.
    uint64_t linesServed() const;
    uint64_t bytesServed() const;

private:
    struct Kept {
        uint64_t offset = 0;  // of line 0 in the file
        uint32_t lineBytes = 0;
        std::vector<LineLight> light;  // per line kept
        std::vector<uint8_t> have;
    };
    mutable std::mutex m_lock;
    int m_file = -1;
    uint64_t m_end = 0;
    uint64_t m_served = 0;
    uint64_t m_servedBytes = 0;
    std::map<std::string, Kept> m_kept;
};

} // namespace sim
