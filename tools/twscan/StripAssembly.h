// The strips of a memory transfer put together into rows, top to bottom. While the strips are
// whole rows in order (ICAP_ORIENTATION 0, or a rotation the source did itself before handing
// out rows) they go straight on to the sink; from the first strip that is not (the vertical
// bands of a quarter turn, a half turn's strips from the bottom up) the rest of the image is put
// together in a RowFile and follows at the end. Everything the source says about a strip is
// checked before a byte of it is used.
#pragma once

#include "Image.h"
#include "RowFile.h"

#include "platform/twain/TWAIN.h"

#include <memory>
#include <string>

namespace twscan {

class StripAssembly {
public:
    // The RowFile, if one is needed, goes into spillFolder.
    StripAssembly(const ImageFormat& image, RowSink& sink, std::string spillFolder);

    // One strip as DAT_IMAGEMEMXFER filled it, its rows in data (dataSize bytes).
    void Add(const TW_IMAGEMEMXFER& strip, const uint8_t* data, size_t dataSize);
    // The image is done: rows still in the file go to the sink. Throws when rows never came.
    void Finish();

    uint64_t pixelsReceived() const { return m_pixels; }
    bool onDisk() const { return m_file != nullptr; }

private:
    void Spill(const TW_IMAGEMEMXFER& strip, const uint8_t* data);

    ImageFormat m_image;
    RowSink& m_sink;
    std::string m_spillFolder;
    uint32_t m_streamed = 0;      // rows gone to the sink
    std::unique_ptr<RowFile> m_file; // rows from m_streamed on, once strips come out of order
    uint64_t m_filePixels = 0;
    uint64_t m_pixels = 0;
};

// Copies `columns` pixels of one row piece into a row at column x (bit-exact for 1-bit rows at
// any column).
void CopyRowPiece(const uint8_t* from, uint8_t* to, uint32_t x, uint32_t columns,
                  int bitsPerPixel);

} // namespace twscan
