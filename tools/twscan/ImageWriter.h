// Writes the rows of one image into its output as they come: PNG (libpng, row by row), TIFF
// (deflated strips, the resolution in its tags) or netpbm PNM (PBM for 1 bit with 1 black, PGM
// for grey, PPM for RGB; 16-bit samples big-endian with a maximum of 65535; netpbm has no
// resolution field). Nothing but the encoder's own buffers is held. The file appears only when
// Finish has seen every row (see OutputFile).
#pragma once

#include "Image.h"
#include "Options.h"
#include "OutputFile.h"

#include <memory>
#include <string>

namespace twscan {

class ImageWriter : public RowSink {
public:
    // Throws TwainError when the output cannot be made. TIFF needs a file it can seek in.
    static std::unique_ptr<ImageWriter> Create(OutputFormat format, const std::string& path,
                                               const ImageFormat& image);
    ~ImageWriter() override;

    void PutRows(const uint8_t* rows, uint32_t count, size_t stride) override;
    // Every row has come: the file is completed and put in place. Throws.
    void Finish();

protected:
    ImageWriter(const std::string& path, const ImageFormat& image);
    virtual bool EncodeRow(const uint8_t* row) = 0;
    virtual bool EncodeEnd() = 0;
    [[noreturn]] void Failed(const std::string& why = std::string()) const;

    OutputFile m_file;
    ImageFormat m_image;
    std::string m_error; // the encoder's own words, when it has some

private:
    uint32_t m_rowsWritten = 0;
    std::vector<uint8_t> m_inverted;
};

// A whole image at once, through the same writers; false with the reason.
bool WriteImage(OutputFormat format, const Image& image, const std::string& path,
                std::string& error);
inline bool WritePng(const Image& image, const std::string& path, std::string& error)
{
    return WriteImage(OutputFormat::Png, image, path, error);
}
inline bool WriteTiff(const Image& image, const std::string& path, std::string& error)
{
    return WriteImage(OutputFormat::Tiff, image, path, error);
}
inline bool WritePnm(const Image& image, const std::string& path, std::string& error)
{
    return WriteImage(OutputFormat::Pnm, image, path, error);
}

} // namespace twscan
