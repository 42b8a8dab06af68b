/*
 * Stores rendered scan lines in one temporary file and reads them back when the same scan is asked
 * for again. KeyOf packs a scan's settings into a byte string, which keep and serve use to find
 * that scan's block in the file and its per-line record of what is stored. A caller tries serve
 * first and, when it returns false, renders the lines and hands them to keep. One mutex guards the
 * map, the counters and the file transfers.
 */
#include "sim/ScanReplay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace sim {

namespace {

template <class T>
void Add(std::string& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
void AddAll(std::string& key, const T* values, size_t count)
{
    // The count goes in ahead of the data so that neighbouring arrays of different lengths cannot
    // run together into the same key.
    Add(key, count);
    if (count)
        key.append(reinterpret_cast<const char*>(values), count * sizeof(T));
}

bool SameLamps(const LineLight& a, const LineLight& b)
{
    // Only lit or dark counts: 0.80 matches 0.81, but 0 does not match 0.80.
    return (a.light > 0) == (b.light > 0) && (a.infraredLight > 0) == (b.infraredLight > 0);
}

} // namespace

ScanReplay::ScanReplay(const std::string& folder)
{
    std::string pattern = (folder.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(folder)) /
                          "velmora-replay-XXXXXX";
    m_file = mkstemp(pattern.data());
    if (m_file < 0)
        throw std::runtime_error("no file for the scan replay in " + pattern);
    // The open descriptor keeps the data alive without a name, so the space is freed once the
    // destructor closes it.
    unlink(pattern.c_str());
}

ScanReplay::~ScanReplay() { close(m_file); }

std::string ScanReplay::KeyOf(const ScanFormat& f, const SensorView& v, const ChipImagePath& path, double startYInch)
{
    std::string key;
    for (bool b : {f.lineArt, f.sixteenBit, f.colour, f.transparency, f.backward, f.averaging})
        Add(key, b);
    for (uint32_t u : {f.pixels, f.lineBytes, uint32_t(f.channel), f.xDpi, f.colourLag, f.stagger, f.firstPosition,
                       f.positionsPerPixel, f.sensorSet, f.dummyPixels})
        Add(key, u);
    Add(key, f.inchPerLine);
    Add(key, startYInch);
    for (bool lit : {v.light > 0, v.infraredLight > 0})
        Add(key, lit);
    Add(key, v.noise);
    for (int c = 0; c < 3; ++c)
        for (double d : {v.exposure[c], v.gain[c], v.offset[c]})
            Add(key, d);
    // Without noise the seed changes nothing, so scans that differ only in seed share a key.
    Add(key, v.noise > 0 ? v.noiseSeed : 0);
    // Glass and film enter by address, so an equal scene in another object makes another key.
    Add(key, v.glass);
    Add(key, v.film);
    for (bool b : {path.shading(), path.areaShading(), path.gamma()})
        Add(key, b);
    for (int c = 0; c < 3; ++c) {
        AddAll(key, path.shadingDark(c), path.shadingSize(c));
        AddAll(key, path.shadingGain(c), path.shadingSize(c));
        AddAll(key, path.gammaLevels(c), path.gamma() ? size_t(65536) : 0);
    }
    return key;
}

bool ScanReplay::serve(const std::string& key, int64_t first, size_t count, const LineLight* light, uint8_t* out)
{
    std::lock_guard lock(m_lock);
    const auto found = m_kept.find(key);
    if (found == m_kept.end() || first < 0 || uint64_t(first) + count > found->second.have.size())
        return false;
    const Kept& kept = found->second;
    for (size_t i = 0; i < count; ++i)
        if (!kept.have[size_t(first) + i] || !SameLamps(kept.light[size_t(first) + i], light[i]))
            return false;
    const size_t bytes = count * kept.lineBytes;
    const off_t at = off_t(kept.offset + uint64_t(first) * kept.lineBytes);
    // pread may return fewer bytes than asked, hence the loop; after a failure out may be partly
    // filled.
    for (size_t done = 0; done < bytes;) {
        const ssize_t n = pread(m_file, out + done, bytes - done, at + off_t(done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    m_served += count;
    m_servedBytes += bytes;
    return true;
}

void ScanReplay::keep(const std::string& key, uint32_t lineBytes, uint32_t lines, int64_t first, size_t count,
                      const LineLight* light, const uint8_t* data)
{
    std::lock_guard lock(m_lock);
    auto [it, fresh] = m_kept.try_emplace(key);
    Kept& kept = it->second;
    if (fresh) {
        // The first call reserves room for the whole scan. With m_end at 0, 100 lines of 300 bytes
        // take 0 to 29999, and the next scan starts at 30000.
        kept.offset = m_end;
        kept.lineBytes = lineBytes;
        kept.light.resize(lines);
        kept.have.resize(lines);
        m_end += uint64_t(lines) * lineBytes;  // a hole in the file until written
    }
    if (first < 0 || uint64_t(first) + count > kept.have.size() || lineBytes != kept.lineBytes)
        return;
    const size_t bytes = count * lineBytes;
    const off_t at = off_t(kept.offset + uint64_t(first) * lineBytes);
    for (size_t done = 0; done < bytes;) {
        const ssize_t n = pwrite(m_file, data + done, bytes - done, at + off_t(done));
        if (n <= 0)
            return;
        done += size_t(n);
    }
    // Lines are marked only after all their bytes are written, so a failed write never marks new
    // ones.
    for (size_t i = 0; i < count; ++i) {
        kept.have[size_t(first) + i] = 1;
        kept.light[size_t(first) + i] = light[i];
    }
}

uint64_t ScanReplay::linesServed() const
{
    std::lock_guard lock(m_lock);
    return m_served;
}

uint64_t ScanReplay::bytesServed() const
{
    std::lock_guard lock(m_lock);
    return m_servedBytes;
}

} // namespace sim
