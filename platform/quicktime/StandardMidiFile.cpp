#include "platform/quicktime/StandardMidiFile.h"

#include <algorithm>
#include <vector>

namespace smf {
namespace {

// Tracks with more events than this are refused: no real piece comes near it, and the tempo
// map must stay small.
constexpr size_t kMaxTempoChanges = 100000;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 beats a minute

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t Left() const { return m_size - m_at; }
    size_t At() const { return m_at; }
    bool U8(uint8_t& v)
    {
        if (Left() < 1)
            return false;
        v = m_data[m_at++];
        return true;
    }
    bool U16(uint32_t& v)
    {
        if (Left() < 2)
            return false;
        v = uint32_t(m_data[m_at]) << 8 | m_data[m_at + 1];
        m_at += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (Left() < 4)
            return false;
        v = uint32_t(m_data[m_at]) << 24 | uint32_t(m_data[m_at + 1]) << 16 | uint32_t(m_data[m_at + 2]) << 8 |
            m_data[m_at + 3];
        m_at += 4;
        return true;
    }
    // A variable-length quantity: at most four bytes, 28 bits.
    bool VarLen(uint32_t& v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!U8(b))
                return false;
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool Skip(size_t n)
    {
        if (Left() < n)
            return false;
        m_at += n;
        return true;
    }
    const uint8_t* Here() const { return m_data + m_at; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

bool Fail(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return false;
}

// The bytes a channel message carries after its status.
int DataBytes(uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    default: return 2;
    }
}

struct Track {
    uint64_t endTick = 0;
    std::vector<std::pair<uint64_t, uint32_t>> tempos;  // tick, microseconds a quarter
};

bool ReadTrack(Reader& r, Track& track, std::string* why)
{
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.Left() > 0) {
        uint32_t delta = 0;
        if (!r.VarLen(delta))
            return Fail(why, "bad delta time");
        tick += delta;
        uint8_t status = 0;
        if (!r.U8(status))
            return Fail(why, "event cut short");
        if (status == 0xFF) {  // meta event
            uint8_t type = 0;
            uint32_t length = 0;
            if (!r.U8(type) || !r.VarLen(length) || r.Left() < length)
                return Fail(why, "meta event past the chunk");
            if (type == 0x51) {
                if (length != 3)
                    return Fail(why, "tempo of the wrong length");
                const uint8_t* p = r.Here();
                const uint32_t tempo = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                if (tempo == 0)
                    return Fail(why, "tempo of zero");
                if (track.tempos.size() >= kMaxTempoChanges)
                    return Fail(why, "too many tempo changes");
                track.tempos.emplace_back(tick, tempo);
            }
            r.Skip(length);
            running = 0;
            if (type == 0x2F) {  // end of track: what follows in the chunk is ignored
                track.endTick = tick;
                return true;
            }
        } else if (status == 0xF0 || status == 0xF7) {  // system exclusive
            uint32_t length = 0;
            if (!r.VarLen(length) || !r.Skip(length))
                return Fail(why, "system exclusive past the chunk");
            running = 0;
        } else if (status >= 0xF1) {
            return Fail(why, "system message in a file");
        } else {
            int data = 0;
            if (status & 0x80) {
                running = status;
                data = DataBytes(status);
            } else {
                // Running status: this byte is the first data byte.
                if (!running)
                    return Fail(why, "data without a status");
                data = DataBytes(running) - 1;
            }
            for (int i = 0; i < data; ++i) {
                uint8_t b = 0;
                if (!r.U8(b) || (b & 0x80))
                    return Fail(why, "bad channel message");
            }
        }
        track.endTick = tick;
    }
    return true;  // a chunk without an end-of-track event ends with its data
}

// Seconds to a tick through a tempo map sorted by tick.
double SecondsAt(uint64_t endTick, const std::vector<std::pair<uint64_t, uint32_t>>& tempos, double ticksPerQuarter)
{
    double seconds = 0;
    uint64_t tick = 0;
    uint32_t tempo = kDefaultTempo;
    for (const auto& [at, next] : tempos) {
        if (at >= endTick)
            break;
        seconds += double(at - tick) * tempo / 1e6 / ticksPerQuarter;
        tick = at;
        tempo = next;
    }
    return seconds + double(endTick - tick) * tempo / 1e6 / ticksPerQuarter;
}

}  // namespace

bool Read(const uint8_t* data, size_t size, Summary& out, std::string* why)
{
    out = Summary{};
    if (!data)
        return Fail(why, "no data");
    Reader r(data, size);
    uint32_t magic = 0, length = 0, format = 0, tracks = 0, division = 0;
    if (!r.U32(magic) || magic != 0x4D546864 /* MThd */ || !r.U32(length) || length < 6 || !r.U16(format) ||
        !r.U16(tracks) || !r.U16(division) || !r.Skip(length - 6))
        return Fail(why, "no MIDI file header");
    if (format > 2 || tracks == 0 || (format == 0 && tracks != 1))
        return Fail(why, "unknown format or track count");
    // Ticks a quarter note, or SMPTE frames a second times ticks a frame (the tempo then
    // does not count: a quarter is taken as the default tempo's half second).
    double ticksPerQuarter = 0;
    bool smpte = (division & 0x8000) != 0;
    if (smpte) {
        const int frames = 256 - int(division >> 8);
        const int ticks = int(division & 0xFF);
        if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || ticks == 0)
            return Fail(why, "bad SMPTE division");
        ticksPerQuarter = double(frames) * ticks * (kDefaultTempo / 1e6);
    } else {
        if (division == 0)
            return Fail(why, "division of zero");
        ticksPerQuarter = double(division);
    }

    std::vector<Track> found;
    while (found.size() < tracks) {
        uint32_t type = 0, chunk = 0;
        if (!r.U32(type) || !r.U32(chunk) || r.Left() < chunk)
            return Fail(why, "chunk past the end of the file");
        if (type != 0x4D54726B /* MTrk */) {
            r.Skip(chunk);  // other chunks are allowed and skipped
            continue;
        }
        Reader sub(r.Here(), chunk);
        Track track;
        if (!ReadTrack(sub, track, why))
            return false;
        found.push_back(std::move(track));
        r.Skip(chunk);
    }

    out.format = int(format);
    out.tracks = int(tracks);
    if (format == 2) {
        // Independent sequences one after the other, each with its own tempo.
        for (Track& t : found) {
            std::stable_sort(t.tempos.begin(), t.tempos.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            out.seconds += smpte ? double(t.endTick) / ticksPerQuarter * 0.5
                                 : SecondsAt(t.endTick, t.tempos, ticksPerQuarter);
        }
        return true;
    }
    // One time line: the tempo changes of every track apply to all.
    std::vector<std::pair<uint64_t, uint32_t>> tempos;
    uint64_t end = 0;
    for (const Track& t : found) {
        tempos.insert(tempos.end(), t.tempos.begin(), t.tempos.end());
        end = std::max(end, t.endTick);
    }
    if (tempos.size() > kMaxTempoChanges)
        return Fail(why, "too many tempo changes");
    std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.seconds = smpte ? double(end) / ticksPerQuarter * 0.5 : SecondsAt(end, tempos, ticksPerQuarter);
    return true;
}

}  // namespace smf
