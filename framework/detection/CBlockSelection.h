// Block selection: the picture areas of a document preview (taken at 75 dpi or more). The
// preview becomes a one-bit picture of its content, which the layout analysis of
// libBlockSelection splits into blocks; the text and photo blocks of a useful size and shape
// are kept, as they are or as their union.
#pragma once

#include "framework/detection/BlockSelectionCodes.h"
#include "framework/detection/SBlockSelectionParam.h"
#include "framework/engine/ColorModes.h"
#include "platform/powerplant/TArray.h"

#include <cstdint>

class CBlockSelection {
public:
    // removeBits: bit 0 cleans the left strip of every row, bit 1 the top strip of the image
    // (the sides along the glass's frame). unite: several blocks are replaced by their union.
    CBlockSelection(unsigned long removeBits, bool unite);
    ~CBlockSelection();
    CBlockSelection(const CBlockSelection&) = delete;
    CBlockSelection& operator=(const CBlockSelection&) = delete;

    // 0 with the blocks kept; kBlockSelectionNoMemory, -108 (no memory for the analysis),
    // kNoBlockFound, paramErr for a request without pixels, sizes or resolution (or wider or
    // higher than 32767 pixels), or the error of the binarisation file.
    OSErr ExecuteBlockSelection(const SBlockSelectionParam& param);

    // The first block kept (an empty rectangle when there is none).
    void GetBlockArea(Rect* area) const;
    // All blocks kept, in the analysis' reading order.
    void GetBlockArea(TArray<Rect>* areas) const;
    // How many blocks the last successful run kept (before any union).
    int32_t GetCount() const { return mCount; }

private:
    OSErr GetBinalizeImage(const void* data, uint16_t bytesPerSample, bool secondEdge, bool darkBacking);
    OSErr Execute();
    void ExamineBlock();

    bool mUnite;
    int32_t mCount = 0;
    uint32_t mRemoveBits;
    int32_t mThreshold = 0;
    EColorMode mColorMode = kColorModeColor24;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mResolution = 0;
    uint8_t* mBits = nullptr;
    TArray<Rect> mBlocks;
};
