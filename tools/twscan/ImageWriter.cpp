/*
 * Encodes rows as PNG, TIFF or netpbm behind one base class that holds the output file. Create
 * picks the encoder, whose constructor writes or sets up the header; PutRows then hands over
 * single rows in order, and Finish checks the count, ends the encoding and commits the file.
 * Encoders answer false on failure and leave any text they have in m_error; Failed throws it as a
 * TwainError, which WriteImage turns into false and a reason. The TIFF message is shared by all
 * TIFF writers in the process, as libtiff's handlers are.
 */
#include "ImageWriter.h"

#include "TwainSession.h"

#include <png.h>
#include <tiffio.h>

#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace twscan {
namespace {

// The first byte in memory of a 16-bit 1 is 1 on a little-endian host and 0 on a big-endian one.
bool HostIsLittleEndian()
{
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// libpng reports through a long jump: the calls that may jump live in functions of their own
// with no object that has a destructor.
void PngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // libpng requires that its error handler does not return. The jump lands in the setjmp of the
    // Png function that made the call.
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

bool PngBegin(png_structp png, png_infop info, FILE* file, const ImageFormat& image)
{
    // A jump needs a frame that is still live, so PngBegin, PngRow and PngEnd each call setjmp
    // anew.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    // Header and resolution must be set before png_write_info puts them in the file. Adding 0.5
    // rounds: 300 dpi is 11811.02 pixels per metre, stored as 11811.
    png_set_IHDR(png, info, image.width, image.height, image.bitsPerSample,
                 image.samplesPerPixel == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Pixels per metre.
    png_set_pHYs(png, info, png_uint_32(image.xResolution / 0.0254 + 0.5),
                 png_uint_32(image.yResolution / 0.0254 + 0.5), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The swap acts on the rows that follow, so setting it once here covers the whole image.
    if (image.bitsPerSample == 16 && HostIsLittleEndian())
        png_set_swap(png); // PNG stores 16-bit samples big-endian
    return true;
}

bool PngRow(png_structp png, const uint8_t* row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_row(png, const_cast<png_bytep>(row));
    return true;
}

bool PngEnd(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

class PngWriter : public ImageWriter {
public:
    PngWriter(const std::string& path, const ImageFormat& image) : ImageWriter(path, image)
    {
        // m_error belongs to the base class: it exists before libpng gets its address and outlives
        // the structures.
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &m_error, PngError, PngWarning);
        m_info = m_png ? png_create_info_struct(m_png) : nullptr;
        if (m_info && PngBegin(m_png, m_info, m_file.stream(), m_image))
            return;
        // Thrown from here the destructor does not run: the structures go now.
        const std::string why = m_info ? m_error : std::string("out of memory");
        png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
        Failed(why);
    }
    ~PngWriter() override { png_destroy_write_struct(&m_png, &m_info); }

private:
    bool EncodeRow(const uint8_t* row) override { return PngRow(m_png, row); }
    bool EncodeEnd() override { return PngEnd(m_png, m_info); }

    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// libtiff's messages, kept for the failure that follows them.
std::string sTiffMessage;

void TiffError(const char*, const char* format, va_list args)
{
    // args is good only during this call, so the text is formatted at once, cut to 511 characters.
    // A later message replaces an earlier one.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    sTiffMessage = text;
}

class TiffWriter : public ImageWriter {
public:
    TiffWriter(const std::string& path, const ImageFormat& image) : ImageWriter(path, image)
    {
        if (m_file.toStandardOutput())
            Failed("TIFF cannot go to standard output");
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(TiffError);
        // Otherwise the text of an earlier TIFF's failure could be reported for this one.
        sTiffMessage.clear();
        // libtiff writes through a descriptor of its own, which TIFFClose closes.
        const int fd = dup(fileno(m_file.stream()));
        // Past classic TIFF's 4 GB of offsets (a full-glass 48-bit scan at 3200 dpi is about
        // 6 GB before deflating): BigTIFF.
        const bool big = uint64_t(image.BytesPerRow()) * image.height > (uint64_t(3) << 30);
        // The limit is 3 GiB before deflating: with rows of 163200 bytes, 19737 rows stay classic
        // and 19738 make a BigTIFF.
        m_tiff = fd < 0 ? nullptr : TIFFFdOpen(fd, m_file.name().c_str(), big ? "w8" : "w");
        if (!m_tiff) {
            // With no TIFF to own it, the copied descriptor must be closed here: Failed throws out
            // of the constructor, so the destructor will not run.
            if (fd >= 0)
                close(fd);
            Failed(sTiffMessage);
        }
        // TIFFDefaultStripSize below works from the size of a row, so the width, bits, samples and
        // planar layout have to be set before it.
        TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, image.width);
        TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, image.height);
        TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, image.bitsPerSample);
        TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, image.samplesPerPixel);
        TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC,
                     image.samplesPerPixel == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, float(image.xResolution));
        TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, float(image.yResolution));
        TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // Strips of about 8 KB of rows: what libtiff holds before it deflates one.
        TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(m_tiff, 0));
        TIFFSetField(m_tiff, TIFFTAG_SOFTWARE, "twscan");
    }
    ~TiffWriter() override
    {
        // Still set only when EncodeEnd was not reached; EncodeEnd clears it so that the TIFF is
        // not closed twice.
        if (m_tiff)
            TIFFClose(m_tiff);
    }

private:
    bool EncodeRow(const uint8_t* row) override
    {
        // Deflated strips take their scanlines in order, hence the running m_row. The file is made
        // in the host's byte order, so 16-bit samples need no swap here.
        if (TIFFWriteScanline(m_tiff, const_cast<uint8_t*>(row), m_row++, 0) == 1)
            return true;
        m_error = sTiffMessage;
        return false;
    }
    bool EncodeEnd() override
    {
        // Writes out the last strip and the tags. The TIFF is closed whether or not this worked,
        // and before Finish commits the file.
        const bool written = TIFFWriteDirectory(m_tiff) == 1;
        TIFFClose(m_tiff);
        m_tiff = nullptr;
        if (!written)
            m_error = sTiffMessage;
        return written;
    }

    TIFF* m_tiff = nullptr;
    uint32_t m_row = 0;
};

class PnmWriter : public ImageWriter {
public:
    PnmWriter(const std::string& path, const ImageFormat& image)
        : ImageWriter(path, image), m_row(image.BytesPerRow())
    {
        // PBM has no maximum value in its header: a 1-bit 100 by 50 image starts "P4", "100 50", a
        // 16-bit RGB one "P6", "100 50", "65535".
        const int written =
            image.bitsPerSample == 1
                ? std::fprintf(m_file.stream(), "P4\n%u %u\n", image.width, image.height)
                : std::fprintf(m_file.stream(), "P%c\n%u %u\n%u\n",
                               image.samplesPerPixel == 3 ? '6' : '5', image.width,
                               image.height, image.bitsPerSample == 16 ? 65535u : 255u);
        if (written < 0)
            Failed();
    }

private:
    bool EncodeRow(const uint8_t* source) override
    {
        // Rows that need no change are written straight from the source; m_row is filled only when
        // bytes must differ.
        const uint8_t* out = source;
        if (m_image.bitsPerSample == 1) {
            // 0xF0, four white pixels then four black, becomes 0x0F. A row that PutRows has
            // already inverted gets its first bits back.
            for (size_t i = 0; i < m_row.size(); ++i)
                m_row[i] = uint8_t(~source[i]); // PBM: 1 is black
            out = m_row.data();
        } else if (m_image.bitsPerSample == 16 && HostIsLittleEndian()) {
            // A sample of 0x1234 lies in memory as 34 12 and goes out as 12 34.
            for (size_t i = 0; i + 1 < m_row.size(); i += 2) {
                m_row[i] = source[i + 1];
                m_row[i + 1] = source[i];
            }
            out = m_row.data();
        }
        return std::fwrite(out, 1, m_row.size(), m_file.stream()) == m_row.size();
    }
    bool EncodeEnd() override { return true; }

    std::vector<uint8_t> m_row;
};

} // namespace

// The format is copied, so the caller's need not outlive the writer.
ImageWriter::ImageWriter(const std::string& path, const ImageFormat& image)
    : m_file(path), m_image(image)
{
}

ImageWriter::~ImageWriter() = default;

std::unique_ptr<ImageWriter> ImageWriter::Create(OutputFormat format, const std::string& path,
                                                 const ImageFormat& image)
{
    switch (format) {
    case OutputFormat::Png: return std::make_unique<PngWriter>(path, image);
    case OutputFormat::Tiff: return std::make_unique<TiffWriter>(path, image);
    case OutputFormat::Pnm: return std::make_unique<PnmWriter>(path, image);
    default:
        throw TwainError("no image writer for this output format", TWRC_FAILURE, TWCC_BADVALUE);
    }
}

void ImageWriter::Failed(const std::string& why) const
{
    // The caller's reason comes first, then the encoder's message, then errno, and a plain "write
    // error" when none of them says anything.
    std::string text = why.empty() ? m_error : why;
    if (text.empty())
        text = errno ? std::strerror(errno) : "write error";
    throw TwainError("cannot write " + m_file.name() + ": " + text, TWRC_FAILURE,
                     TWCC_FILEWRITEERROR);
}

void ImageWriter::PutRows(const uint8_t* rows, uint32_t count, size_t stride)
{
    // Checked before any row is encoded. It also keeps m_rowsWritten at or below the height, so
    // the unsigned subtraction cannot wrap: with 90 of 100 rows written, a count of 11 is refused.
    if (count > m_image.height - m_rowsWritten)
        Failed("more rows than the image has");
    const size_t bytes = m_image.BytesPerRow();
    const bool invert = m_image.zeroIsWhite && m_image.samplesPerPixel == 1;
    if (invert)
        m_inverted.resize(bytes);
    for (uint32_t r = 0; r < count; ++r) {
        const uint8_t* row = rows + r * stride;
        if (invert) {
            for (size_t i = 0; i < bytes; ++i)
                m_inverted[i] = uint8_t(~row[i]); // 0 is white there: make 0 black
            row = m_inverted.data();
        }
        // Cleared so that Failed cannot report an errno left by some earlier call.
        errno = 0;
        if (!EncodeRow(row))
            Failed();
        ++m_rowsWritten;
    }
}

void ImageWriter::Finish()
{
    // A short image throws here, before the encoding is ended or the file committed.
    if (m_rowsWritten != m_image.height)
        Failed("only " + std::to_string(m_rowsWritten) + " of " +
               std::to_string(m_image.height) + " rows came");
    errno = 0;
    if (!EncodeEnd())
        Failed();
    m_file.Commit();
}

bool WriteImage(OutputFormat format, const Image& image, const std::string& path,
                std::string& error)
{
    try {
        std::unique_ptr<ImageWriter> writer = ImageWriter::Create(format, path, image);
        // Reads height times BytesPerRow bytes, so pixels must hold at least that many.
        writer->PutRows(image.pixels.data(), image.height, image.BytesPerRow());
        writer->Finish();
        return true;
    } catch (const TwainError& failure) {
        error = failure.what();
        return false;
    }
}

} // namespace twscan
