// Test fixtures: parameter containers made in memory, synthetic film scans, files on disk.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "libs/dustremoval/Quenby.h"
#include "libs/dustremoval/VoraParam.h"
#include "platform/files/PosixBridge.h"

namespace voratest {

// Exactly 16 characters, nine of text and seven spaces, because Container copies 16 bytes of its
// key whatever the text's length.
inline const char kProduct[] = "QZ-71045K       ";

// One parameter record with the values a film scan at 800 dpi works well with.
struct Record {
    // The default size equals the 160-byte slot that SubBlock gives each record; changing the
    // field alters only the stored number, not the spacing.
    UInt32 size = 160, filmType = 0, resolution = 800, level = 1;
    UInt16 thresholdMethod = 0, thresholdRate1[2] = {7, 10}, thresholdRate2[2] = {6, 10};
    UInt16 deviationLimit = 24, irFloor = 8;
    UInt16 slideRangeV = 4, slideRangeH = 4, slideStepV = 1, slideStepH = 1;
    UInt16 blockSkip = 0, minSlideLines = 64, blockSize = 32, blockMargin = 8;
    UInt16 blockMethod = 0, blockRate1[2] = {3, 4}, blockRate2[2] = {7, 10};
    UInt16 blockDeviationMin[2] = {2, 1}, darkBlockRate[2] = {1, 2};
    UInt16 mixMode = 1, mixColor1 = 7, mixColor2 = 3, mixGray1 = 7, mixGray2 = 3;
    UInt16 spreadBoundary[2] = {40, 1};
    UInt16 darkKnee = 48, darkPushRate[2] = {1, 2};
    UInt16 spreadTopLevel = 255;
    UInt16 expandRadius = 1, patternMaxRun = 8, patternTolerance = 12, patternPasses = 1;
    UInt16 diagonalOn = 1, diagonalReach = 16, diagonalTolerance = 24;
    UInt16 octagonReach = 16, octagonMinFound = 3;
    SInt16 darkProtect = -1;
    UInt16 brightLimit = 256, smoothPattern = 8, smoothOctagon = 4;
};

struct Lens {
    SInt64 ratio[4][2] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
    UInt32 centre = 5100;
};

// Low byte first whatever the host's order: 0x1234 at 10 stores 0x34 in byte 10 and 0x12 in byte
// 11. The vector is not grown here, so both bytes must already exist.
inline void Put16(std::vector<UInt8>& b, size_t at, UInt16 v)
{
    b[at] = UInt8(v);
    b[at + 1] = UInt8(v >> 8);
}
inline void Put32(std::vector<UInt8>& b, size_t at, UInt32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = UInt8(v >> (8 * i));
}
// The cast to unsigned comes before the shift, so a negative value is cut into its
// two's-complement bytes: -1 stores eight bytes of 0xFF.
inline void Put64(std::vector<UInt8>& b, size_t at, SInt64 v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = UInt8(UInt64(v) >> (8 * i));
}

// Writes fields at fixed offsets from at, so the layout does not depend on how Record is packed in
// memory. The last one ends at byte 153, so b needs 154 bytes from at on. Offsets with no field,
// such as 30 and 44 to 47, keep what b held.
inline void PutRecord(std::vector<UInt8>& b, size_t at, const Record& r)
{
    Put32(b, at + 0, r.size);
    Put32(b, at + 4, r.filmType);
    Put32(b, at + 8, r.resolution);
    Put32(b, at + 12, r.level);
    Put16(b, at + 16, r.thresholdMethod);
    Put16(b, at + 18, r.thresholdRate1[0]);
    Put16(b, at + 20, r.thresholdRate1[1]);
    Put16(b, at + 22, r.thresholdRate2[0]);
    Put16(b, at + 24, r.thresholdRate2[1]);
    Put16(b, at + 26, r.deviationLimit);
    Put16(b, at + 28, r.irFloor);
    Put16(b, at + 32, r.slideRangeV);
    Put16(b, at + 34, r.slideRangeH);
    Put16(b, at + 36, r.slideStepV);
    Put16(b, at + 38, r.slideStepH);
    Put16(b, at + 40, r.blockSkip);
    Put16(b, at + 42, r.minSlideLines);
    Put16(b, at + 48, r.blockSize);
    Put16(b, at + 50, r.blockMargin);
    Put16(b, at + 64, r.blockMethod);
    Put16(b, at + 66, r.blockRate1[0]);
    Put16(b, at + 68, r.blockRate1[1]);
    Put16(b, at + 70, r.blockRate2[0]);
    Put16(b, at + 72, r.blockRate2[1]);
    Put16(b, at + 74, r.blockDeviationMin[0]);
    Put16(b, at + 76, r.blockDeviationMin[1]);
    Put16(b, at + 80, r.darkBlockRate[0]);
    Put16(b, at + 82, r.darkBlockRate[1]);
    Put16(b, at + 96, r.mixMode);
    Put16(b, at + 98, r.mixColor1);
    Put16(b, at + 100, r.mixColor2);
    Put16(b, at + 102, r.mixGray1);
    Put16(b, at + 104, r.mixGray2);
    Put16(b, at + 106, r.spreadBoundary[0]);
    Put16(b, at + 108, r.spreadBoundary[1]);
    Put16(b, at + 112, r.darkKnee);
    Put16(b, at + 114, r.darkPushRate[0]);
    Put16(b, at + 116, r.darkPushRate[1]);
    Put16(b, at + 118, r.spreadTopLevel);
    Put16(b, at + 128, r.expandRadius);
    Put16(b, at + 130, r.patternMaxRun);
    Put16(b, at + 132, r.patternTolerance);
    Put16(b, at + 134, r.patternPasses);
    Put16(b, at + 136, r.diagonalOn);
    Put16(b, at + 138, r.diagonalReach);
    Put16(b, at + 140, r.diagonalTolerance);
    Put16(b, at + 142, r.octagonReach);
    Put16(b, at + 144, r.octagonMinFound);
    // The signed default -1 goes out as 0xFFFF; a reader gets -1 back only by taking the word as
    // signed.
    Put16(b, at + 146, UInt16(r.darkProtect));
    Put16(b, at + 148, r.brightLimit);
    Put16(b, at + 150, r.smoothPattern);
    Put16(b, at + 152, r.smoothOctagon);
}

// The sub-block of one product: lens, centre and up to 24 records (the rest empty).
inline std::vector<UInt8> SubBlock(const std::vector<Record>& records, const Lens& lens = {})
{
    // The zero fill matters: PutRecord skips gaps, and slots without a record are never written.
    std::vector<UInt8> b(quenby::kSubBlockMinSize, 0);
    Put32(b, 0, UInt32(b.size()));
    Put32(b, 4, quenby::kSubBlockVersion);
    // Pair i takes 16 bytes from 16 + 16 * i, so the fourth fills 64 to 79 and the centre follows
    // at 80.
    for (int i = 0; i < 4; ++i) {
        Put64(b, 16 + 16 * i, lens.ratio[i][0]);
        Put64(b, 24 + 16 * i, lens.ratio[i][1]);
    }
    Put32(b, 80, lens.centre);
    // Slots are 160 bytes apart, so the third record starts 320 bytes past kRecordsOffset. Records
    // after the 24th are dropped.
    for (size_t i = 0; i < records.size() && i < 24; ++i)
        PutRecord(b, quenby::kRecordsOffset + 160 * i, records[i]);
    return b;
}

// A whole container: header, one directory entry, the module block with one product.
inline std::vector<UInt8> Container(const std::vector<UInt8>& sub, const char* key = kProduct)
{
    // 48 is 32 bytes of file header and a 16-byte directory entry. subAt counts from the module
    // block instead, so the sub-block begins at file byte 112.
    const size_t moduleAt = 48, subAt = 64;  // module block offsets: header 32 + one entry 32
    std::vector<UInt8> b(moduleAt + subAt + sub.size(), 0);
    std::memcpy(b.data(), "LVIPPDEF", 8);
    Put32(b, 8, 0x00010000);
    Put32(b, 12, UInt32(b.size()));
    Put32(b, 16, 1);
    Put32(b, 32, quenby::kVoraModuleId);
    Put32(b, 40, UInt32(b.size() - moduleAt));
    Put32(b, 44, UInt32(moduleAt));
    std::memcpy(b.data() + moduleAt, "IPPB    ", 8);
    Put32(b, moduleAt + 8, quenby::kVoraModuleId);
    Put32(b, moduleAt + 12, UInt32(b.size() - moduleAt));
    Put32(b, moduleAt + 16, 1);
    // Reads 16 bytes without looking for a terminator, so a shorter key must be padded as kProduct
    // is.
    std::memcpy(b.data() + moduleAt + 32, key, 16);
    Put32(b, moduleAt + 32 + 24, UInt32(sub.size()));
    Put32(b, moduleAt + 32 + 28, UInt32(subAt));
    std::memcpy(b.data() + moduleAt + subAt, sub.data(), sub.size());
    return b;
}

inline std::vector<UInt8> Container(const Record& r = {})
{
    return Container(SubBlock({r}));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<UInt8> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces existing contents. The temporary stream is closed at the end of the statement, so the
// file can be read back once this returns.
inline void WriteFile(const std::filesystem::path& path, const std::vector<UInt8>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

inline FSSpec SpecOf(const std::filesystem::path& path)
{
    FSSpec spec{};
    platform::files::SpecFromPath(path.string(), spec);
    return spec;
}

}  // namespace voratest
