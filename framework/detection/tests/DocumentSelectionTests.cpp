// Block selection of synthetic documents with the real layout analysis and the installed
// binarisation file: at 75 dpi the photos, the text columns and the table (filled solid by the
// clean-up, so a picture to the analysis) are kept in every sample layout; the heading and the
// footnote strip are too elongated to be kept. The pages with the kept blocks, and the one-bit
// pictures with the analysis' blocks by kind, are written to build/test-output/blockselection/.
#include "BlockSelectionFixture.h"

#include "framework/detection/BlockPreparation.h"
#include "libs/blockselection/tests/SelectionSupport.h"

#include <gtest/gtest.h>

namespace {

using blocktest::BlockSelectionTest;
using testpages::ItemKind;

// Right and bottom excluded, as the page items.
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

// What the driver keeps: a centimetre both ways and no more elongated than four to one.
bool Keepable(const Rect& r, int resolution)
{
    double w = r.right - r.left - 1, h = r.bottom - r.top - 1;
    return 2.54 * w / resolution >= 1.0 && 2.54 * h / resolution >= 1.0 && h / w >= 0.25 && h / w <= 4.0;
}

enum class Samples { Colour24, Grey8, Grey16, Colour48 };

struct LayoutCase {
    const char* name;
    testpages::Layout layout;
    Samples samples;
};

class DocumentSelectionTest : public BlockSelectionTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // The page in the case's sample layout; `storage` holds the samples.
    SBlockSelectionParam RequestIn(const testpages::Page& page, Samples samples)
    {
        switch (samples) {
        case Samples::Colour24:
            return Request(page);
        case Samples::Grey8:
            m_grey = testpages::Luminance(page);
            return Request(kColorModeGray8, page.width, page.height, m_grey.data(), 1, page.resolution);
        case Samples::Grey16:
            m_wide = testpages::Widen16(testpages::Luminance(page));
            return Request(kColorModeGray16, page.width, page.height, m_wide.data(), 2, page.resolution);
        case Samples::Colour48:
            m_wide = testpages::Widen16(page.rgb);
            return Request(kColorModeColor48, page.width, page.height, m_wide.data(), 2, page.resolution);
        }
        return {};
    }

    // The one-bit picture the block selection makes of a colour page, and the analysis of it.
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

    std::vector<uint8_t> m_grey;
    std::vector<uint16_t> m_wide;
};

TEST_P(DocumentSelectionTest, PhotosTextAndTableAreKept)
{
    const LayoutCase& c = GetParam();
    testpages::Page page = testpages::MakeDocument(c.layout, 75);
    CBlockSelection selection(3, false);
    ASSERT_EQ(selection.ExecuteBlockSelection(RequestIn(page, c.samples)), noErr);
    std::vector<Rect> kept = Kept(selection);

    std::vector<testpages::Outline> outlines;
    for (const Rect& r : kept)
        outlines.push_back({r, {0xFFFF, 0, 0}});
    std::string picture = testpages::PictureOutputPath("blockselection", std::string(c.name) + "_kept.png");
    EXPECT_EQ(testpages::WriteOutlinedPNG(page, outlines, picture), noErr);
    SCOPED_TRACE("kept blocks drawn in " + picture);

    size_t expected = 0;
    for (const testpages::PageItem& item : page.items) {
        testpages::Match m = testpages::BestMatch(item.ink, kept);
        if (Keepable(item.ink, page.resolution)) {
            ++expected;
            EXPECT_GE(m.overlap, 0.85) << int(item.kind) << " at " << item.ink.left << "," << item.ink.top;
        } else {
            EXPECT_LT(m.overlap, 0.5) << int(item.kind) << " at " << item.ink.left << "," << item.ink.top;
        }
    }
    EXPECT_EQ(kept.size(), expected);
    EXPECT_EQ(selection.GetCount(), int32_t(expected));
}

const LayoutCase kLayouts[] = {
    {"magazine_rgb", testpages::Layout::Magazine, Samples::Colour24},
    {"magazine_grey", testpages::Layout::Magazine, Samples::Grey8},
    {"magazine_grey16", testpages::Layout::Magazine, Samples::Grey16},
    {"report_rgb", testpages::Layout::Report, Samples::Colour24},
    {"report_rgb48", testpages::Layout::Report, Samples::Colour48},
};

INSTANTIATE_TEST_SUITE_P(Pages, DocumentSelectionTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentSelectionTest, TheAnalysisSeesTextAndPictures)
{
    testpages::Page page = testpages::MakeDocument(testpages::Layout::Magazine, 75);
    std::vector<uint8_t> bits;
    selectiontest::Selection s = Analysis(page, bits);
    ASSERT_EQ(s.status, KRT9b_OK);
    std::string picture = testpages::PictureOutputPath("blockselection", "magazine_picture.png");
    EXPECT_EQ(testpages::WriteOutlinedBitsPNG(bits, page.width, page.height, selectiontest::Outlines(s.blocks), picture),
              noErr);
    SCOPED_TRACE("blocks found:\n" + selectiontest::Describe(s.blocks) + "drawn in " + picture);
    std::vector<Rect> rects;
    for (const selectiontest::FoundBlock& b : s.blocks)
        rects.push_back(b.rect);
    EXPECT_EQ(s.blocks.size(), page.items.size());
    for (const testpages::PageItem& item : page.items) {
        testpages::Match m = testpages::BestMatch(item.ink, rects);
        ASSERT_GE(m.index, 0);
        EXPECT_GE(m.overlap, 0.85) << int(item.kind);
        // The clean-up fills the table's grid: it is as solid as a photo.
        bool picture = item.kind == ItemKind::Photo || item.kind == ItemKind::Table;
        EXPECT_EQ(s.blocks[size_t(m.index)].kind, picture ? KRT9b_KIND_PHOTO : KRT9b_KIND_TEXT) << int(item.kind);
    }
}

TEST_F(DocumentSelectionTest, UnitedTheBlocksCoverThePage)
{
    testpages::Page page = testpages::MakeDocument(testpages::Layout::Report, 75);
    CBlockSelection selection(3, true);
    ASSERT_EQ(selection.ExecuteBlockSelection(Request(page)), noErr);
    std::vector<Rect> kept = Kept(selection);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(selection.GetCount(), 5);
    // From the text column's left edge and the first line to the photos' right edge and the
    // end of the small print.
    Rect all = page.ItemsOf(ItemKind::Photo)[0]->ink;
    for (const testpages::PageItem& item : page.items)
        if (item.kind != ItemKind::Heading)
            all = Rect{std::min(all.top, item.ink.top), std::min(all.left, item.ink.left),
                       std::max(all.bottom, item.ink.bottom), std::max(all.right, item.ink.right)};
    EXPECT_GE(testpages::Overlap(kept[0], all), 0.95);
}

TEST_F(DocumentSelectionTest, ABlankPageHasNoBlock)
{
    testpages::Page page = testpages::BlankPage(620, 877, 75);
    CBlockSelection selection(3, false);
    EXPECT_EQ(selection.ExecuteBlockSelection(Request(page)), kNoBlockFound);
    EXPECT_EQ(selection.GetCount(), 0);
}

TEST_F(DocumentSelectionTest, WithTooLittleWorkingMemoryTheAnalysisAnswersNoMemory)
{
    testpages::Page page = testpages::MakeDocument(testpages::Layout::Report, 75);
    ASSERT_EQ(KRT9b_setParameter(KRT9b_PARAM_MEMORY_LIMIT, 1), KRT9b_OK);
    CBlockSelection selection(3, false);
    EXPECT_EQ(selection.ExecuteBlockSelection(Request(page)), memFullErr);
    ASSERT_EQ(KRT9b_setParameter(KRT9b_PARAM_MEMORY_LIMIT, 512), KRT9b_OK);
    EXPECT_EQ(selection.ExecuteBlockSelection(Request(page)), noErr);
}

} // namespace
