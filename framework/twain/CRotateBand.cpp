/*
 * Keeps the bands of a turned image in one private temporary file and hands them back as rows in
 * output order. Append writes a band at the end of the file and records its row count, row length
 * and position; Read walks these records in the order the orientation asks for and fetches single
 * rows through ReadRow. Pixels inside a band are not turned here, so its rows must arrive already
 * in output direction.
 */
#include "framework/twain/CRotateBand.h"

#include "framework/engine/CForkStream.h"
#include "framework/engine/PrivateTempFiles.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"

#include <cstring>

namespace {

// A Pascal string: the first byte, 0x0A, is the length of the 10 characters after it, so the two
// must change together.
const unsigned char kRotateBandFile[] = "\x0A~LVRot.tmp";

} // namespace

CRotateBand::CRotateBand(const SBandRect& image, UInt32 orientation, SInt16 volume, SInt32 directory)
    : m_orientation(orientation), m_image(image)
{
    FSSpec spec;
    const OSErr err = FSMakeFSSpec(volume, directory, kRotateBandFile, &spec);
    // fnfErr still leaves a usable spec; it only means that the file does not exist yet.
    if (err != noErr && err != fnfErr)
        throw LException(err);
    m_stream = std::make_unique<CForkStream>(spec);
    m_stream->CreatePrivate();
    m_stream->SetLength(SInt64(0));
}

void CRotateBand::DeleteLeftFile()
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    FSSpec spec;
    // Needs no stream: the spec is rebuilt from the folder and the fixed name, and without a
    // folder nothing is deleted.
    if (kFindPrivateTempFolder(&volume, &folder) != noErr)
        return;
    const OSErr err = FSMakeFSSpec(volume, folder, kRotateBandFile, &spec);
    if (err == noErr || err == fnfErr)
        kDeletePrivateTempFile(spec);
}

CRotateBand::~CRotateBand()
{
    if (!m_stream)
        return;
    FSSpec spec;
    m_stream->GetSpecifier(spec);
    try {
        m_stream->CloseDataFork();
    } catch (...) {
    }
    // The fork is closed first, and a failure to close neither leaves the destructor nor prevents
    // the delete.
    kDeletePrivateTempFile(spec);
}

SInt16 CRotateBand::Append(const SBandRect& band, const unsigned char* data)
{
    const UInt64 bytes = UInt64(band.rows) * band.bytesPerRow;
    if (bytes == 0)
        return noErr;
    // PutBytes takes its count as a signed 32-bit number, so the product is formed in 64 bits and
    // checked before it is narrowed.
    if (bytes > UInt64(0x7FFFFFFF))
        return paramErr;
    try {
        SInt64 position = 0;
        m_stream->GetLength(&position);
        m_stream->SetMarker(position, streamFrom_Start);
        SInt32 count = SInt32(bytes);
        const ExceptionCode err = m_stream->PutBytes(data, count);
        if (err != noErr)
            return SInt16(err);
        // Recorded only after a complete write. Bytes of a failed one stay unreferenced, since the
        // next band starts at the file's new length.
        m_bands.push_back({band.rows, band.bytesPerRow, position});
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    }
    return noErr;
}

SInt16 CRotateBand::ReadRow(const SBand& band, UInt32 row, unsigned char* destination)
{
    if (row >= band.rows)
        return eofErr;
    m_stream->SetMarker(band.position + SInt64(row) * band.bytesPerRow, streamFrom_Start);
    SInt32 count = SInt32(band.bytesPerRow);
    return SInt16(m_stream->GetBytes(destination, count));
}

SInt16 CRotateBand::Read(SInt32 first, SInt32 rows, SInt32 rowBytes, unsigned char* destination)
{
    if (first < 0 || rows <= 0)
        return noErr;
    try {
        if (m_orientation == 1 || m_orientation == 3) {
            // Each output row is the same row of every band, side by side: left to right for a
            // three-quarter turn, the last band first for a quarter turn.
            for (SInt32 i = 0; i < rows; ++i) {
                unsigned char* out = destination + SInt64(i) * rowBytes;
                SInt64 used = 0;
                const size_t n = m_bands.size();
                for (size_t k = 0; k < n; ++k) {
                    const SBand& band = m_bands[m_orientation == 3 ? k : n - 1 - k];
                    if (used + band.bytesPerRow > rowBytes)
                        return paramErr;
                    if (const SInt16 err = ReadRow(band, UInt32(first + i), out + used))
                        return err;
                    used += band.bytesPerRow;
                }
            }
            return noErr;
        }
        if (m_orientation == 2) {
            // The last band holds the top of the image.
            SInt64 sum = 0;
            SInt32 copied = 0;
            for (size_t k = m_bands.size(); k-- > 0 && copied < rows;) {
                const SBand& band = m_bands[k];
                const SInt64 before = sum;
                sum += band.rows;
                if (sum <= first)
                    continue;
                // Skips the rows before the requested one in the first band that counts, then
                // starts later bands at 0. With bands of 100, 100 and 50 rows, first 40 and rows
                // 30, the last band gives its rows 40 to 49 and the middle band its rows 0 to 19.
                UInt32 row = first + copied > before ? UInt32(first + copied - before) : 0;
                for (; row < band.rows && copied < rows; ++row, ++copied) {
                    if (SInt32(band.bytesPerRow) > rowBytes)
                        return paramErr;
                    if (const SInt16 err = ReadRow(band, row, destination + SInt64(copied) * rowBytes))
                        return err;
                }
            }
            return noErr;
        }
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    }
    return noErr;
}
