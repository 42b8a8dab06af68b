/*
 * Checks the image description and moves packed rows between the caller's buffers and one row of
 * working memory. MakeGeometry comes first, as its row size and height drive both classes. Start
 * must precede Next or Put, and each call then moves one row on. A source may be started again for
 * a second pass, while a sink ends with Finish.
 */
#include "libs/backlight/MirelRows.h"

#include <cstring>

namespace mirel {

namespace {

constexpr uint32_t kMinimumSide = 64;

const char* PathOf(const MIREL_BUFFER& b) { return static_cast<const char*>(b.data); }

} // namespace

bool MakeGeometry(const MIREL_IMAGEINFO& info, Geometry& g)
{
    // A refusal leaves g as it was. Sides of 64 pass, 63 do not.
    if (info.width < kMinimumSide || info.height < kMinimumSide || (info.bits != 8 && info.bits != 16) ||
        (info.colorKind != 0 && info.colorKind != kMirelGray))
        return false;
    g.width = info.width;
    g.height = info.height;
    g.channels = info.colorKind == kMirelGray ? 1 : 3;
    g.bytes = info.bits / 8;
    // For example, 480 RGB pixels of 8 bits make 1440 bytes.
    g.rowBytes = size_t(g.width) * g.channels * g.bytes;
    // An area of no size, or one that leaves the image, is the whole image.
    const bool area = info.areaWidth && info.areaHeight && uint32_t(info.left) + info.areaWidth <= g.width &&
                      uint32_t(info.top) + info.areaHeight <= g.height;
    g.left = area ? info.left : 0;
    g.top = area ? info.top : 0;
    g.areaWidth = area ? info.areaWidth : g.width;
    g.areaHeight = area ? info.areaHeight : g.height;
    return true;
}

RowSource::~RowSource()
{
    if (m_file)
        std::fclose(m_file);
}

bool RowSource::Start()
{
    m_row = 0;
    if (m_buffer.kind != kMirelInFiles)
        return m_buffer.data != nullptr;
    // On a second start the open file is rewound instead of opened again.
    if (m_file)
        return std::fseek(m_file, 0, SEEK_SET) == 0;
    m_file = std::fopen(PathOf(m_buffer), "rb");
    return m_file != nullptr;
}

bool RowSource::Next(uint8_t* row)
{
    // Stops reads from running past the caller's memory after the last row.
    if (m_row >= m_g.height)
        return false;
    if (m_file) {
        if (std::fread(row, 1, m_g.rowBytes, m_file) != m_g.rowBytes)
            return false;
    } else {
        std::memcpy(row, static_cast<const uint8_t*>(m_buffer.data) + m_row * m_g.rowBytes, m_g.rowBytes);
    }
    ++m_row;
    return true;
}

RowSink::~RowSink()
{
    if (m_file)
        std::fclose(m_file);
}

bool RowSink::Start()
{
    m_row = 0;
    if (m_buffer.kind != kMirelInFiles)
        return m_buffer.data != nullptr;
    // Opening for writing empties an existing file at once.
    m_file = std::fopen(PathOf(m_buffer), "wb");
    return m_file != nullptr;
}

bool RowSink::Put(const uint8_t* row)
{
    if (m_row >= m_g.height)
        return false;
    if (m_file) {
        if (std::fwrite(row, 1, m_g.rowBytes, m_file) != m_g.rowBytes)
            return false;
    } else {
        std::memcpy(static_cast<uint8_t*>(m_buffer.data) + m_row * m_g.rowBytes, row, m_g.rowBytes);
    }
    ++m_row;
    return true;
}

bool RowSink::Finish()
{
    if (!m_file)
        return true;
    // The stream's error flag has to be read before fclose, after which the stream is gone.
    const bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    // Keeps the destructor from closing the file a second time.
    m_file = nullptr;
    return ok && closed;
}

} // namespace mirel
