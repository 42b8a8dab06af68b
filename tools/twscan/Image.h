// A scanned image as twscan writes it: rows of packed samples, 1-bit rows MSB first with 0
// black, 16-bit samples in the host's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twscan {

// What one row holds and how many there are; the rows themselves stream past.
struct ImageFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    int samplesPerPixel = 1; // 1 grey or black and white, 3 RGB
    int bitsPerSample = 8;   // 1, 8 or 16
    double xResolution = 0;  // dots per inch
    double yResolution = 0;
    // One-sample rows whose 0 is white (TWPF_VANILLA): inverted as they are written.
    bool zeroIsWhite = false;

    int BitsPerPixel() const { return samplesPerPixel * bitsPerSample; }
    size_t BytesPerRow() const { return (size_t(width) * BitsPerPixel() + 7) / 8; }
};

// A whole image in memory, for callers that have one already.
struct Image : ImageFormat {
    std::vector<uint8_t> pixels;

    uint8_t* Row(uint32_t y) { return pixels.data() + y * BytesPerRow(); }
    const uint8_t* Row(uint32_t y) const { return pixels.data() + y * BytesPerRow(); }
};

// Where rows go, top to bottom: `count` rows, each `stride` bytes after the one before.
// Throws TwainError when they cannot be taken (a full disk).
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void PutRows(const uint8_t* rows, uint32_t count, size_t stride) = 0;
};

} // namespace twscan
