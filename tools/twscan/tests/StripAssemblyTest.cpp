// Strips as the memory transfer hands them out in each orientation (whole rows top down; a half
// turn's strips from the bottom up; a quarter turn's vertical bands, left to right or right to
// left, the first one-bit band of orientation 1 narrower so that later ones start on a byte),
// put back into rows: streamed as they come where they can be, through a file otherwise.
#include "StripAssembly.h"
#include "TwainSession.h"

#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace twscan;

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace strip_assembly_test {

// Collects the rows; notes how many had come before Finish.
struct Collect : RowSink {
    std::vector<uint8_t> rows;
    uint32_t count = 0;
    size_t rowBytes = 0;
    void PutRows(const uint8_t* data, uint32_t n, size_t stride) override
    {
        for (uint32_t r = 0; r < n; ++r)
            rows.insert(rows.end(), data + r * stride, data + r * stride + rowBytes);
        count += n;
    }
};

// A test pattern: each pixel's bytes from its position (1-bit: a checker of varying period).
std::vector<uint8_t> Pattern(const ImageFormat& f)
{
    std::vector<uint8_t> image(f.BytesPerRow() * f.height, 0);
    for (uint32_t y = 0; y < f.height; ++y)
        for (uint32_t x = 0; x < f.width; ++x) {
            uint8_t* row = image.data() + y * f.BytesPerRow();
            if (f.BitsPerPixel() == 1) {
                if ((x * 7 + y * 3) % 5 < 2)
                    row[x / 8] |= uint8_t(0x80 >> (x % 8));
                continue;
            }
            const int bytes = f.BitsPerPixel() / 8;
            for (int b = 0; b < bytes; ++b)
                row[x * bytes + b] = uint8_t(x * 31 + y * 17 + b * 5);
        }
    return image;
}

// The strip of columns [x, x + columns) and rows [y, y + rows) of the image, rows padded to
// an even byte count as a source may.
struct Strip {
    TW_IMAGEMEMXFER record{};
    std::vector<uint8_t> data;
};
Strip Cut(const ImageFormat& f, const std::vector<uint8_t>& image, uint32_t x, uint32_t y,
          uint32_t columns, uint32_t rows)
{
    Strip s;
    const uint32_t bits = uint32_t(f.BitsPerPixel());
    const uint32_t bytesPerRow = ((columns * bits + 7) / 8 + 1) / 2 * 2;
    s.data.assign(size_t(bytesPerRow) * rows, 0xAA);
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* to = s.data.data() + r * bytesPerRow;
        std::memset(to, 0, bytesPerRow);
        const uint8_t* from = image.data() + (y + r) * f.BytesPerRow();
        for (uint32_t c = 0; c < columns; ++c) {
            if (bits == 1) {
                if (from[(x + c) / 8] & (0x80 >> ((x + c) % 8)))
                    to[c / 8] |= uint8_t(0x80 >> (c % 8));
            } else {
                std::memcpy(to + c * bits / 8, from + (x + c) * bits / 8, bits / 8);
            }
        }
    }
    s.record.Compression = TWCP_NONE;
    s.record.BytesPerRow = bytesPerRow;
    s.record.Columns = columns;
    s.record.Rows = rows;
    s.record.XOffset = x;
    s.record.YOffset = y;
    s.record.BytesWritten = bytesPerRow * rows;
    return s;
}

// The strips of one orientation, n rows or columns at a time.
std::vector<Strip> Strips(int orientation, const ImageFormat& f, const std::vector<uint8_t>& image,
                          uint32_t n)
{
    std::vector<Strip> strips;
    const uint32_t w = f.width, h = f.height;
    if (orientation == 0)
        for (uint32_t y = 0; y < h; y += n)
            strips.push_back(Cut(f, image, 0, y, w, std::min(n, h - y)));
    if (orientation == 2)
        for (uint32_t done = 0; done < h; done += n) {
            const uint32_t rows = std::min(n, h - done);
            strips.push_back(Cut(f, image, 0, h - done - rows, w, rows));
        }
    if (orientation == 3)
        for (uint32_t x = 0; x < w; x += n)
            strips.push_back(Cut(f, image, x, 0, std::min(n, w - x), h));
    if (orientation == 1) {
        uint32_t done = 0;
        if (f.BitsPerPixel() == 1 && w % 8) { // the rightmost band first, to reach a byte
            strips.push_back(Cut(f, image, w - w % 8, 0, w % 8, h));
            done = w % 8;
        }
        for (; done < w; done += n) {
            const uint32_t columns = std::min(n, w - done);
            strips.push_back(Cut(f, image, w - done - columns, 0, columns, h));
        }
    }
    return strips;
}

ImageFormat Format(uint32_t width, uint32_t height, int samples, int bits)
{
    ImageFormat f;
    f.width = width;
    f.height = height;
    f.samplesPerPixel = samples;
    f.bitsPerSample = bits;
    return f;
}

TEST(StripAssembly, EveryOrientationAndDepthComesBackRowForRow)
{
    testsupport::TempRoot root;
    const std::filesystem::path folder = root.path() / "spill";
    std::filesystem::create_directory(folder);
    struct Case {
        int orientation;
        int samples, bits;
        uint32_t n;        // rows or columns per strip
        bool streamed;     // no file needed
    };
    const Case cases[] = {
        {0, 3, 8, 7, true},  {0, 1, 1, 5, true},   {0, 3, 16, 64, true},
        {2, 1, 8, 6, false}, {2, 1, 1, 9, false},  {2, 3, 16, 4, false},
        {3, 3, 8, 5, false}, {3, 1, 1, 8, false},  {3, 1, 1, 3, false},
        {1, 1, 16, 7, false}, {1, 1, 1, 8, false}, {1, 1, 1, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << ", " << c.samples
                                          << " x " << c.bits << " bits, " << c.n);
        const ImageFormat f = Format(37, 23, c.samples, c.bits);
        const std::vector<uint8_t> image = Pattern(f);
        Collect sink;
        sink.rowBytes = f.BytesPerRow();
        StripAssembly assembly(f, sink, folder.string());
        const std::vector<Strip> strips = Strips(c.orientation, f, image, c.n);
        for (const Strip& s : strips)
            assembly.Add(s.record, s.data.data(), s.data.size());
        EXPECT_EQ(assembly.onDisk(), !c.streamed);
        // Streamed rows have gone on before the end; assembled ones follow at the end.
        EXPECT_EQ(sink.count, c.streamed ? f.height : 0u);
        assembly.Finish();
        ASSERT_EQ(sink.count, f.height);
        for (uint32_t y = 0; y < f.height; ++y)
            for (size_t b = 0; b < f.BytesPerRow(); ++b) {
                uint8_t want = image[y * f.BytesPerRow() + b], got = sink.rows[y * f.BytesPerRow() + b];
                if (f.BitsPerPixel() == 1 && b == f.BytesPerRow() - 1) { // pad bits are free
                    const uint8_t used = uint8_t(0xFF << (8 - (f.width % 8 ? f.width % 8 : 8)));
                    want &= used;
                    got &= used;
                }
                ASSERT_EQ(got, want) << "row " << y << " byte " << b;
            }
    }
    // The file was unnamed: nothing is left in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// In-order rows stream until the first strip out of order; the rest is put together.
TEST(StripAssembly, StreamsUntilTheFirstStripOutOfOrder)
{
    testsupport::TempRoot root;
    const ImageFormat f = Format(10, 12, 1, 8);
    const std::vector<uint8_t> image = Pattern(f);
    Collect sink;
    sink.rowBytes = f.BytesPerRow();
    StripAssembly assembly(f, sink, root.path().string());
    for (const Strip& s : {Cut(f, image, 0, 0, 10, 4), Cut(f, image, 0, 8, 10, 4),
                           Cut(f, image, 0, 4, 10, 4)})
        assembly.Add(s.record, s.data.data(), s.data.size());
    EXPECT_EQ(sink.count, 4u);
    assembly.Finish();
    ASSERT_EQ(sink.rows, image);
}

TEST(StripAssembly, StripsThatDoNotFitOrNeverCameAreRefused)
{
    testsupport::TempRoot root;
    const ImageFormat f = Format(10, 12, 1, 8);
    const std::vector<uint8_t> image = Pattern(f);
    auto refused = [&](const std::function<void(Strip&)>& spoil, const char* why) {
        Collect sink;
        sink.rowBytes = f.BytesPerRow();
        StripAssembly assembly(f, sink, root.path().string());
        Strip s = Cut(f, image, 0, 0, 10, 4);
        spoil(s);
        try {
            assembly.Add(s.record, s.data.data(), s.data.size());
            assembly.Finish();
            ADD_FAILURE() << why << ": accepted";
        } catch (const TwainError& error) {
            EXPECT_NE(std::string(error.what()).find(why), std::string::npos) << error.what();
        }
    };
    refused([](Strip& s) { s.record.Rows = 5; }, "does not fit its buffer");
    refused([](Strip& s) { s.record.BytesPerRow = 9; }, "does not fit its buffer");
    refused([](Strip& s) { s.record.Columns = 0; }, "does not fit its buffer");
    refused([](Strip& s) { s.record.XOffset = 1; }, "outside the image");
    refused([](Strip& s) { s.record.YOffset = 0xFFFFFFFF; }, "outside the image");
    refused([](Strip& s) { s.record.Compression = 1; /* PackBits */ }, "compressed");
    refused([](Strip&) {}, "rows missing (4 of 12 rows)");

    // A strip over rows that have gone to the output already.
    Collect sink;
    sink.rowBytes = f.BytesPerRow();
    StripAssembly assembly(f, sink, root.path().string());
    const Strip first = Cut(f, image, 0, 0, 10, 4), later = Cut(f, image, 0, 8, 10, 4);
    assembly.Add(first.record, first.data.data(), first.data.size());
    assembly.Add(later.record, later.data.data(), later.data.size());
    EXPECT_THROW(assembly.Add(first.record, first.data.data(), first.data.size()), TwainError);
}

}  // namespace strip_assembly_test
