// Reads a PNG back for the tests: raw rows (16-bit samples big-endian, as stored) and the
// recorded resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngFile {
    uint32_t width = 0, height = 0;
    int bitDepth = 0, channels = 0;
    uint32_t xPixelsPerMetre = 0, yPixelsPerMetre = 0;
    std::vector<std::vector<uint8_t>> rows;

    // Sample c of pixel (x, y) as stored (1-bit as 0 or 1).
    uint32_t Sample(uint32_t x, uint32_t y, int c) const;
};

bool ReadPng(const std::string& path, PngFile& png);
