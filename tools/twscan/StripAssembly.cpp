/*
 * Checks each strip of a memory transfer, then either passes it on or stores it until the image is
 * complete. Add makes that choice, and the first strip that needs the file sends all later ones
 * there too. Spill places a strip in the file, merging bits where strips share a byte. Finish
 * belongs after the last Add: it compares the pixels received with those owed before it replays
 * the file.
 */
#include "StripAssembly.h"

#include "TwainSession.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace twscan {
namespace {

[[noreturn]] void Malformed(const std::string& what)
{
    throw TwainError("DG_IMAGE / DAT_IMAGEMEMXFER / MSG_GET: the source delivered " + what,
                     TWRC_FAILURE, TWCC_BUMMER);
}

} // namespace

void CopyRowPiece(const uint8_t* from, uint8_t* to, uint32_t x, uint32_t columns,
                  int bitsPerPixel)
{
    if (bitsPerPixel % 8 == 0) {
        const size_t bytesPerPixel = size_t(bitsPerPixel) / 8;
        std::memcpy(to + x * bytesPerPixel, from, columns * bytesPerPixel);
        return;
    }
    // Bits run from the high end of each byte. Clearing as well as setting them replaces what the
    // target held and leaves bits outside the piece alone.
    for (uint32_t i = 0; i < columns; ++i) {
        const bool bit = from[i / 8] & (0x80 >> (i % 8));
        const uint32_t at = x + i;
        if (bit)
            to[at / 8] |= uint8_t(0x80 >> (at % 8));
        else
            to[at / 8] &= uint8_t(~(0x80 >> (at % 8)));
    }
}

StripAssembly::StripAssembly(const ImageFormat& image, RowSink& sink, std::string spillFolder)
    : m_image(image), m_sink(sink), m_spillFolder(std::move(spillFolder))
{
}

void StripAssembly::Add(const TW_IMAGEMEMXFER& strip, const uint8_t* data, size_t dataSize)
{
    if (strip.Rows == 0)
        return;
    const int bitsPerPixel = m_image.BitsPerPixel();
    // Rounded up to whole bytes: 13 columns of 1 bit take 2.
    const uint64_t pieceBytes = (uint64_t(strip.Columns) * bitsPerPixel + 7) / 8;
    if (strip.Compression != TWCP_NONE && strip.Compression != 0xFFFF)
        Malformed("a compressed strip");
    if (strip.Columns == 0 || strip.BytesPerRow < pieceBytes ||
        uint64_t(strip.BytesPerRow) * strip.Rows > dataSize)
        Malformed("a strip that does not fit its buffer");
    // Added in 64 bits, since a huge offset could wrap a 32-bit sum back inside the image.
    if (uint64_t(strip.XOffset) + strip.Columns > m_image.width ||
        uint64_t(strip.YOffset) + strip.Rows > m_image.height)
        Malformed("a strip outside the image");
    const bool nextRows = strip.XOffset == 0 && strip.Columns == m_image.width &&
                          strip.YOffset == m_streamed;
    // With a file open, even strips in order go there, because rows above them may still be
    // missing and the sink takes rows top to bottom.
    if (!m_file && nextRows) {
        m_sink.PutRows(data, strip.Rows, strip.BytesPerRow);
        m_streamed += strip.Rows;
    } else {
        // Only the rows not yet streamed need space. File row 0 is image row m_streamed, which no
        // longer changes from here on.
        if (!m_file)
            m_file = std::make_unique<RowFile>(m_spillFolder, m_image.BytesPerRow(),
                                               m_image.height - m_streamed);
        // Such rows have already left for the sink; the check also keeps the subtraction in Spill
        // from going below zero.
        if (strip.YOffset < m_streamed)
            Malformed("a strip over rows already written");
        Spill(strip, data);
        m_filePixels += uint64_t(strip.Columns) * strip.Rows;
    }
    m_pixels += uint64_t(strip.Columns) * strip.Rows;
}

void StripAssembly::Spill(const TW_IMAGEMEMXFER& strip, const uint8_t* data)
{
    const int bitsPerPixel = m_image.BitsPerPixel();
    const uint32_t top = strip.YOffset - m_streamed;
    const size_t rowBytes = m_image.BytesPerRow();
    // Rows with padding of their own cannot go in one write, as the file has none between its
    // rows.
    if (strip.XOffset == 0 && strip.Columns == m_image.width && strip.BytesPerRow == rowBytes) {
        m_file->Write(top, 0, data, size_t(strip.Rows) * rowBytes); // whole rows in one go
        return;
    }
    const size_t pieceBytes = (size_t(strip.Columns) * bitsPerPixel + 7) / 8;
    // 1-bit pieces that neither start nor end on a byte share bytes with their neighbours.
    const bool wholeBytes = bitsPerPixel % 8 == 0 ||
                            (strip.XOffset % 8 == 0 && (strip.Columns % 8 == 0 ||
                                                        strip.XOffset + strip.Columns == m_image.width));
    const size_t firstByte = size_t(strip.XOffset) * bitsPerPixel / 8;
    std::vector<uint8_t> shared;
    for (uint32_t r = 0; r < strip.Rows; ++r) {
        const uint8_t* row = data + size_t(r) * strip.BytesPerRow;
        if (wholeBytes) {
            m_file->Write(top + r, firstByte, row, pieceBytes);
            continue;
        }
        // A strip at column 13 with 10 columns covers pixels 13 to 22, so bytes 1 and 2 are read,
        // its bits are set from bit 5 on, and both are written back with the neighbours' bits
        // kept.
        const size_t lastByte = (size_t(strip.XOffset) + strip.Columns - 1) / 8;
        shared.resize(lastByte - firstByte + 1);
        m_file->Read(top + r, firstByte, shared.data(), shared.size());
        CopyRowPiece(row, shared.data(), strip.XOffset % 8, strip.Columns, 1);
        m_file->Write(top + r, firstByte, shared.data(), shared.size());
    }
}

void StripAssembly::Finish()
{
    // With 1000 rows of 500 pixels and 200 streamed, the file must have received 400000 pixels;
    // without a file, every row must have been streamed.
    const uint64_t owed = uint64_t(m_image.height - m_streamed) * m_image.width;
    if (m_file ? m_filePixels < owed : owed != 0)
        Malformed("an image with rows missing (" +
                  std::to_string(m_pixels / std::max<uint32_t>(1, m_image.width)) + " of " +
                  std::to_string(m_image.height) + " rows)");
    if (m_file)
        m_file->Replay(m_sink);
}

} // namespace twscan
