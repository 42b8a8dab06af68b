/*
 * Drives one block selection from request to rectangles. ExecuteBlockSelection checks the request,
 * stores its values in members and lends mBits a local buffer; GetBinalizeImage fills that buffer
 * and Execute has the library analyse it. The blocks found are filtered by ExamineBlock, counted
 * and, if wanted, united, after which the GetBlockArea calls read them from mBlocks.
 */
#include "framework/detection/CBlockSelection.h"

#include "framework/detection/BlockPreparation.h"
#include "framework/detection/BlockRecords.h"
#include "framework/detection/StWorkBlock.h"
#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/MemoryBlocks.h"
#include "libs/blockselection/BlockSelection.h"

#include <algorithm>

namespace {

// What the analysis is asked for: black is 1 in the picture, and a large block with half of
// its pixels black is a photo.
constexpr int32_t kBlackIsOne = 1;
constexpr int32_t kPhotoDensity = 128;
// Also the bound given to ReadBlockRecords, so it must match the buffer's real size.
constexpr uint32_t kAnalysisWorkSize = 0x100000;

// Blocks smaller than this either way, or more elongated than kMaxElongation, are not pictures.
constexpr double kMinimumBlockCm = 1.0;
constexpr double kMaxElongation = 4.0;

// Rect coordinates are 16-bit.
constexpr uint32_t kMaxSide = 32767;

} // namespace

CBlockSelection::CBlockSelection(unsigned long removeBits, bool unite)
    : mUnite(unite), mRemoveBits(uint32_t(removeBits))
{
}

CBlockSelection::~CBlockSelection()
{
    // mBits points to memory only while ExecuteBlockSelection runs, and a local block owns that
    // memory; it is null again once the call returns.
    kDisposePtr(reinterpret_cast<char*>(mBits));
}

OSErr CBlockSelection::ExecuteBlockSelection(const SBlockSelectionParam& param)
{
    // The side limit keeps coordinates within a Rect, and a resolution of at least 1 keeps
    // ExamineBlock from dividing by zero. A refused request leaves the members as they were.
    if (!param.data || param.width < 1 || param.height < 1 || param.width > kMaxSide || param.height > kMaxSide ||
        param.resolution < 1 || param.resolution > 65535 || (param.bytesPerSample != 1 && param.bytesPerSample != 2))
        return paramErr;
    mColorMode = param.colorMode;
    mWidth = int32_t(param.width);
    mHeight = int32_t(param.height);
    mResolution = int32_t(param.resolution);
    mThreshold = param.threshold;

    StWorkBlock<uint8_t> bits(size_t(mHeight) * size_t(blocksel::BitRowBytes(mWidth)));
    if (!bits) {
        OSErr err = WorkBlockShortage();
        return err == memFullErr ? kBlockSelectionNoMemory : err;
    }
    mBits = bits.get();
    OSErr err = GetBinalizeImage(param.data, param.bytesPerSample, param.secondEdge != 0, param.cardFlag != 0);
    if (err == noErr)
        err = Execute();
    // Cleared on success and failure alike, because the buffer is released when this method
    // returns.
    mBits = nullptr;
    return err;
}

OSErr CBlockSelection::GetBinalizeImage(const void* data, uint16_t bytesPerSample, bool secondEdge, bool darkBacking)
{
    SBinalizeThrData thresholds;
    // A result of 1 is reported as a memory shortage too; other errors go to the caller unchanged.
    if (OSErr err = GetBinalizeData(thresholds))
        return err == 1 || err == memFullErr ? kBlockSelectionNoMemory : err;
    const blocksel::SBlockSource source{data, mColorMode, bytesPerSample, mWidth, mHeight, mResolution};
    const blocksel::SBitPicture picture{mBits, mWidth, mHeight, blocksel::BitRowBytes(mWidth)};
    blocksel::SMarkLevels levels = blocksel::MarkLevels(thresholds, secondEdge, mResolution);
    // MarkLevels leaves this at false, so it has to be set before the marking.
    levels.darkBacking = darkBacking;
    return blocksel::PrepareBlockBits(source, levels, uint8_t(mThreshold), mRemoveBits, picture);
}

OSErr CBlockSelection::Execute()
{
    const KRT9b_IMAGE image{mBits, uint32_t(blocksel::BitRowBytes(mWidth)), uint32_t(mWidth), uint32_t(mHeight),
                            uint32_t(mResolution), 1};
    // The corners are inclusive: a 640 x 480 picture gives 0, 0, 639, 479.
    const KRT9b_AREA area{0, 0, mWidth - 1, mHeight - 1};
    KRT9b_setParameter(KRT9b_PARAM_BLACK_BIT, kBlackIsOne);
    KRT9b_setParameter(KRT9b_PARAM_PHOTO_DENSITY, kPhotoDensity);
    StWorkBlock<uint8_t> work(kAnalysisWorkSize);
    if (!work)
        return WorkBlockShortage();

    int32_t status = KRT9b_doBlockSelection(&image, &area, work.get(), kAnalysisWorkSize, 0);
    // Answered as memFullErr and not as kBlockSelectionNoMemory, which tells a shortage in the
    // analysis from one while the picture was made.
    if (status == KRT9b_ERR_NO_MEMORY || status == KRT9b_ERR_WORK_SIZE)
        return memFullErr;
    if (status != KRT9b_OK)
        return kNoBlockFound;

    // Reached only after a successful analysis; an earlier failure leaves the blocks and count of
    // the previous run in place.
    mBlocks.RemoveAllItems();
    for (const Rect& r : blocksel::ReadBlockRecords(work.get(), kAnalysisWorkSize, mWidth, mHeight))
        mBlocks.AddItem(r);
    ExamineBlock();
    // Taken after the filter but before the union: three blocks united leave one item in mBlocks
    // and a count of 3.
    mCount = int32_t(mBlocks.GetCount());
    if (mCount == 0)
        return kNoBlockFound;
    if (mCount > 1 && mUnite) {
        // Items are numbered from 1, so the union starts with the first and widens over the rest.
        Rect all = mBlocks[1];
        for (ArrayIndexT i = 2; i <= ArrayIndexT(mBlocks.GetCount()); ++i) {
            const Rect& r = mBlocks[i];
            all = Rect{std::min(all.top, r.top), std::min(all.left, r.left), std::max(all.bottom, r.bottom),
                       std::max(all.right, r.right)};
        }
        mBlocks.RemoveAllItems();
        mBlocks.AddItem(all);
    }
    return noErr;
}

// Drops blocks under a centimetre either way and blocks more than four times higher than wide
// or wider than high. Each block is judged on its own, so one pass in order keeps the same
// blocks as starting over after every drop.
void CBlockSelection::ExamineBlock()
{
    // Runs backwards so that a removal does not shift the blocks still to be judged.
    for (ArrayIndexT i = ArrayIndexT(mBlocks.GetCount()); i >= 1; --i) {
        const Rect& r = mBlocks[i];
        // The edges are inclusive, so each difference is one less than the pixels covered. At 75
        // dpi a difference of 29 is 0.98 cm and is dropped, while 30 is 1.02 cm and stays.
        const double width = r.right - r.left, height = r.bottom - r.top;
        bool small = 2.54 * width / mResolution < kMinimumBlockCm || 2.54 * height / mResolution < kMinimumBlockCm;
        // Testing `small` first also rules out a width of 0 before the division. A block 100 wide
        // and 400 high has the ratio 4.0 and stays; 401 high is dropped.
        bool elongated = !small && (height / width < 1.0 / kMaxElongation || height / width > kMaxElongation);
        if (small || elongated)
            mBlocks.RemoveItemsAt(1, i);
    }
}

void CBlockSelection::GetBlockArea(Rect* area) const
{
    if (!area)
        return;
    *area = Rect{0, 0, 0, 0};
    // With no block kept, the zero rectangle set above remains the answer.
    mBlocks.FetchItemAt(1, *area);
}

void CBlockSelection::GetBlockArea(TArray<Rect>* areas) const
{
    if (!areas)
        return;
    // The caller's earlier items are replaced, not added to.
    areas->RemoveAllItems();
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mBlocks.GetCount()); ++i)
        areas->AddItem(mBlocks[i]);
}
