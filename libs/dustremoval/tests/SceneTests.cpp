// The synthetic visible and infrared pair through one band and through the whole entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "libs/dustremoval/VoraFiles.h"
#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"
#include "libs/dustremoval/tests/Scene.h"
#include "libs/dustremoval/tests/VoraTestSupport.h"
#include "testsupport/TempRoot.h"

using namespace quenby;
using namespace voratest;

namespace {

// Both counters step once per colour channel, so a single badly repaired pixel can add three to
// missed. Pixels within two of a defect, but not in it, are not scored at all.
struct Quality {
    int missed = 0;       // defect pixels left far from the clean image
    int worst = 0;        // largest difference from the clean image on a defect pixel
    int changedFar = 0;   // pixels changed more than two pixels away from any defect
};

// Defect pixels are held against s.clean and the others against s.visible, so a repair is judged
// by closeness and the rest by exact equality. toLine is exclusive and is cut to the scene height,
// which lets the default mean the last line. The buffer must hold 8-bit colour without row
// padding; its size is not checked here.
Quality Judge(const Scene& s, const std::vector<UInt8>& out, UInt32 fromLine = 0,
              UInt32 toLine = 0xFFFFFFFF)
{
    Quality q;
    for (UInt32 y = fromLine; y < std::min(toLine, s.height); ++y)
        for (UInt32 x = 0; x < s.width; ++x)
            for (int c = 0; c < 3; ++c) {
                size_t i = (size_t(y) * s.width + x) * 3 + c;
                int d = std::abs(int(out[i]) - int(s.clean[i]));
                if (s.isDefect(x, y)) {
                    q.worst = std::max(q.worst, d);
                    // A difference of exactly 24 still passes: for a clean level of 180, an output
                    // of 156 counts as repaired and 155 as missed.
                    if (d > 24)
                        ++q.missed;
                } else if (out[i] != s.visible[i] && s.nearDefect(x, y, 2) > 2) {
                    ++q.changedFar;
                }
            }
    return q;
}

// A refused container fails the test without stopping it, because EXPECT only records the failure;
// the caller then goes on with whatever param and coef hold.
std::vector<UInt8> ReadParams(const Record& r, tagCORRECT_PARAM* param, tagCOEFFICIENT_PARAM* coef,
                              const tagVORA1_IMAGE_INFO& vis)
{
    std::vector<UInt8> c = Container(r);
    EXPECT_EQ(Set_Correct_Param(c.data(), UInt32(c.size()), &vis, param, coef, kProduct, 1), 0);
    return c;
}

}  // namespace

TEST(VoraScene, OneBandFindsAlignsAndPaintsOutTheDefects)
{
    Scene s = StandardScene();
    tagCORRECT_PARAM param{};
    tagCOEFFICIENT_PARAM coef{};
    ReadParams(Record{}, &param, &coef, s.visInfo);
    // Fills the stage weights by which progress is scaled. It reads param, so it has to follow
    // ReadParams.
    Calc_CallWeight(&param);
    // Band_division is called here without Vora1Execute, so the test sets the band globals itself;
    // 1 of 1 makes this band the whole image.
    gwBandNo = gwBandCnt = 1;
    fnCallBackFnc = nullptr;

    // The band is corrected in place, so it gets a copy and s.visible stays as the reference for
    // Judge.
    std::vector<UInt8> visible = s.visible;
    std::vector<UInt8> mask(size_t(s.width) * s.height);
    // The stages one by one, to see the slide they estimate.
    tagVORA1_IMAGE_INFO maskInfo = MaskInfoFor(s.visInfo, s.irInfo);
    // Each stage works on the mask the one before it left: scaled to the visible grid first, then
    // freed of holder shadows, then compared with the visible band. ASSERT stops at the first
    // failure, since later results would mean nothing.
    ASSERT_EQ(IrScaleDown(s.infrared.data(), &s.irInfo, mask.data(), &maskInfo, &coef, 10, nullptr), 0);
    ASSERT_EQ(IrShadowErase(mask.data(), &maskInfo, &param), 0);
    BandState state;
    ResetParams(&state, &param);
    ASSERT_EQ(SlideWithBlkdiv(visible.data(), &s.visInfo, mask.data(), &maskInfo, state.histogram,
                              &state.density, &state.slideV, &state.slideH, state.globalFactor,
                              &param, 10, nullptr),
              0);
    EXPECT_EQ(state.slideV, 2) << "vertical misalignment recovered";
    EXPECT_EQ(state.slideH, 2) << "horizontal misalignment recovered";

    // The whole band, and what the mask says about every pixel.
    ASSERT_EQ(Band_division(visible.data(), &s.visInfo, s.infrared.data(), &s.irInfo, mask.data(),
                            &param, &coef, 10),
              0);
    int unmarked = 0, markedFar = 0;
    for (UInt32 y = 0; y + 2 < s.height; ++y)  // mask line y shows visible line y + 2
        for (UInt32 x = 0; x < s.width; ++x) {
            // 255 is the mark of a clean pixel; any other value counts as marked, whether the
            // pixel is still open or already corrected. The column needs no offset here, unlike
            // the line, so the horizontal slide must already be applied to the mask.
            bool marked = mask[size_t(y) * s.width + x] != 255;
            if (s.isDefect(x, y + 2) && !marked)
                ++unmarked;
            // Marks up to two pixels outside a defect are accepted, the same margin that Judge
            // leaves unscored.
            if (marked && s.nearDefect(x, y + 2, 2) > 2)
                ++markedFar;
        }
    EXPECT_EQ(unmarked, 0) << "every defect pixel found";
    EXPECT_EQ(markedFar, 0) << "nothing found away from the defects";

    Quality q = Judge(s, visible, 0, s.height - 2);
    EXPECT_EQ(q.missed, 0) << "worst difference " << q.worst;
    // Follows from missed being 0, but on a failure it prints the largest difference as a number.
    EXPECT_LE(q.worst, 24);
    EXPECT_EQ(q.changedFar, 0) << "the rest unchanged";
}

TEST(VoraScene, WithoutDefectsTheBandIsLeftAlone)
{
    Scene s = MakeScene(320, 200, {}, {}, 0, 0);
    tagCORRECT_PARAM param{};
    tagCOEFFICIENT_PARAM coef{};
    ReadParams(Record{}, &param, &coef, s.visInfo);
    Calc_CallWeight(&param);
    gwBandNo = gwBandCnt = 1;
    std::vector<UInt8> visible = s.visible;
    std::vector<UInt8> mask(size_t(s.width) * s.height);
    // A clean band has its own return code instead of 0, which lets a caller tell that nothing was
    // corrected and that there is nothing to write.
    EXPECT_EQ(Band_division(visible.data(), &s.visInfo, s.infrared.data(), &s.irInfo, mask.data(),
                            &param, &coef, 10),
              kVoraNoDefect);
    EXPECT_EQ(visible, s.visible);
}

// Runs of the entry on files.
class VoraFilesRun : public ::testing::Test {
protected:
    // Has to run before Run, WholeSize or Result, which all rely on what it stores. Tests that
    // need a description at odds with its file change m_scene after this call, when the files are
    // already on disk.
    void Write(const Scene& s)
    {
        m_scene = s;
        m_visPath = m_root.root() / "~VisFile.tmp";
        m_irPath = m_root.root() / "~IrFile.tmp";
        WriteFile(m_visPath, s.visible);
        WriteFile(m_irPath, s.infrared);
        m_visSpec = SpecOf(m_visPath);
        m_irSpec = SpecOf(m_irPath);
    }
    // The descriptions are passed as copies, so nothing the entry does to them reaches m_scene or
    // a later run. The parameter bytes sit in a member and outlive the call.
    unsigned char Run(UInt32 budget, VoraCallback callback = nullptr, const Record& r = {},
                      UInt16 interval = 10)
    {
        m_params = Container(r);
        tagVORA1_IMAGE_INFO vis = m_scene.visInfo, ir = m_scene.irInfo;
        return Vora1Execute(&m_visSpec, &vis, &m_irSpec, &ir, budget, m_params.data(),
                            UInt32(m_params.size()), kProduct, 1, interval, callback);
    }
    // Bytes needed to hold everything in one band: the visible lines, the infrared lines and a
    // mask of one byte per visible column. With lines of 240, 160 and 80 bytes that is 480 a line,
    // so 65,600 lines take 31,488,000.
    UInt32 WholeSize() const
    {
        const tagVORA1_IMAGE_INFO& v = m_scene.visInfo;
        const tagVORA1_IMAGE_INFO& i = m_scene.irInfo;
        return v.dwRowBytes * v.dwHeight + i.dwRowBytes * i.dwHeight + v.dwWidth * i.dwHeight;
    }
    // Reads the visible path again, because the entry puts its result in place of its input.
    std::vector<UInt8> Result() const { return ReadFile(m_visPath); }

    testsupport::TempRoot m_root;
    Scene m_scene;
    std::filesystem::path m_visPath, m_irPath;
    FSSpec m_visSpec{}, m_irSpec{};
    std::vector<UInt8> m_params;
};

namespace {

// The observer is a free function, so its log is global. A test empties it before the run it wants
// to look at.
std::vector<std::pair<UInt64, UInt64>> gWrites;
void RecordWrite(UInt64 offset, UInt64 length)
{
    gWrites.emplace_back(offset, length);
}

// Lines written, each with the number of times.
std::map<UInt64, int> LinesWritten(UInt64 rowBytes)
{
    std::map<UInt64, int> lines;
    for (auto [offset, length] : gWrites) {
        // The division below drops remainders, so a write that starts or ends inside a line would
        // be counted wrongly; these two checks report it.
        EXPECT_EQ(offset % rowBytes, 0u);
        EXPECT_EQ(length % rowBytes, 0u);
        for (UInt64 l = offset / rowBytes; l < (offset + length) / rowBytes; ++l)
            ++lines[l];
    }
    return lines;
}

int gCalls = 0;
// A non-zero return asks for the cancel. The count lets a test see whether the callback is called
// again after that.
unsigned char CancelAtFirst(unsigned char)
{
    ++gCalls;
    return 1;
}
std::vector<unsigned char> gPercents;
unsigned char Watch(unsigned char percent)
{
    gPercents.push_back(percent);
    return 0;
}
// Looks at the band global, not at the percentage, so band 1 runs to its end before the cancel
// comes.
unsigned char CancelInSecondBand(unsigned char)
{
    return gwBandNo == 2 ? 1 : 0;
}

}  // namespace

TEST_F(VoraFilesRun, WholeAndBandedRunsWriteEveryLineOnceAndCorrectTheSpecks)
{
    Write(StandardScene(400));
    const UInt64 rowBytes = m_scene.visInfo.dwRowBytes;
    SetWriteObserver(RecordWrite);
    // bands is the exact count expected; 0 stands for at least three.
    struct Case {
        UInt32 budget;
        UInt16 bands;
    };
    const UInt32 W = WholeSize();
    // W is just enough for a single band, and one byte less already forces two. A third of it
    // gives three or more, because the margins repeated in each band also take memory.
    for (Case c : {Case{W, 1}, Case{W - 1, 2}, Case{W / 3, 0}}) {
        SCOPED_TRACE(c.budget);
        // The run before has overwritten the visible file with its result, so each case starts by
        // putting the input back.
        WriteFile(m_visPath, m_scene.visible);
        gWrites.clear();
        ASSERT_EQ(Run(c.budget), kVoraOk);
        if (c.bands)
            EXPECT_EQ(gwBandCnt, c.bands);
        else
            EXPECT_GE(gwBandCnt, 3);
        std::map<UInt64, int> lines = LinesWritten(rowBytes);
        // Together with the count of 1 for each line, this rules out both a gap at a band seam and
        // a margin written by two bands.
        EXPECT_EQ(lines.size(), m_scene.height) << "every line written";
        for (auto [line, times] : lines)
            EXPECT_EQ(times, 1) << "line " << line << " written once";
        // Band seams lie M lines into each band's margin; judge the specks away from them.
        std::vector<UInt8> out = Result();
        // Judge indexes the buffer without a bounds check, so a result of another size has to stop
        // the test here.
        ASSERT_EQ(out.size(), m_scene.visible.size());
        Quality q = Judge(m_scene, out, 0, m_scene.height - 2);
        EXPECT_EQ(q.changedFar, 0);
        EXPECT_EQ(q.missed, 0) << "worst " << q.worst;
    }
    // The observer stays installed across runs until it is replaced, so it is taken out for the
    // tests that follow.
    SetWriteObserver(nullptr);
}

TEST_F(VoraFilesRun, BudgetAndSizeCodes)
{
    Write(StandardScene());
    const std::vector<UInt8> before = Result();
    EXPECT_EQ(Run(1000), kVoraBudgetTooSmall);
    // A budget that leaves fewer core lines than the correction reach D (16 here) is too small;
    // one that leaves D lines bands.
    const tagVORA1_IMAGE_INFO& v = m_scene.visInfo;
    // M is the margin on one side of a band: 4 lines for the filter and 16 for the correction
    // reach. line is the cost in bytes of one more core line across the three buffers.
    const UInt32 M = 4 + 16, line = v.dwRowBytes + m_scene.irInfo.dwRowBytes + v.dwWidth;
    // The part of the budget that does not depend on the core lines: three margins of visible
    // lines, two of infrared and two of mask. What is left over, divided by line, gives the core
    // lines of a band.
    const UInt32 fixed = 3 * v.dwRowBytes * M + 2 * M * m_scene.irInfo.dwRowBytes + 2 * M * v.dwWidth;
    EXPECT_EQ(Run(fixed + 15 * line), kVoraBudgetTooSmall);
    // Checked before the next run, which succeeds and so changes the file.
    EXPECT_EQ(Result(), before);
    EXPECT_EQ(Run(fixed + 16 * line), kVoraOk);

    // The filter window: 2g + 1 lines pass, 2g give 21 (g = 4 lines at 800 dpi).
    Scene tiny = StandardScene(40);
    // The scene, both descriptions and both buffers are cut together, so the files agree with
    // their descriptions and the height is the only thing left to refuse.
    tiny.height = 8;
    tiny.visInfo.dwHeight = tiny.irInfo.dwHeight = 8;
    tiny.visible.resize(size_t(tiny.visInfo.dwRowBytes) * 8);
    tiny.infrared.resize(size_t(tiny.irInfo.dwRowBytes) * 8);
    Write(tiny);
    EXPECT_EQ(Run(WholeSize()), kVoraBadSize);
    // Built afresh, because the buffers above now end after 8 lines and a resize to 9 would add a
    // line of zeros.
    tiny = StandardScene(40);
    tiny.height = 9;
    tiny.visInfo.dwHeight = tiny.irInfo.dwHeight = 9;
    tiny.visible.resize(size_t(tiny.visInfo.dwRowBytes) * 9);
    tiny.infrared.resize(size_t(tiny.irInfo.dwRowBytes) * 9);
    Write(tiny);
    // Only the size code is excluded; what else so small an image may answer is left open.
    EXPECT_NE(Run(WholeSize()), kVoraBadSize);

    // Images of another width or height than their descriptions promise.
    Write(StandardScene());
    // Changed after Write, so the infrared file keeps its full size and only its description is
    // one line short.
    m_scene.irInfo.dwHeight -= 1;
    EXPECT_EQ(Run(WholeSize()), kVoraBadSize);
    Write(StandardScene());
    m_scene.visInfo.dwRowBytes -= 1;
    EXPECT_EQ(Run(WholeSize()), kVoraBadSize);
    // An infrared line one pixel wider or narrower than the visible line needs.
    for (int delta : {1, -1}) {
        Scene wide = StandardScene();
        // Width and row bytes move together and the file is written to match, so the infrared
        // description is consistent in itself and fails only against the visible width. Adding -1
        // to the unsigned field wraps round to a plain subtraction.
        wide.irInfo.dwWidth += delta;
        wide.irInfo.dwRowBytes += delta;
        wide.infrared.assign(size_t(wide.irInfo.dwRowBytes) * wide.height, 200);
        Write(wide);
        EXPECT_EQ(Run(WholeSize()), kVoraBadSize) << delta;
    }
}

TEST_F(VoraFilesRun, CancelAndFailuresLeaveTheFileAsItWas)
{
    Write(StandardScene(400));
    const std::vector<UInt8> before = Result();
    gCalls = 0;
    EXPECT_EQ(Run(WholeSize(), CancelAtFirst), kVoraCancelled);
    // One call and no more: after the cancel the callback is not asked again.
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(Result(), before) << "whole run cancelled";
    gCalls = 0;
    EXPECT_EQ(Run(WholeSize() / 3, CancelAtFirst), kVoraCancelled);
    EXPECT_EQ(Result(), before) << "banded run cancelled";
    // A cancel after band 1 was written leaves no trace either.
    EXPECT_EQ(Run(WholeSize() / 3, CancelInSecondBand), kVoraCancelled);
    // Fails if the lines of band 1 reach the visible file before the whole run has succeeded.
    EXPECT_EQ(Result(), before);
    // No temporary copy is left beside the file.
    int entries = 0;
    // The comparison adds 1 for each name that contains the marker and 0 for the others.
    for (const auto& e : std::filesystem::directory_iterator(m_root.root()))
        entries += e.path().filename().string().find(".quenby-") != std::string::npos;
    EXPECT_EQ(entries, 0);

    EXPECT_EQ(Run(WholeSize(), nullptr, {}, 0), kVoraOutOfRange) << "interval 0";
    EXPECT_EQ(Result(), before);

    // A visible file shorter than its description: a short read.
    WriteFile(m_visPath, std::vector<UInt8>(before.begin(), before.end() - 1));
    // One missing byte is enough: the last line cannot be read in full and the run fails instead
    // of working on part of it.
    EXPECT_EQ(Run(WholeSize()), kVoraFileError);
    EXPECT_EQ(Result().size(), before.size() - 1);
    // The visible file is made whole again, so that the missing infrared file is the only cause of
    // the next failure.
    WriteFile(m_visPath, before);
    std::filesystem::remove(m_irPath);
    EXPECT_EQ(Run(WholeSize()), kVoraFileError);
    EXPECT_EQ(Result(), before);
}

TEST_F(VoraFilesRun, NullArgumentsAndProgress)
{
    Write(StandardScene());
    m_params = Container(Record{});
    tagVORA1_IMAGE_INFO vis = m_scene.visInfo, ir = m_scene.irInfo;
    // Called directly, because Run always passes valid pointers.
    EXPECT_EQ(Vora1Execute(nullptr, &vis, &m_irSpec, &ir, 1 << 24, m_params.data(),
                           UInt32(m_params.size()), kProduct, 1, 10, nullptr),
              kVoraNullArgument);
    EXPECT_EQ(Vora1Execute(&m_visSpec, &vis, &m_irSpec, &ir, 1 << 24, nullptr, 0, kProduct, 1, 10,
                           nullptr),
              kVoraNullArgument);

    gPercents.clear();
    ASSERT_EQ(Run(WholeSize(), Watch), kVoraOk);
    ASSERT_FALSE(gPercents.empty());
    // Equal neighbours pass, so the same percentage may be reported twice but a step back may not.
    EXPECT_TRUE(std::is_sorted(gPercents.begin(), gPercents.end())) << "progress only grows";
    EXPECT_LE(gPercents.back(), 100);
    // The last report need not be 100; it only has to show that the run got close to its end.
    EXPECT_GE(gPercents.back(), 80);
}

TEST_F(VoraFilesRun, NoDefectLeavesTheFileUntouched)
{
    Write(MakeScene(320, 200, {}, {}, 0, 0));
    const std::vector<UInt8> before = Result();
    EXPECT_EQ(Run(WholeSize()), kVoraNoDefect);
    // One byte less gives two bands; both find nothing, and the combined answer is the same as for
    // one.
    EXPECT_EQ(Run(WholeSize() - 1), kVoraNoDefect);
    EXPECT_EQ(Result(), before);
}

TEST_F(VoraFilesRun, TallImagesAreCountedInWideBands)
{
    // 65,600 lines: a band count taken on 16 bits would see 24 lines and run one band.
    std::vector<Speck> specks;
    for (int y = 200; y < 65400; y += 500)  // several in every band, as on film
        specks.push_back({20 + y % 37, y, 1 + y % 3});
    Write(MakeScene(80, 65600, specks, {}, 1, 1));
    SetWriteObserver(RecordWrite);
    gWrites.clear();
    const UInt32 budget = 2000000;
    ASSERT_EQ(Run(budget), kVoraOk);
    SetWriteObserver(nullptr);
    const UInt64 v = 240, F = 160, u = 80, M = 4 + 16;
    // The core lines that fit once the margins are paid: (2,000,000 - 24,000) / 480 = 4116.
    const UInt64 K = (budget - (3 * v * M + 2 * M * F + 2 * M * u)) / (u + v + F);
    // The 2 * M outer lines need no core of their own and the rest is divided rounding up: 65,560
    // lines at 4116 each give 16 bands.
    EXPECT_EQ(gwBandCnt, (65600 - 2 * M + K - 1) / K);
    std::map<UInt64, int> lines = LinesWritten(v);
    EXPECT_EQ(lines.size(), 65600u);
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](auto& l) { return l.second == 1; }));
    std::vector<UInt8> out = Result();
    for (const Speck& s : specks) {
        Quality q = Judge(m_scene, out, UInt32(s.y - 3), UInt32(s.y + 3));
        EXPECT_EQ(q.missed, 0) << "speck at line " << s.y;
    }
    EXPECT_EQ(Judge(m_scene, out, 0, m_scene.height - 1).changedFar, 0);
}

TEST_F(VoraFilesRun, BandResultsCombine)
{
    // Defects only in the last band: the bands above find none (2), the run corrects (0).
    std::vector<Speck> low = {{60, 330, 3}, {150, 350, 2}, {250, 340, 3}, {100, 370, 1}};
    Write(MakeScene(320, 400, low, {}, 2, 2));
    // A corrected band outweighs bands without defects, whatever their order.
    ASSERT_EQ(Run(WholeSize() / 3), kVoraOk);
    EXPECT_GE(gwBandCnt, 3);
    Quality q = Judge(m_scene, Result(), 0, m_scene.height - 2);
    EXPECT_EQ(q.missed, 0);
    EXPECT_EQ(q.changedFar, 0);

    // No infrared signal in the top band (3), flat clear film below (2): the run answers 2
    // and the file stays as it was.
    Scene s = MakeScene(320, 400, {}, {}, 0, 0);
    for (UInt32 y = 0; y < s.height; ++y)
        std::memset(s.infrared.data() + size_t(y) * s.irInfo.dwRowBytes, y < 140 ? 5 : 200,
                    s.irInfo.dwRowBytes);
    Write(s);
    const std::vector<UInt8> before = Result();
    Record r;
    r.thresholdMethod = 1;  // a band without levels above the floor has no signal
    // No defect outweighs no signal: one band that could be examined is enough for the run to
    // answer 2 instead of 3.
    EXPECT_EQ(Run(WholeSize() / 3, nullptr, r), kVoraNoDefect);
    EXPECT_EQ(Result(), before);
    // The top band alone answers 3.
    tagCORRECT_PARAM param{};
    tagCOEFFICIENT_PARAM coef{};
    ReadParams(r, &param, &coef, s.visInfo);
    tagVORA1_IMAGE_INFO vis = s.visInfo, ir = s.irInfo;
    // Only the descriptions are shortened; the buffers keep all 400 lines and the band covers
    // their first 120.
    vis.dwHeight = ir.dwHeight = 120;
    std::vector<UInt8> mask(size_t(s.width) * 120);
    gwBandNo = gwBandCnt = 1;
    EXPECT_EQ(Band_division(s.visible.data(), &vis, s.infrared.data(), &ir, mask.data(), &param,
                            &coef, 10),
              kVoraNoSignal);
}

TEST(VoraRoutines, MemoryAndFileRoutines)
{
    Handle h = WMCMemoryHunt(1000);
    ASSERT_NE(h, nullptr);
    // The handle points to the pointer of the block, hence the dereference; filling all 1000 bytes
    // uses the block to its end.
    std::memset(*h, 7, 1000);
    WMCMemoryFree(h);
    EXPECT_EQ(WMCGetFileSize(), 0u);

    testsupport::TempRoot root;
    const std::string path = (root.path() / "f.bin").string();
    FILE* f = WMCFileOpen(path.c_str(), "w+");
    ASSERT_NE(f, nullptr);
    const char data[] = "abcdef";
    // Writes at offset 10 of an empty file, so the file now ends at byte 16.
    EXPECT_EQ(WMCWriteFile(f, 10, 6, data), 1);
    char back[6] = {};
    EXPECT_EQ(WMCReadFile(f, 10, 6, back), 1);
    EXPECT_EQ(std::memcmp(back, data, 6), 0);
    // Bytes 12 to 17 are asked for but the file ends after byte 15; a partial read counts as a
    // failure.
    EXPECT_EQ(WMCReadFile(f, 12, 6, back), 0) << "past the end";
    EXPECT_EQ(WMCFileClose(f), 0);
}

TEST(VoraScene, SixteenBitAndGreyBands)
{
    const Scene s = StandardScene();
    tagCORRECT_PARAM param{};
    tagCOEFFICIENT_PARAM coef{};
    ReadParams(Record{}, &param, &coef, s.visInfo);
    Calc_CallWeight(&param);
    gwBandNo = gwBandCnt = 1;
    fnCallBackFnc = nullptr;
    struct Form {
        UInt8 colors, bits;
    };
    // Colour at 8 bits is the form the first test uses, so only the other three are run.
    for (Form form : {Form{3, 16}, Form{1, 8}, Form{1, 16}}) {
        SCOPED_TRACE(testing::Message() << int(form.colors) << " x " << int(form.bits));
        tagVORA1_IMAGE_INFO vis = s.visInfo;
        vis.bColors = form.colors;
        vis.bBits = form.bits;
        vis.dwRowBytes = s.width * form.colors * form.bits / 8;
        // 257 maps 255 exactly to 65535, so the 8-bit scene fills the whole 16-bit range.
        const int scale = form.bits == 16 ? 257 : 1;
        std::vector<UInt8> data(size_t(vis.dwRowBytes) * s.height);
        // The input and the clean reference go through the same conversion, so a difference
        // between them comes from the correction and not from the change of form.
        auto fill = [&](std::vector<UInt8>& out, const std::vector<UInt8>& from) {
            for (UInt32 y = 0; y < s.height; ++y)
                for (UInt32 x = 0; x < s.width; ++x) {
                    UInt32 v[3];
                    for (int c = 0; c < 3; ++c)
                        v[c] = from[(size_t(y) * s.width + x) * 3 + c] * scale;
                    SetPixelValue(out.data(), &vis, x, y, v);
                }
        };
        fill(data, s.visible);
        // The copy is taken before the band is corrected in place; it serves as the reference for
        // pixels that must not change.
        std::vector<UInt8> original = data, clean(data.size());
        fill(clean, s.clean);
        std::vector<UInt8> mask(size_t(s.width) * s.height);
        ASSERT_EQ(Band_division(data.data(), &vis, s.infrared.data(), &s.irInfo, mask.data(),
                                &param, &coef, 10),
                  0);
        int missed = 0, changedFar = 0;
        for (UInt32 y = 0; y + 2 < s.height; ++y)
            for (UInt32 x = 0; x < s.width; ++x) {
                UInt32 out[3], want[3], before[3];
                GetPixelValue(data.data(), &vis, x, y, out);
                GetPixelValue(clean.data(), &vis, x, y, want);
                GetPixelValue(original.data(), &vis, x, y, before);
                for (int c = 0; c < form.colors; ++c) {
                    if (s.isDefect(x, y))
                        missed += std::abs(int(out[c]) - int(want[c])) > 24 * scale;
                    else if (out[c] != before[c] && s.nearDefect(x, y, 2) > 2)
                        ++changedFar;
                }
            }
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(changedFar, 0);
        // The same param serves all three forms, so a tolerance left scaled by the first, 16-bit
        // form would carry over into the 8-bit one after it.
        EXPECT_EQ(param.wPatternTolerance, 12) << "the 16-bit tolerances are scaled only inside";
    }
}
