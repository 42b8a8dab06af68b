// The gamma and masking parameter files: installed files that whoever can write the driver's
// folder can replace. The input's first byte chooses the file (its low two bits: the tone
// records, the flatbed, negative or positive film) and how the rest becomes it: as the whole
// file, or (bit 7) scattered into a file of the right length: 56 bytes over each of the file's
// masking matrices in turn, the rest from the start of its first other block, so small inputs
// reach the matrices and the full-length checks. Every block of every row is
// then asked for, as stored and converted, and read to its end.
#include "framework/engine/CParamDB.h"
#include "framework/engine/ParamDBFileCheck.h"
#include "fuzz/support/ReadThrough.h"
#include "platform/core/PascalStrings.h"
#include "testsupport/TempRoot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int16_t kItems[4] = {kPDBToneRecordsFile, kPDBFlatbedFile, kPDBNegativeFilmFile, kPDBPositiveFilmFile};
const char* const kNames[4] = {"records.dat", "flatbed.dat", "negative.dat", "positive.dat"};

std::unique_ptr<testsupport::TempRoot> gRoot;

std::vector<uint8_t> MakeFile(int16_t item, bool scattered, const uint8_t* data, size_t size)
{
    if (!scattered)
        return std::vector<uint8_t>(data, data + size);
    uint32_t length = 0;
    for (const SDDParam& row : sDDParam)
        if (row.fileItem == item)
            length = std::max(length, row.offset + row.size);
    std::vector<uint8_t> file(length, 0);
    uint32_t rest = length;  // where the first block that is no matrix starts
    for (const SDDParam& row : sDDParam) {
        if (row.fileItem != item)
            continue;
        if (!(row.flags & kPDBMaskingFlags)) {
            rest = std::min(rest, row.offset);
            continue;
        }
        const size_t n = std::min<size_t>(size, kMaskingBlockSize);
        std::memcpy(file.data() + row.offset, data, n);
        data += n;
        size -= n;
    }
    std::memcpy(file.data() + rest, data, std::min<size_t>(size, file.size() - rest));
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gRoot = std::make_unique<testsupport::TempRoot>();
    std::filesystem::create_directories(gRoot->root() / "Library/Preferences");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int which = data[0] & 3;
    const std::vector<uint8_t> file = MakeFile(kItems[which], data[0] & 0x80, data + 1, size - 1);
    const std::filesystem::path folder = gRoot->root() / "Library/Preferences";
    for (int i = 0; i < 4; ++i)
        std::filesystem::remove(folder / kNames[i]);
    std::ofstream(folder / kNames[which], std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    // The open's judgement of the file, then the database reading it whatever that said.
    const std::string fault = ParamDBFileFault(kItems[which], file.data(), file.size());
    fuzz::ReadThrough(fault.data(), fault.size());
    auto* db = new CParamDB;
    for (const SDDParam& row : sDDParam) {
        Str255 name;
        SetPascalString(name, kNames[std::find(kItems, kItems + 4, row.fileItem) - kItems]);
        db->AddData(MakeParamDesc(row, name));
    }
    for (const SDDParam& row : sDDParam) {
        for (uint32_t bit = 1; bit != 0 && bit <= row.flags; bit <<= 1) {
            if (!(row.flags & bit))
                continue;
            const void* block = db->GetData(SPDBHeader{row.kind, row.id, row.longKey, row.byteKey, bit});
            const bool converted = bit == kPDBDeviceMasking || bit == kPDBDeviceMasking2;
            if (block)
                fuzz::ReadThrough(block, converted ? 2 * kMaskingCoefficients : row.size);
        }
    }
    delete db;

    if (size > kMaskingBlockSize) {
        SInt16 stored[kMaskingCoefficients + 1];
        std::memcpy(stored, data + 1, sizeof stored);
        UInt16 converted[kMaskingCoefficients];
        if (CParamDB::ConvertMasking(stored, converted))
            fuzz::ReadThrough(converted, sizeof converted);
    }
    return 0;
}
