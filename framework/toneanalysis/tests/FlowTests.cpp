// The two entry points: the record checks in their order, the parameter steps before them, the
// work buffers, the forced types, the output geometry and the identity tables with 240 where no
// tone algorithm applies.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "framework/toneanalysis/AdaptiveGamma.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/ToneAlgorithms.h"
#include "framework/toneanalysis/tests/StadTestSupport.h"
#include "platform/core/MacMemory.h"

using namespace stad;
using namespace stadtest;

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace flow_tests {

// Empties the curve slots for a test of the identity path, as a build without curves has it.
struct NoCurves {
    // The initialiser copies the set before the body overwrites it. The two update functions stay
    // in place; the curve slots become null, which is what sends a request to the identity path.
    NoCurves() : saved(ToneAlgorithms())
    {
        ToneAlgorithmSet empty = {};
        empty.updateMono = saved.updateMono;
        empty.updateRgb = saved.updateRgb;
        ToneAlgorithms() = empty;
    }
    ~NoCurves() { ToneAlgorithms() = saved; }
    ToneAlgorithmSet saved;
};

// The records are packed: fields are copied out before gtest takes references to them.
template <typename T>
T Get(T value)
{
    return value;
}

// Builds a file with one tone block and, unless told otherwise, one second base gamma block. The
// two options are the source kinds the blocks are filed under, so passing different ones gives a
// file where the first lookup succeeds and the second fails.
Bytes TestFile(bool withGamma = true, UInt16 option = 0x1080, UInt16 gammaOption = 0x1080)
{
    Module tone;
    tone.id = kModuleToneAnalysis;
    ProductBlock p;
    p.option = option;
    p.body = ToneBlock();
    tone.products.push_back(p);
    std::vector<Module> modules = {tone};
    if (withGamma) {
        Module gamma;
        gamma.id = kModuleSecondBaseGamma;
        ProductBlock g;
        g.option = gammaOption;
        g.body = GammaBlock({{'R', 0}, {'G', 0}, {'B', 0}, {'M', 0}});
        gamma.products.push_back(g);
        modules.push_back(gamma);
    }
    return BuildFile(modules);
}

// A gradient with a little texture: not uniform, so recognition has something to judge.
std::vector<UInt8> Image(const tagSTAD_IMAGE_INFO& info)
{
    std::vector<UInt8> image(size_t(info.RowBytes) * info.Height, 0);
    // At 16 bits the two bytes of a sample differ by 5 (mod 256). Along the first row the first
    // bytes go 0, 10, 9: the modulo term breaks up the steady rise.
    UInt32 bytes = info.BitsPerSample / 8;
    for (UInt32 y = 0; y < info.Height; ++y)
        for (UInt32 x = 0; x < info.Width * info.Colors; ++x)
            for (UInt32 b = 0; b < bytes; ++b)
                image[size_t(y) * info.RowBytes + size_t(x) * bytes + b] =
                    UInt8((x * 3 + y * 2 + (x * 7 + y * 13) % 11 + b * 5) & 0xFF);
    return image;
}

// Looks at members of the different buffer groups as a sample, not at every pointer. A buffer
// added to the analysis is covered only if it is named here.
bool AllBuffersReleased()
{
    return !pBaseGammaBuffer && !HeapDensityR && !HeapDensityM2 && !HeapDensityW2 && !LogHeap &&
           !HeapEdgeMx && !HeapEdgeBy && BaseGammaSize == 0;
}

struct Outcome {
    UInt8 result;
    tagSTAD_GAMMA_INFO gammaInfo;
    std::vector<UInt8> tables;
};

// DocTypeStatus and the tables start with marks, so a test can tell a value the call wrote from
// one it left alone. The tables have room for three of 65536 two-byte entries, 0x20000 bytes each,
// the largest geometry used here.
Outcome Generate(const tagSTAD_IMAGE_INFO& info, UInt8 request = 0,
                 const Bytes& file = TestFile())
{
    std::vector<UInt8> image = Image(info);
    Outcome o{};
    o.gammaInfo.DocTypeStatus = 0x5555;
    o.tables.assign(3 * 0x20000, 0xAB);
    o.result = AdaptiveGammaGenerate(&request, Product(), &info, image.data(), &o.gammaInfo,
                                     o.tables.data(), UInt32(file.size()), file.data());
    return o;
}

// Takes an entry index, not a byte offset, and reads the low byte first. With 65536 entries a
// table, entry 5 of the second one is index 65541.
UInt16 Word(const std::vector<UInt8>& t, size_t i)
{
    return UInt16(t[2 * i] | (t[2 * i + 1] << 8));
}

TEST(ToneFlow, RecordChecksInOrder)
{
    struct Case {
        const char* what;
        void (*change)(tagSTAD_IMAGE_INFO&);
        UInt8 result;
    };
    // The cases edit a valid 60 x 70 record, many of them right at a limit: a right edge of 11 +
    // 50 = 61 is refused, 10 + 50 = 60 is accepted. Up to 3 bytes of row padding pass, a fourth
    // does not. Where colours and width are both bad, 16 shows that colours are checked before
    // width.
    const Case cases[] = {
        {"area 50 x 49", [](tagSTAD_IMAGE_INFO& i) { i.AreaWidth = 50; i.AreaHeight = 49; }, 27},
        {"area 50 x 50", [](tagSTAD_IMAGE_INFO& i) { i.AreaWidth = 50; i.AreaHeight = 50; }, 0},
        {"area one past the right edge", [](tagSTAD_IMAGE_INFO& i) { i.AreaLeft = 11; i.AreaWidth = 50; }, 33},
        {"area to the right edge", [](tagSTAD_IMAGE_INFO& i) { i.AreaLeft = 10; i.AreaWidth = 50; }, 0},
        {"area below the image", [](tagSTAD_IMAGE_INFO& i) { i.AreaTop = 21; i.AreaHeight = 50; }, 33},
        {"row bytes + 4", [](tagSTAD_IMAGE_INFO& i) { i.RowBytes += 4; }, 19},
        {"row bytes + 3", [](tagSTAD_IMAGE_INFO& i) { i.RowBytes += 3; }, 0},
        {"row bytes - 1", [](tagSTAD_IMAGE_INFO& i) { i.RowBytes -= 1; }, 19},
        {"colours and width both bad", [](tagSTAD_IMAGE_INFO& i) { i.Colors = 2; i.Width = 10; }, 16},
        {"bits", [](tagSTAD_IMAGE_INFO& i) { i.BitsPerSample = 12; }, 17},
        {"byte order", [](tagSTAD_IMAGE_INFO& i) { i.ByteOrder = 3; }, 35},
        {"colour order", [](tagSTAD_IMAGE_INFO& i) { i.ColorOrder = 7; }, 31},
        {"width", [](tagSTAD_IMAGE_INFO& i) { i.Width = 10201; }, 18},
        {"height", [](tagSTAD_IMAGE_INFO& i) { i.Height = 49; }, 20},
        {"y resolution", [](tagSTAD_IMAGE_INFO& i) { i.YResolution = 9601; }, 22},
        {"area left", [](tagSTAD_IMAGE_INFO& i) { i.AreaLeft = 60; }, 24},
        {"area top", [](tagSTAD_IMAGE_INFO& i) { i.AreaTop = 70; }, 25},
        {"area width", [](tagSTAD_IMAGE_INFO& i) { i.AreaWidth = 61; }, 26},
        {"input bits", [](tagSTAD_IMAGE_INFO& i) { i.GammaInputBits = 10; }, 28},
        {"output bits", [](tagSTAD_IMAGE_INFO& i) { i.GammaOutputBits = 9; }, 29},
    };
    for (const Case& c : cases) {
        tagSTAD_IMAGE_INFO info = ImageInfo(60, 70);
        c.change(info);
        UInt16 type = 0;
        // Sized with spare bytes for the cases that enlarge RowBytes. The two differing bytes keep
        // the image from being uniform, which would leave it undetermined.
        std::vector<UInt8> image(size_t(info.RowBytes + 8) * 70, 0x40);
        image[5] = 0xC0;
        image[900] = 0x10;
        Bytes file = TestFile(true, 0x1080);
        UInt8 r = DocumentTypeRecognize(0, Product(), &info, image.data(), &type,
                                        UInt32(file.size()), file.data());
        // The case is about the record check, so both a recognised type (0) and 240 mean that the
        // record got through.
        if (c.result == 0)
            EXPECT_TRUE(r == 0 || r == 240) << c.what << " gave " << int(r);
        else {
            EXPECT_EQ(c.result, r) << c.what;
            EXPECT_EQ(kDocUndetermined, type) << c.what;
        }
        EXPECT_TRUE(AllBuffersReleased()) << c.what;
    }
}

TEST(ToneFlow, SourceKindCheckedFirst)
{
    // A product entry for a kind the record check refuses: the check answers 34 before it
    // looks at the bad colour count.
    tagSTAD_IMAGE_INFO info = ImageInfo(60, 60);
    // Both blocks are filed under this kind too, so the parameter lookups succeed and the refusal
    // comes from the record check. Otherwise the result would be 214.
    info.DevTypeOption = 0x1081;
    info.Colors = 2;
    std::vector<UInt8> image(60 * 60 * 2);
    Bytes file = TestFile(true, 0x1081, 0x1081);
    UInt16 type = 0;
    EXPECT_EQ(34, DocumentTypeRecognize(0, Product(), &info, image.data(), &type,
                                        UInt32(file.size()), file.data()));
    EXPECT_EQ(0xF000, type);
}

TEST(ToneFlow, ParameterStepsComeBeforeTheRecordCheck)
{
    tagSTAD_IMAGE_INFO info = ImageInfo(60, 60);
    info.Width = 5;     // would fail its own check with 18
    std::vector<UInt8> image(64 * 64);
    Bytes file = TestFile();
    // A failed parameter step leaves this mark in place, whereas a refused record overwrites it
    // with 0xF000.
    UInt16 type = 0x7777;
    info.DevTypeOption = 0x3100;    // a kind without a product entry
    EXPECT_EQ(214, DocumentTypeRecognize(0, Product(), &info, image.data(), &type,
                                         UInt32(file.size()), file.data()));
    EXPECT_EQ(0x7777, type);
    info.DevTypeOption = 0x1080;
    info.XResolution = 9700;        // outside every criteria set
    EXPECT_EQ(82, DocumentTypeRecognize(0, Product(), &info, image.data(), &type,
                                        UInt32(file.size()), file.data()));
    EXPECT_EQ(0x7777, type);

    tagSTAD_GAMMA_INFO gi = {0x1234, 9, 9, 9};
    // Sixteen bytes are enough because the call must return before it writes a table; a 16-bit
    // identity table would need 0x20000 bytes.
    std::vector<UInt8> out(16, 0xAB);
    UInt8 request = 0;
    EXPECT_EQ(82, AdaptiveGammaGenerate(&request, Product(), &info, image.data(), &gi, out.data(),
                                        UInt32(file.size()), file.data()));
    EXPECT_EQ(0x1234, Get(gi.DocTypeStatus));
    EXPECT_EQ(9u, Get(gi.UnitSize));
    EXPECT_EQ(0xAB, out[0]);
    EXPECT_TRUE(AllBuffersReleased());
}

TEST(ToneFlow, NoAlgorithmGivesIdentityTablesAnd240)
{
    // Every class without a curve, and the undetermined type, end in identity tables.
    NoCurves noCurves;
    struct Case {
        UInt8 request;
        UInt16 status;
    };
    // Forced text, illustration and photo put the class in the top four bits; through and
    // colour-managed have nothing there and carry their code in the low byte.
    for (Case c : {Case{1, 0x1000}, Case{2, 0x2000}, Case{3, 0x3000}, Case{4, 0x3000},
                   Case{8, 0x0080}, Case{12, 0x00C0}}) {
        tagSTAD_IMAGE_INFO info = ImageInfo(64, 64, 3);
        Outcome o = Generate(info, c.request);
        EXPECT_EQ(240, o.result) << int(c.request);
        EXPECT_EQ(c.status, Get(o.gammaInfo.DocTypeStatus)) << int(c.request);
        EXPECT_EQ(2u, Get(o.gammaInfo.UnitSize));
        EXPECT_EQ(65536u, Get(o.gammaInfo.TableSize));
        EXPECT_EQ(3u, Get(o.gammaInfo.NumberOfTables));
        // Identity means that the entry equals its index within the table, so entry 300 of the
        // third table, at index 131372, holds 300.
        for (size_t t = 0; t < 3; ++t)
            for (size_t i : {size_t(0), size_t(1), size_t(300), size_t(65535)})
                EXPECT_EQ(i, Word(o.tables, t * 65536 + i));
        EXPECT_TRUE(AllBuffersReleased());
    }
    tagSTAD_IMAGE_INFO info = ImageInfo(64, 64, 3);
    // GammaAlgorithmPhoto is a global that keeps its value after the call, so the choice of
    // version can be read from it even though no curve is installed.
    Generate(info, 3);
    EXPECT_EQ(1, GammaAlgorithmPhoto) << "request 3 selects version 1.0";
    Generate(info, 4);
    EXPECT_EQ(2, GammaAlgorithmPhoto);
    Generate(info, 0);
    EXPECT_EQ(2, GammaAlgorithmPhoto) << "reloaded from the file";
}

TEST(ToneFlow, UndeterminedTypeAndGeometry)
{
    // A uniform image: undetermined, identity tables, 240.
    tagSTAD_IMAGE_INFO info = ImageInfo(50, 50);
    // Twelve bits in give 4096 entries of two bytes, 8192 bytes in all. The last entry is 65535,
    // not 4095: the identity is stretched over the full 16-bit range even with 12-bit output.
    info.GammaInputBits = 12;
    info.GammaOutputBits = 12;
    std::vector<UInt8> image(50 * 50, 100);
    std::vector<UInt8> out(3 * 0x20000, 0xAB);
    tagSTAD_GAMMA_INFO gi = {};
    // Request 0 forces no class, so the type has to come from the image, and a uniform one settles
    // nothing.
    UInt8 request = 0;
    Bytes file = TestFile();
    EXPECT_EQ(240, AdaptiveGammaGenerate(&request, Product(), &info, image.data(), &gi, out.data(),
                                         UInt32(file.size()), file.data()));
    EXPECT_EQ(0xF000, Get(gi.DocTypeStatus));
    EXPECT_EQ(2u, Get(gi.UnitSize));
    EXPECT_EQ(4096u, Get(gi.TableSize));
    EXPECT_EQ(1u, Get(gi.NumberOfTables));
    EXPECT_EQ(0, Word(out, 0));
    EXPECT_EQ(65535, Word(out, 4095));
    EXPECT_EQ(0xAB, out[8192]) << "one table only";

    info.GammaInputBits = 8;
    info.GammaOutputBits = 8;
    EXPECT_EQ(240, AdaptiveGammaGenerate(&request, Product(), &info, image.data(), &gi, out.data(),
                                         UInt32(file.size()), file.data()));
    EXPECT_EQ(1u, Get(gi.UnitSize));
    EXPECT_EQ(256u, Get(gi.TableSize));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(i, out[i]);
}

TEST(ToneFlow, RejectedRecordStillWritesIdentityTables)
{
    tagSTAD_IMAGE_INFO info = ImageInfo(60, 60, 3);
    // One row short of the limit of 50. The refusal is reported, yet the caller still gets an
    // undetermined type and a full set of identity tables.
    info.AreaHeight = 49;
    Outcome o = Generate(info);
    EXPECT_EQ(27, o.result);
    EXPECT_EQ(0xF000, Get(o.gammaInfo.DocTypeStatus));
    EXPECT_EQ(3u, Get(o.gammaInfo.NumberOfTables));
    EXPECT_EQ(1234, Word(o.tables, 2 * 65536 + 1234));

    // Rejected geometry fields: nothing is written beyond the allowed geometry; no tables.
    info = ImageInfo(60, 60, 3);
    // An input depth of 24 leaves no valid table size: TableSize is 0 and the 0xAB marks stay.
    info.GammaInputBits = 24;
    o = Generate(info);
    EXPECT_EQ(28, o.result);
    EXPECT_EQ(0u, Get(o.gammaInfo.TableSize));
    EXPECT_EQ(0xAB, o.tables[0]);
}

TEST(ToneFlow, MissingSecondBaseGammaGivesIdentityAnd214)
{
    NoCurves noCurves;
    tagSTAD_IMAGE_INFO info = ImageInfo(64, 64, 3);
    // The tone block is filed under 0x1080 and the gamma block under 0x3200, so the type step
    // succeeds and the gamma lookup fails. The forced class is therefore already in the status
    // when 214 comes back.
    Outcome o = Generate(info, 2, TestFile(true, 0x1080, 0x3200));
    EXPECT_EQ(214, o.result);
    EXPECT_EQ(0x2000, Get(o.gammaInfo.DocTypeStatus));
    EXPECT_EQ(40000, Word(o.tables, 65536 + 40000));
}

TEST(ToneFlow, NoMemoryReleasesWhatWasAllocated)
{
    tagSTAD_IMAGE_INFO info = ImageInfo(64, 64);
    std::vector<UInt8> image = Image(info);
    Bytes file = TestFile();
    // Caps that stop the allocation in each of the four groups.
    for (Size cap : {Size(0x1000), Size(0x60000 + 0x1000), Size(0x62000 + 0x50000),
                     Size(0x62000 + 0x140000 + 0x200)}) {
        // The caps rise from one pass to the next, so more buffers are already held when the
        // allocation fails and must be given back.
        MemTestSetAllocationLimit(cap);
        tagSTAD_GAMMA_INFO gi = {0x4321, 7, 7, 7};
        std::vector<UInt8> out(0x20000, 0xAB);
        UInt8 request = 0;
        UInt8 r = AdaptiveGammaGenerate(&request, Product(), &info, image.data(), &gi,
                                        out.data(), UInt32(file.size()), file.data());
        // Lifted straight after the call, so the cap cannot reach into later calls if a check
        // fails.
        MemTestSetAllocationLimit(0);
        EXPECT_EQ(224, r) << cap;
        EXPECT_EQ(0x4321, Get(gi.DocTypeStatus));
        EXPECT_EQ(0xAB, out[0]);
        EXPECT_TRUE(AllBuffersReleased()) << cap;
    }
    MemTestSetAllocationLimit(0);
    // An ordinary call after the failures shows that they left no lasting state behind; with the
    // curves out, 240 is its normal result.
    NoCurves noCurves;
    Outcome o = Generate(info, 2);
    EXPECT_EQ(240, o.result) << "memory is back";
}

TEST(ToneFlow, NullArgumentsAreRefused)
{
    tagSTAD_IMAGE_INFO info = ImageInfo(64, 64);
    std::vector<UInt8> image = Image(info);
    Bytes file = TestFile();
    UInt16 type = 0;
    EXPECT_EQ(kStadNullPointer, DocumentTypeRecognize(0, Product(), &info, nullptr, &type,
                                                      UInt32(file.size()), file.data()));
    EXPECT_EQ(kStadNullPointer, DocumentTypeRecognize(0, nullptr, &info, image.data(), &type,
                                                      UInt32(file.size()), file.data()));
    tagSTAD_GAMMA_INFO gi = {};
    EXPECT_EQ(kStadNullPointer,
              AdaptiveGammaGenerate(nullptr, Product(), &info, image.data(), &gi, image.data(),
                                    UInt32(file.size()), file.data()));
    // A missing parameter file of size 0 has its own result, 209, not the null-pointer code.
    EXPECT_EQ(209, DocumentTypeRecognize(0, Product(), &info, image.data(), &type, 0, nullptr));
}

TEST(ToneFlow, InstalledFileEveryProductEntry)
{
    // Each source kind finds its 0x10500 and 0x10700 blocks and gets rising photo tables from
    // them, never a parameter error.
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), {});
    // If the file cannot be opened, the vector is empty and the test stops here instead of failing
    // in all sixteen combinations.
    ASSERT_FALSE(file.empty());
    for (UInt16 kind : {UInt16(0x1080), UInt16(0x3100), UInt16(0x3200), UInt16(0x1000)})
        for (UInt16 colors : {UInt16(1), UInt16(3)})
            for (UInt8 request : {UInt8(3), UInt8(4)}) {   // photo version 1.0 and 1.1
            tagSTAD_IMAGE_INFO info = ImageInfo(64, 64, colors, 16);
            info.DevTypeOption = kind;
            Outcome o = Generate(info, request, file);
            EXPECT_EQ(0, o.result) << std::hex << kind;
            EXPECT_EQ(0x3000, Get(o.gammaInfo.DocTypeStatus) & 0xF000);
            EXPECT_EQ(request == 4 ? 0x0100 : 0, Get(o.gammaInfo.DocTypeStatus) & 0x0F00);
            EXPECT_EQ(UInt32(colors), Get(o.gammaInfo.NumberOfTables));
            // Starts at 1 to compare with the entry before; equal neighbours are allowed. Each
            // table is walked on its own, so the drop from the end of one to the start of the next
            // is not compared.
            for (size_t t = 0; t < colors; ++t)
                for (size_t i = 1; i < 65536; ++i)
                    ASSERT_GE(Word(o.tables, t * 65536 + i), Word(o.tables, t * 65536 + i - 1));
        }
}

TEST(ToneFlow, EveryClassServedEndToEnd)
{
    // Text, illustration, photo 1.0 and 1.1, through and colour-managed, on one and three
    // colours: each gets its algorithm's tables and status, never identity tables with 240.
    struct Case {
        UInt8 request;
        UInt16 klass;
    };
    for (UInt16 colors : {UInt16(1), UInt16(3)})
        for (Case c : {Case{1, 0x1000}, Case{2, 0x2000}, Case{3, 0x3000}, Case{4, 0x3000},
                       Case{8, 0x0080}, Case{12, 0x00C0}}) {
            tagSTAD_IMAGE_INFO info = ImageInfo(64, 64, colors);
            Outcome o = Generate(info, c.request);
            SCOPED_TRACE(testing::Message() << int(c.request) << " colours " << colors);
            EXPECT_EQ(0, o.result);
            // The low byte carries the algorithm's code (through 0x80 also for colour-managed
            // version 1.0); the top bits keep the class.
            UInt16 status = Get(o.gammaInfo.DocTypeStatus);
            // For requests 8 and 12 the mask leaves 0, so the check there is that no class bits
            // are set.
            EXPECT_EQ(c.klass & 0xF000, status & 0xF000);
            EXPECT_EQ(UInt32(colors), Get(o.gammaInfo.NumberOfTables));
            EXPECT_EQ(0, Word(o.tables, 0));
            EXPECT_EQ(65535, Word(o.tables, 65535));
            // Text on three colours has one curve, copied to the other two tables. A step of 37
            // samples 1772 of the 65536 entries.
            if (c.klass == 0x1000 && colors == 3)
                for (size_t i = 0; i < 65536; i += 37) {
                    ASSERT_EQ(Word(o.tables, i), Word(o.tables, 65536 + i));
                    ASSERT_EQ(Word(o.tables, i), Word(o.tables, 131072 + i));
                }
            EXPECT_TRUE(AllBuffersReleased());
        }
}

}  // namespace flow_tests
