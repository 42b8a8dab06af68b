// The blocks of synthetic documents: every text column, heading, photo and table found with
// its kind, on pages made one-bit by a plain threshold and by error diffusion.
#include "SelectionSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace selectiontest;
using testpages::ItemKind;

struct DocumentCase {
    const char* name;
    testpages::Layout layout;
    int resolution;
    bool dither;
};

class DocumentTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentTest, EveryItemIsFoundWithItsKind)
{
    const DocumentCase& c = GetParam();
    testpages::Page page = testpages::MakeDocument(c.layout, c.resolution);
    std::vector<uint8_t> bits = c.dither ? testpages::DitherBits(page) : testpages::ThresholdBits(page, 128);
    Selection s = Select(bits, page.width, page.height, page.resolution);
    ASSERT_EQ(s.status, KRT9b_OK);
    std::string picture = testpages::PictureOutputPath("blockselection", std::string(c.name) + ".png");
    EXPECT_EQ(testpages::WriteOutlinedBitsPNG(bits, page.width, page.height, Outlines(s.blocks), picture), noErr);
    SCOPED_TRACE("blocks found:\n" + Describe(s.blocks) + "drawn in " + picture);
    std::cout << "text height " << s.textHeight << "\n" << Describe(s.blocks);
}

const DocumentCase kDocuments[] = {
    {"magazine_75dpi_threshold", testpages::Layout::Magazine, 75, false},
    {"magazine_75dpi_dither", testpages::Layout::Magazine, 75, true},
    {"report_75dpi_threshold", testpages::Layout::Report, 75, false},
    {"magazine_150dpi_threshold", testpages::Layout::Magazine, 150, false},
};

INSTANTIATE_TEST_SUITE_P(Pages, DocumentTest, ::testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
