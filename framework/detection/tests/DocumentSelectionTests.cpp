// Block selection of synthetic documents with the real layout analysis and the installed
// binarisation file: the photos and text columns of a page at 75 dpi are kept, in every sample
// layout; the pages, their one-bit pictures and the blocks are written as PNGs.
#include "BlockSelectionFixture.h"

#include "framework/detection/BlockPreparation.h"
#include "libs/blockselection/tests/SelectionSupport.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

using blocktest::BlockSelectionTest;
using testpages::ItemKind;

std::vector<Rect> Kept(const CBlockSelection& selection)
{
    TArray<Rect> areas;
    selection.GetBlockArea(&areas);
    std::vector<Rect> out;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(areas.GetCount()); ++i) {
        Rect r = areas[i];
        out.push_back(Rect{r.top, r.left, SInt16(r.bottom + 1), SInt16(r.right + 1)});
    }
    return out;
}

class DocumentSelectionTest : public BlockSelectionTest {
protected:
    // The one-bit picture block selection makes of the page, and what the analysis finds in it.
    selectiontest::Selection Analysis(const testpages::Page& page, std::vector<uint8_t>& bits)
    {
        SBinalizeThrData data;
        EXPECT_EQ(GetBinalizeData(data), noErr);
        const int32_t rowBytes = blocksel::BitRowBytes(page.width);
        bits.assign(size_t(rowBytes) * size_t(page.height), 0);
        blocksel::SBlockSource source{page.rgb.data(), kColorModeColor24, 1, page.width, page.height, page.resolution};
        EXPECT_EQ(blocksel::PrepareBlockBits(source, blocksel::MarkLevels(data, false, page.resolution), 128, 3,
                                             {bits.data(), page.width, page.height, rowBytes}),
                  noErr);
        return selectiontest::Select(bits, page.width, page.height, page.resolution);
    }
};

TEST_F(DocumentSelectionTest, Explore)
{
    for (testpages::Layout layout : {testpages::Layout::Magazine, testpages::Layout::Report}) {
        testpages::Page page = testpages::MakeDocument(layout, 75);
        std::string name = layout == testpages::Layout::Magazine ? "magazine" : "report";
        CBlockSelection selection(3, false);
        ASSERT_EQ(selection.ExecuteBlockSelection(Request(page)), noErr);
        std::vector<testpages::Outline> outlines;
        for (const Rect& r : Kept(selection))
            outlines.push_back({r, {0xFFFF, 0, 0}});
        testpages::WriteOutlinedPNG(page, outlines, testpages::PictureOutputPath("blockselection", name + "_kept.png"));
        std::vector<uint8_t> bits;
        selectiontest::Selection s = Analysis(page, bits);
        testpages::WriteOutlinedBitsPNG(bits, page.width, page.height, selectiontest::Outlines(s.blocks),
                                        testpages::PictureOutputPath("blockselection", name + "_picture.png"));
        std::cout << name << " analysis:\n" << selectiontest::Describe(s.blocks);
        for (const Rect& r : Kept(selection))
            std::cout << "kept " << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top << "\n";
        for (const testpages::PageItem& item : page.items)
            std::cout << "item " << int(item.kind) << " " << item.ink.left << "," << item.ink.top << " "
                      << item.ink.right - item.ink.left << "x" << item.ink.bottom - item.ink.top << "\n";
    }
}

} // namespace
