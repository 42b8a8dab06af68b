/*
 * Checks a parameter file's bytes against the sDDParam table. The rows naming the file item give
 * the size it must have, and the flags of each such row choose the masking, gamma or tone check,
 * if any, for its block. A fault comes back as a text, an empty string means none was found, and
 * checking stops at the first one.
 */
#include "framework/engine/ParamDBFileCheck.h"

#include "framework/engine/ParamDBTable.h"

#include <algorithm>
#include <cstdlib>

namespace {

int32_t Word16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }
uint32_t Unsigned16(const uint8_t* p) { return uint32_t(p[0] << 8 | p[1]); }
uint32_t HostWord32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::string MaskingFault(const uint8_t* block)
{
    const int32_t divisor = Word16(block + 2 * kMaskingCoefficients);
    if (divisor == 0)
        return "its divisor is 0";
    const int32_t magnitude = std::abs(divisor);
    for (uint32_t i = 0; i < kMaskingCoefficients; ++i)
        if (std::abs(Word16(block + 2 * i)) >= 4 * magnitude)
            return "coefficient " + std::to_string(i + 1) + " reaches four times the divisor";
    static const char* const kOutputs[] = {"red", "green", "blue"};
    for (uint32_t output = 0; output < 3; ++output) {
        const uint8_t* row = block + 2 * 9 * output;
        const int32_t linear = Word16(row) + Word16(row + 2) + Word16(row + 4);
        int32_t higher = 0;
        for (uint32_t term = 3; term < 9; ++term)
            higher += Word16(row + 2 * term);
        // The three linear terms must sum to the divisor and the six others to 0, both within 1/64
        // of the divisor: with 1000, a linear sum of 1015 passes (64 * 15 = 960) and 1016 fails
        // (1024).
        if (64 * std::abs(linear - divisor) > magnitude || 64 * std::abs(higher) > magnitude)
            return std::string("its ") + kOutputs[output] + " output does not keep grey grey";
    }
    return {};
}

std::string GammaFault(const uint8_t* block, uint32_t size)
{
    for (uint32_t table = 0; table < size / kGammaTableSize; ++table) {
        const uint8_t* t = block + size_t(table) * kGammaTableSize;
        const std::string which = "table " + std::to_string(table + 1);
        for (uint32_t i = 1; i < kGammaEntries; ++i)
            if (Unsigned16(t + 2 * i) < Unsigned16(t + 2 * (i - 1)))
                return which + " falls at entry " + std::to_string(i);
        // Equal neighbours pass the loop above, so this test is what turns away a flat table.
        if (Unsigned16(t) >= 0x8000 || Unsigned16(t + 2 * (kGammaEntries - 1)) < 0x8000)
            return which + " does not run from the lower half of the scale into the upper";
    }
    return {};
}

std::string ToneFault(const uint8_t* record)
{
    const uint32_t count = HostWord32(record);
    if (count < 2 || count > kToneRecordMaxPoints)
        return "its point count is " + std::to_string(count);
    uint32_t lastX = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Points start at byte 8, x then y in 4 bytes each, lowest byte first. Only x has to rise;
        // y may fall.
        const uint32_t x = HostWord32(record + 8 + 8 * i), y = HostWord32(record + 12 + 8 * i);
        if (x >= kGammaEntries || y >= kGammaEntries)
            return "point " + std::to_string(i + 1) + " lies off the scale";
        if (i > 0 && x <= lastX)
            return "the x of point " + std::to_string(i + 1) + " does not rise";
        lastX = x;
    }
    return {};
}

} // namespace

// The size is the furthest end of the item's rows, whatever their order: rows at 0 and 100 with
// sizes 100 and 50 give 150. An item without rows gives 0.
uint32_t ParamDBFileSize(int16_t item)
{
    uint32_t end = 0;
    for (const SDDParam& row : sDDParam)
        if (row.fileItem == item)
            end = std::max(end, row.offset + row.size);
    return end;
}

std::string ParamDBFileFault(int16_t item, const uint8_t* bytes, size_t size)
{
    const uint32_t expected = ParamDBFileSize(item);
    if (expected == 0)
        return "it is no gamma and masking file";
    // Must come before the loop, which reads blocks at table offsets without further bounds
    // checks.
    if (size != expected)
        return "it holds " + std::to_string(size) + " bytes, not " + std::to_string(expected);
    for (int32_t i = 0; i < sNumOfDDP; ++i) {
        const SDDParam& row = sDDParam[i];
        if (row.fileItem != item)
            continue;
        const uint8_t* block = bytes + row.offset;
        std::string fault;
        if (row.flags & kPDBMaskingFlags)
            fault = MaskingFault(block);
        else if (row.flags & (kPDBBaseGamma | kPDBBaseGamma2))
            fault = GammaFault(block, row.size);
        else if (row.flags & kPDBToneRecord)
            fault = ToneFault(block);
        if (!fault.empty())
            return "block " + std::to_string(i) + ": " + fault;
    }
    return {};
}
