// The block selection on any small preview and any binarisation values: the one-bit picture,
// the layout analysis of it and of the raw bytes taken as a one-bit page, and the reading of
// whatever the work buffer holds (the analysis' result, or the input itself as a damaged one).
#include "BlockSelectionInput.h"

#include "framework/detection/BlockPreparation.h"
#include "framework/detection/BlockRecords.h"
#include "libs/blockselection/BlockSelection.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kWorkSize = 0x100000;

size_t SampleBytes(const blockfuzz::Input& in, EColorMode mode, uint16_t bytes)
{
    if (mode == kColorModeBlackWhite)
        return size_t((in.width + 7) / 8) * in.height;
    return size_t(in.width) * in.height * (IsColorMode(mode) ? 3 : 1) * bytes;
}

void Analyse(const uint8_t* bits, uint32_t rowBytes, const blockfuzz::Input& in, const KRT9b_AREA& area,
             std::vector<uint8_t>& work)
{
    const KRT9b_IMAGE image{bits, rowBytes, in.width, in.height, uint32_t(75 + in.resolution), 1};
    if (KRT9b_doBlockSelection(&image, &area, work.data(), kWorkSize, 0) == KRT9b_OK)
        blocksel::ReadBlockRecords(work.data(), kWorkSize, in.width, in.height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    blockfuzz::Input in;
    if (!blockfuzz::Input::Parse(data, size, in) || in.width == 0 || in.height == 0)
        return 0;
    const EColorMode mode = EColorMode(in.colorMode % 6);
    const uint16_t bytes = (in.flags & 1) ? 2 : 1;
    std::vector<uint8_t> samples(in.samples);
    samples.resize(SampleBytes(in, mode, bytes), 0);

    SBinalizeThrData thresholds{};
    std::copy(std::begin(in.binarize), std::end(in.binarize), thresholds.values);
    const int32_t resolution = 75 + in.resolution;
    const int32_t rowBytes = blocksel::BitRowBytes(in.width);
    std::vector<uint8_t> bits(size_t(rowBytes) * in.height, 0);
    static std::vector<uint8_t> work(kWorkSize, 0);
    const blocksel::SBlockSource source{samples.data(), mode, bytes, in.width, in.height, resolution};
    KRT9b_setParameter(KRT9b_PARAM_BLACK_BIT, 1);
    blocksel::SMarkLevels levels = blocksel::MarkLevels(thresholds, in.flags & 2, resolution);
    levels.darkBacking = (in.flags & 32) != 0;
    if (blocksel::PrepareBlockBits(source, levels, in.threshold, (in.flags >> 2) & 3,
                                   {bits.data(), in.width, in.height, rowBytes}) == noErr)
        Analyse(bits.data(), uint32_t(rowBytes), in, KRT9b_AREA{0, 0, in.width - 1, in.height - 1}, work);

    // The samples as a one-bit page of their own.
    std::vector<uint8_t> raw(in.samples);
    raw.resize(size_t(rowBytes) * in.height, 0);
    KRT9b_setParameter(KRT9b_PARAM_BLACK_BIT, (in.flags & 16) ? 0 : 1);
    Analyse(raw.data(), uint32_t(rowBytes), in, KRT9b_AREA{in.area[0], in.area[1], in.area[2], in.area[3]}, work);
    KRT9b_setParameter(KRT9b_PARAM_BLACK_BIT, 1);

    blocksel::ReadBlockRecords(data, size, in.width, in.height);
    return 0;
}
