// The gamma step's dispatch by document class and the merge of an algorithm's status into
// DocTypeStatus, with stand-in algorithms in the slots.
#include <gtest/gtest.h>

#include <vector>

#include "framework/toneanalysis/AdaptiveGamma.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/ToneAlgorithms.h"
#include "framework/toneanalysis/tests/StadTestSupport.h"

using namespace stad;
using namespace stadtest;

namespace {

// Runs AdaptiveGammaGenerate with stub algorithms in the global slots and checks which stub was
// called, with what level and histogram, and how its return value ends up in DocTypeStatus. The
// fixture swaps the slots in SetUp and puts them back in TearDown; Run builds the parameter file,
// the record and an image and makes the call. The stubs report through the shared gCall, which a
// test must read before the next run overwrites it.
struct Call {
    const char* name = nullptr;
    UInt8 level = 0;
    UInt8 updateLevel = 0;
    bool wideHeap = false;
    int updates = 0;
};
Call gCall;

template <int N>
UInt16 Algorithm(const UInt32* heap, UInt32, UInt8 level, const tagSTAD_IMAGE_INFO*,
                 tagSTAD_GAMMA_INFO*, void* r, void*, void*)
{
    // The order must match the slots filled in SetUp: Algorithm<N> reports names[N], so a swapped
    // slot shows up as a wrong name.
    static const char* names[] = {"photo10", "photo11", "illus10", "illus11",
                                  "thru10",  "thru11",  "cmm11"};
    gCall.name = names[N];
    gCall.level = level;
    // Compared during the call, because the histogram pointers are null again once the entry point
    // has returned.
    gCall.wideHeap = heap == HeapDensityW2;
    static_cast<UInt8*>(r)[0] = 0x77;
    return 0x1234;
}

UInt16 Text(const UInt32* heap, UInt32, const tagSTAD_IMAGE_INFO*, tagSTAD_GAMMA_INFO*,
            void* table)
{
    gCall.name = "text";
    gCall.wideHeap = heap == HeapDensityW2;
    static_cast<UInt8*>(table)[0] = 0x66;
    return 0x03FF;
}

void Update(UInt8 level)
{
    gCall.updateLevel = level;
    ++gCall.updates;
}

class ToneDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = ToneAlgorithms();
        ToneAlgorithms() = {Algorithm<0>, Algorithm<1>, Algorithm<2>, Algorithm<3>,
                            Algorithm<4>, Algorithm<5>, Algorithm<6>, Text,
                            Update,       Update};
        gCall = {};
    }
    void TearDown() override { ToneAlgorithms() = m_saved; }

    // Codes: photo 0x91 (level 0x11), text 0x33, illustration 0xA2 (0x22), through 0x80.
    UInt8 Run(UInt8 request, UInt8 selector, UInt16 colors, tagSTAD_GAMMA_INFO* gi,
              std::vector<UInt8>* out)
    {
        Bytes body = ToneBlock();
        body[72] = 0x91;
        body[74] = 0xA2;
        body[75] = 0x80;
        // All four selector bytes get the same value, so a case need not know which byte belongs
        // to its class.
        body[140] = body[141] = body[142] = body[143] = selector;
        Module tone{kModuleToneAnalysis, 0, {ProductBlock{Product(), 0x1080, 0, 1, body}}};
        Module gamma{kModuleSecondBaseGamma, 0,
                     {ProductBlock{Product(), 0x1080, 0, 1,
                                   GammaBlock({{'R', 0}, {'G', 0}, {'B', 0}, {'M', 0}})}}};
        Bytes file = BuildFile({tone, gamma});
        tagSTAD_IMAGE_INFO info = ImageInfo(64, 64, colors);
        info.GammaOutputBits = 8;
        info.GammaInputBits = 8;
        std::vector<UInt8> image(size_t(info.RowBytes) * 64);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = UInt8(i * 37);
        // Zeroed on each run, so a table that nothing wrote still reads 0.
        out->assign(3 * 256, 0);
        return AdaptiveGammaGenerate(&request, Product(), &info, image.data(), gi, out->data(),
                                     UInt32(file.size()), file.data());
    }

private:
    ToneAlgorithmSet m_saved{};
};

template <typename T>
T Get(T value)
{
    return value;
}

TEST_F(ToneDispatch, ClassesSelectorsLevelsAndStatus)
{
    struct Case {
        UInt8 request, selector;
        const char* name;
        UInt8 level;
        bool wide;
        UInt16 status;
    };
    // The stub returns 0x1234, of which only 0x34 survives: the step puts in the class (0x3000 for
    // photo) and 0x0100 for version 1.1, giving 0x3034 or 0x3134. The photo selectors name the
    // opposite of the forced version, so the request must win over the file.
    const Case cases[] = {
        {3, 2, "photo10", 0x11, false, 0x3034},     // request 3 forces version 1.0
        {4, 1, "photo11", 0x11, true, 0x3134},      // request 4 forces version 1.1
        {2, 1, "illus10", 0x22, false, 0x2034},
        {2, 2, "illus11", 0x22, true, 0x2134},
        {8, 1, "thru10", 0x33, false, 0x0034},
        {8, 0, "thru11", 0x33, true, 0x0134},
        {12, 1, "thru10", 0x33, false, 0x0034},     // colour-managed 1.0 is through at 0x33
        {12, 2, "cmm11", 0x33, true, 0x0134},
    };
    for (const Case& c : cases) {
        // Without the reset, a case that reaches no algorithm would be judged by the name left
        // from the one before.
        gCall = {};
        tagSTAD_GAMMA_INFO gi = {};
        std::vector<UInt8> out;
        EXPECT_EQ(0, Run(c.request, c.selector, 3, &gi, &out)) << c.name;
        ASSERT_NE(nullptr, gCall.name);
        EXPECT_STREQ(c.name, gCall.name);
        EXPECT_EQ(c.level, gCall.level) << c.name;
        EXPECT_EQ(c.level, gCall.updateLevel) << c.name;
        EXPECT_EQ(c.wide, gCall.wideHeap) << c.name;
        EXPECT_EQ(c.status, Get(gi.DocTypeStatus)) << c.name;
        EXPECT_EQ(0x77, out[0]);
        EXPECT_EQ(0, out[256]) << "the algorithm writes its own tables";
    }
}

TEST_F(ToneDispatch, TextKeepsNineBitsAndCopiesTableR)
{
    tagSTAD_GAMMA_INFO gi = {};
    std::vector<UInt8> out;
    EXPECT_EQ(0, Run(1, 1, 3, &gi, &out));
    EXPECT_STREQ("text", gCall.name);
    EXPECT_EQ(0x33, gCall.updateLevel);
    EXPECT_FALSE(gCall.wideHeap);
    // 0x03FF & 0x01FF is 0x01FF, and the text class adds 0x1000.
    EXPECT_EQ(0x11FF, Get(gi.DocTypeStatus));
    // The stub wrote the first table alone, so these marks can come only from the step's copy into
    // the other two.
    EXPECT_EQ(0x66, out[256]);
    EXPECT_EQ(0x66, out[512]);

    // A grey text: one table, nothing copied.
    EXPECT_EQ(0, Run(1, 1, 1, &gi, &out));
    EXPECT_EQ(1u, Get(gi.NumberOfTables));
    EXPECT_EQ(0, out[256]);
}

}  // namespace
