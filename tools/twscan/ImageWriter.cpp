#include "ImageWriter.h"

#include <png.h>
#include <tiffio.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace twscan {
namespace {

bool Finish(const std::string& temporary, const std::string& path, std::string& error)
{
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool HostIsLittleEndian()
{
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

void PngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Kept apart from WritePng so that no object with a destructor lives across setjmp.
bool EncodePng(const Image& image, FILE* file, std::string& error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, image.bitsPerSample,
                 image.samplesPerPixel == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Pixels per metre.
    png_set_pHYs(png, info, png_uint_32(image.xResolution / 0.0254 + 0.5),
                 png_uint_32(image.yResolution / 0.0254 + 0.5), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (image.bitsPerSample == 16 && HostIsLittleEndian())
        png_set_swap(png); // PNG stores 16-bit samples big-endian
    for (uint32_t y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.Row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool EncodePnm(const Image& image, FILE* file)
{
    const char magic = image.bitsPerSample == 1 ? '4' : image.samplesPerPixel == 3 ? '6' : '5';
    if (image.bitsPerSample == 1) {
        if (std::fprintf(file, "P4\n%u %u\n", image.width, image.height) < 0)
            return false;
    } else if (std::fprintf(file, "P%c\n%u %u\n%u\n", magic, image.width, image.height,
                            image.bitsPerSample == 16 ? 65535u : 255u) < 0) {
        return false;
    }
    const bool swap = image.bitsPerSample == 16 && HostIsLittleEndian();
    std::vector<uint8_t> row(image.BytesPerRow());
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* source = image.Row(y);
        if (image.bitsPerSample == 1) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = uint8_t(~source[i]); // PBM: 1 is black
        } else if (swap) {
            for (size_t i = 0; i + 1 < row.size(); i += 2) {
                row[i] = source[i + 1];
                row[i + 1] = source[i];
            }
        } else {
            std::memcpy(row.data(), source, row.size());
        }
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size())
            return false;
    }
    return true;
}

bool ToStandardOutput(const std::string& path) { return path == "-"; }

// Writes through encode into a temporary file renamed over path, or into standard output.
template <class Encode>
bool WriteThrough(const std::string& path, std::string& error, Encode encode)
{
    error.clear();
    if (ToStandardOutput(path)) {
        if (!encode(stdout) || std::fflush(stdout) != 0) {
            if (error.empty())
                error = std::string("cannot write to standard output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    const std::string temporary = TemporaryPathBeside(path);
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool encoded = encode(file);
    if (std::fclose(file) != 0 && encoded)
        error = "cannot write " + temporary;
    if (!encoded || !error.empty()) {
        if (error.empty())
            error = "cannot write " + temporary;
        std::remove(temporary.c_str());
        return false;
    }
    return Finish(temporary, path, error);
}

} // namespace

bool CheckOutputFolder(const std::string& path, std::string& error)
{
    if (ToStandardOutput(path))
        return true;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder, ignored)) {
        error = "the output folder " + folder.string() + " does not exist";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write into the output folder " + folder.string() + ": " +
                std::strerror(errno);
        return false;
    }
    return true;
}

std::string TemporaryPathBeside(const std::string& path)
{
    const std::filesystem::path target(path);
    const std::string name = ".~twscan-" + std::to_string(getpid()) + "-" +
                             target.filename().string();
    return (target.parent_path() / name).string();
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string& error)
{
    return WriteThrough(path, error,
                        [&](FILE* file) { return std::fwrite(data, 1, size, file) == size; });
}

bool WritePng(const Image& image, const std::string& path, std::string& error)
{
    return WriteThrough(path, error, [&](FILE* file) { return EncodePng(image, file, error); });
}

bool WritePnm(const Image& image, const std::string& path, std::string& error)
{
    return WriteThrough(path, error, [&](FILE* file) { return EncodePnm(image, file); });
}

bool WriteTiff(const Image& image, const std::string& path, std::string& error)
{
    const std::string temporary = TemporaryPathBeside(path);
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(temporary.c_str(), "w");
    if (!tiff) {
        error = "cannot create " + temporary;
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, image.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 image.samplesPerPixel == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(image.xResolution));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(image.yResolution));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "twscan");
    bool ok = true;
    for (uint32_t y = 0; ok && y < image.height; ++y)
        ok = TIFFWriteScanline(tiff, const_cast<uint8_t*>(image.Row(y)), y, 0) == 1;
    ok = ok && TIFFWriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    if (!ok) {
        error = "cannot write " + temporary;
        std::remove(temporary.c_str());
        return false;
    }
    return Finish(temporary, path, error);
}

} // namespace twscan
