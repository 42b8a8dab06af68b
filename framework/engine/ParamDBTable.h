// Which block of which gamma and masking parameter file holds which data: the static descriptor
// table of the parameter database, and the layout of its blocks. The parameter files are
// big-endian with no header, each the concatenation of its blocks at the offsets below; the
// data builder (tools/parambuild) lays the shipped files out from this same table.
#pragma once

#include <cstdint>

// Which keys of a request a block is identified by.
enum : uint32_t {
    kPDBKeyID = 0x10000001,             // id only
    kPDBKeyIDByte = 0x10000003,         // id and byte key
    kPDBKeyIDLong = 0x10000005,         // id and long key
    kPDBKeyIDLongByte = 0x10000007,     // id, long key and byte key
};

// Kinds of request a block answers (request flags and block flags share a bit).
enum : uint32_t {
    kPDBSoftMasking = 0x1,      // first masking set, as stored (software masking)
    kPDBDeviceMasking = 0x2,    // first masking set, converted for the device
    kPDBBaseGamma = 0x8,        // first set of base gamma tables
    kPDBSoftMasking2 = 0x10,    // second masking set, as stored
    kPDBDeviceMasking2 = 0x20,  // second masking set, converted
    kPDBBaseGamma2 = 0x80,      // second set of base gamma tables
    kPDBFirstSlotFlags = 0x0000FFFF,
    kPDBToneRecord = 0x10000,   // a 128-byte record of the second file slot
};
inline constexpr uint32_t kPDBMaskingFlags =
    kPDBSoftMasking | kPDBDeviceMasking | kPDBSoftMasking2 | kPDBDeviceMasking2;

// Keys the table uses: id 0 the flatbed, 1 the film unit; long key 2 colour, 1 grey; byte key
// on film 1 negative, 0 positive.
enum : int16_t { kPDBFlatbed = 0, kPDBFilmUnit = 1 };
enum : uint32_t { kPDBGray = 1, kPDBColor = 2 };

// Swap modes: how the loader brings a block to host order.
enum : uint32_t {
    kPDBNoSwap = 0,     // stored in host order
    kPDBSwap16 = 1,     // big-endian 16-bit words
    kPDBSwap32 = 2,     // big-endian 32-bit words (any other value)
};

// Block layouts.
// A masking matrix: 27 signed 16-bit coefficients, three rows (R, G, B outputs) of nine terms
// (R, G, B, R², G², B², RG, GB, BR), then the divisor: a coefficient is value / divisor.
inline constexpr uint32_t kMaskingCoefficients = 27;
inline constexpr uint32_t kMaskingBlockSize = 2 * (kMaskingCoefficients + 1);
// The device form: sign and magnitude with 13 fraction bits, 1.0 = 8192.
inline constexpr int32_t kMaskingOne = 8192;
// One gamma table: 65,536 unsigned 16-bit entries; colour blocks hold R, G, B in turn.
inline constexpr uint32_t kGammaEntries = 65536;
inline constexpr uint32_t kGammaTableSize = 2 * kGammaEntries;
// A tone-curve record: u32 point count (2 to 15), one u32 not read, then count pairs (x, y) of
// u32 on the 0..65535 scale, the rest zero; in host order (little-endian on this host).
inline constexpr uint32_t kToneRecordSize = 128;
inline constexpr uint32_t kToneRecordMaxPoints = 15;

// The string list that names the files, and the items of the four files.
inline constexpr int16_t kPDBFileNames = 16060;
enum : int16_t {
    kPDBToneRecordsFile = 3,
    kPDBFlatbedFile = 6,
    kPDBNegativeFilmFile = 8,
    kPDBPositiveFilmFile = 10,
};

// One row of the static table.
struct SDDParam {
    uint32_t kind;
    int16_t id;
    uint32_t longKey;
    uint8_t byteKey;
    uint32_t flags;
    int16_t fileStrings;  // STR# id of the file name
    int16_t fileItem;     // and its index
    uint32_t offset;
    uint32_t size;
    uint32_t swap;
};

inline constexpr int32_t sNumOfDDP = 19;
inline constexpr SDDParam sDDParam[sNumOfDDP] = {
    {kPDBKeyIDLong, 0, 2, 0, 0x3, 16060, 6, 0x0, 0x38, 1},
    {kPDBKeyIDLong, 0, 2, 0, 0x8, 16060, 6, 0x38, 0x60000, 1},
    {kPDBKeyIDLong, 0, 1, 0, 0x3, 16060, 6, 0x60038, 0x38, 1},
    {kPDBKeyIDLong, 0, 1, 0, 0x8, 16060, 6, 0x60070, 0x20000, 1},
    {kPDBKeyIDLong, 0, 2, 0, 0x30, 16060, 6, 0x80070, 0x38, 1},
    {kPDBKeyIDLong, 0, 2, 0, 0x80, 16060, 6, 0x800A8, 0x60000, 1},
    {kPDBKeyIDLong, 0, 1, 0, 0x30, 16060, 6, 0xE00A8, 0x38, 1},
    {kPDBKeyIDLong, 0, 1, 0, 0x80, 16060, 6, 0xE00E0, 0x20000, 1},
    {kPDBKeyID, 0, 0, 0, 0x10000, 16060, 3, 0x0, 0x80, 0},
    {kPDBKeyIDLongByte, 1, 2, 1, 0x3, 16060, 8, 0x0, 0x38, 1},
    {kPDBKeyIDLongByte, 1, 2, 1, 0x8, 16060, 8, 0x38, 0x60000, 1},
    {kPDBKeyIDLongByte, 1, 1, 1, 0x3, 16060, 8, 0x60038, 0x38, 1},
    {kPDBKeyIDLongByte, 1, 1, 1, 0x8, 16060, 8, 0x60070, 0x20000, 1},
    {kPDBKeyIDLongByte, 1, 2, 0, 0x3, 16060, 10, 0x0, 0x38, 1},
    {kPDBKeyIDLongByte, 1, 2, 0, 0x8, 16060, 10, 0x38, 0x60000, 1},
    {kPDBKeyIDLongByte, 1, 1, 0, 0x3, 16060, 10, 0x60038, 0x38, 1},
    {kPDBKeyIDLongByte, 1, 1, 0, 0x8, 16060, 10, 0x60070, 0x20000, 1},
    {kPDBKeyIDByte, 1, 0, 1, 0x10000, 16060, 3, 0x80, 0x80, 0},
    {kPDBKeyIDByte, 1, 0, 0, 0x10000, 16060, 3, 0x100, 0x80, 0},
};
