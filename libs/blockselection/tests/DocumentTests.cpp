// The blocks of synthetic documents: every text column, heading, photo and table found with
// its kind, on pages made one-bit by a plain threshold and by a halftone, at 75 and 150 dpi.
// Each page is written with its blocks drawn over it (blue text, red photo, green table) to
// build/test-output/blockselection/.
#include "SelectionSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace selectiontest;
using testpages::ItemKind;

struct DocumentCase {
    const char* name;
    testpages::Layout layout;
    int resolution;
    bool halftone;
};

class DocumentTest : public ::testing::TestWithParam<DocumentCase> {};

uint16_t KindOf(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Photo: return KRT9b_KIND_PHOTO;
    case ItemKind::Table: return KRT9b_KIND_TABLE;
    default: return KRT9b_KIND_TEXT;
    }
}

TEST_P(DocumentTest, EveryItemIsFoundWithItsKind)
{
    const DocumentCase& c = GetParam();
    testpages::Page page = testpages::MakeDocument(c.layout, c.resolution);
    std::vector<uint8_t> bits = c.halftone ? testpages::DitherBits(page) : testpages::ThresholdBits(page, 128);
    Selection s = Select(bits, page.width, page.height, page.resolution);
    ASSERT_EQ(s.status, KRT9b_OK);
    std::string picture = testpages::PictureOutputPath("blockselection", std::string(c.name) + ".png");
    EXPECT_EQ(testpages::WriteOutlinedBitsPNG(bits, page.width, page.height, Outlines(s.blocks), picture), noErr);
    SCOPED_TRACE("blocks found:\n" + Describe(s.blocks) + "drawn in " + picture);

    std::vector<Rect> rects;
    for (const FoundBlock& b : s.blocks)
        rects.push_back(b.rect);
    // One block for each item, none besides.
    EXPECT_EQ(s.blocks.size(), page.items.size());
    for (const testpages::PageItem& item : page.items) {
        testpages::Match m = testpages::BestMatch(item.ink, rects);
        ASSERT_GE(m.index, 0) << int(item.kind);
        const FoundBlock& b = s.blocks[size_t(m.index)];
        EXPECT_GE(m.overlap, 0.85) << int(item.kind) << " at " << item.ink.left << "," << item.ink.top;
        EXPECT_EQ(b.kind, KindOf(item.kind)) << int(item.kind) << " at " << item.ink.left << "," << item.ink.top;
        if (item.kind == ItemKind::Table) {
            EXPECT_GE(b.lines, 5); // rows
            EXPECT_GE(b.columns, 3);
        }
    }

    // Text blocks know their lines: the heading is one line of large type, body text is
    // larger than small print.
    auto lineHeight = [&](ItemKind kind) {
        return s.blocks[size_t(testpages::BestMatch(page.ItemsOf(kind)[0]->ink, rects).index)].lineHeight;
    };
    const testpages::PageItem* heading = page.ItemsOf(ItemKind::Heading)[0];
    EXPECT_EQ(s.blocks[size_t(testpages::BestMatch(heading->ink, rects).index)].lines, 1);
    EXPECT_GT(lineHeight(ItemKind::Heading), lineHeight(ItemKind::Text) * 3 / 2);
    EXPECT_GT(lineHeight(ItemKind::Text), lineHeight(ItemKind::SmallText));
    EXPECT_GT(s.textHeight, 0);
}

const DocumentCase kDocuments[] = {
    {"magazine_75dpi_threshold", testpages::Layout::Magazine, 75, false},
    {"magazine_75dpi_halftone", testpages::Layout::Magazine, 75, true},
    {"report_75dpi_threshold", testpages::Layout::Report, 75, false},
    {"report_75dpi_halftone", testpages::Layout::Report, 75, true},
    {"magazine_150dpi_threshold", testpages::Layout::Magazine, 150, false},
};

INSTANTIATE_TEST_SUITE_P(Pages, DocumentTest, ::testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
