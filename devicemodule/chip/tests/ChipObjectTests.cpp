// The chip object and its image block against the virtual scanner: what each operation
// leaves in the device's registers and memories.
#include "devicemodule/chip/tests/ChipBlocksFixture.h"

#include "devicemodule/chip/ChipClock.h"

#include <algorithm>
#include <vector>

namespace {

using namespace chiptest;
using ChipObject = ChipBlocksTest;

// SetConfig works on the shadow alone and Initiate carries the flagged entries to the chip. For
// 0x03 the two sources are merged: 0x2F without bits 4 and 5 is 0x0F, and the chip's 0x10 supplies
// bit 4, which makes 0x1F.
TEST_F(ChipObject, SetConfigCopiesTheTableAndInitiateSendsTheSetUpRegistersKeepingTheLamp)
{
    openCtrl();
    // The chip has its lamp on (bit 4) from an earlier session.
    ASSERT_EQ(m_ctrl->WriteRegister(0x03, 0x10), 1);
    // Sixteen entries cover registers 0x00 to 0x0F, so 0x40 lies past the end of the table.
    std::vector<RegRec> table(0x10, RegRec{0, 0});
    table[0x03] = {0x2F, kRegSetupFlag};  // lamp off, transparency path on, in the table
    table[0x06] = {0x18, kRegSetupFlag};
    table[0x0A] = {0x55, 0};               // not a set-up register
    // A stale value is planted here so that the zero found after SetConfig proves the clearing.
    m_ctrl->m_RegShadow[0x40].value = 0x77;
    ASSERT_EQ(m_ctrl->SetConfig(table.data(), UInt16(table.size())), 1);
    EXPECT_EQ(m_ctrl->m_RegShadow[0x40].value, 0) << "past the table the shadow is cleared";
    // SetConfig also sets working values that the table does not carry; the module's chip object,
    // for one, starts with a resolution of 1200.
    EXPECT_EQ(m_ctrl->m_StgResolution, 3200);
    EXPECT_EQ(m_ctrl->m_SlopeAddr[4], 0x6000);
    // The ring size has to be in place before Initiate, which leaves the ring storage allocated
    // until Terminate.
    m_ctrl->m_RingSize = 64 * 1024;
    m_scanner->clearRequestLog();

    ASSERT_EQ(m_ctrl->Initiate(nullptr), 1);
    EXPECT_EQ(reg(0x03), 0x1F) << "lamp bits 4 and 5 from the chip, the rest from the table";
    EXPECT_EQ(reg(0x06), 0x18);
    EXPECT_EQ(reg(0x0A), 0x00);
    EXPECT_EQ(pairWritesOf(0x03) + pairWritesOf(0x06), 2u);
    EXPECT_NE(m_ctrl->m_pRingStorage, nullptr);
    EXPECT_EQ(m_ctrl->Terminate(), 1);
    EXPECT_EQ(m_ctrl->m_pRingStorage, nullptr);

    // Without 0x03 flagged nothing is read.
    table[0x03].flags = 0;
    // Register 0x06 is still flagged, so Initiate has something to write. The chip's 0x03 is read
    // just for the lamp merge, hence no 0x84 request once that flag is gone.
    m_ctrl->SetConfig(table.data(), UInt16(table.size()));
    m_scanner->clearRequestLog();
    ASSERT_EQ(m_ctrl->Initiate(nullptr), 1);
    const std::vector<sim::LoggedRequest> log = m_scanner->requestLog();
    EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                             [](const sim::LoggedRequest& r) { return r.setup.wValue == 0x84; }));
}

TEST_F(ChipObject, ClockWatchTimeDirectionAccelerationAndGpio)
{
    openCtrl();
    // The low five bits are set beforehand to show that the clock call replaces bits 5 to 7 and
    // keeps the rest: 48 gives 0x60 and 40 gives 0x40, each over 0x1F.
    ASSERT_EQ(m_ctrl->WriteRegister(0x0B, 0x1F), 1);
    ASSERT_EQ(m_ctrl->SetScannerClock(30, 48), 1);
    EXPECT_EQ(reg(0x0B), 0x7F);
    EXPECT_EQ(m_scanner->usbRegister(0x10), 0x34);
    EXPECT_DOUBLE_EQ(m_ctrl->m_StepTimeUs, 18.0 / 48);
    // Adding 0x100 to the first argument sets bit 7 of USB register 0x10 and leaves the other bits
    // as they were: 0x34 becomes 0xB4.
    ASSERT_EQ(m_ctrl->SetScannerClock(0x100 | 30, 48), 1);
    EXPECT_EQ(m_scanner->usbRegister(0x10), 0xB4);
    ASSERT_EQ(m_ctrl->SetScannerClock(60, 40), 1);
    EXPECT_EQ(reg(0x0B), 0x5F);
    EXPECT_EQ(m_scanner->usbRegister(0x10), 0x58);

    // The watch time lives in the high nibble, and the low nibble 3 must survive. 90 gives 3,
    // while 600 gives 15, the most the nibble can hold.
    ASSERT_EQ(m_ctrl->WriteRegister(0x1E, 0x03), 1);
    ASSERT_EQ(m_ctrl->SetASICWatchTime(600), 1);
    EXPECT_EQ(reg(0x1E), 0xF3);
    ASSERT_EQ(m_ctrl->SetASICWatchTime(90), 1);
    EXPECT_EQ(reg(0x1E), 0x33);

    // Bit 3 of 0x09 means backward, so its sense is the reverse of m_bForward.
    ASSERT_EQ(m_ctrl->SetScanForward(0), 1);
    EXPECT_EQ(reg(0x09) & 0x08, 0x08);
    EXPECT_EQ(m_ctrl->m_bForward, 0u);
    ASSERT_EQ(m_ctrl->SetScanForward(1), 1);
    EXPECT_EQ(reg(0x09) & 0x08, 0);

    m_ctrl->SetScanAcceleration(8);
    EXPECT_EQ(m_ctrl->m_ScanAcceleration, 4);
    m_ctrl->SetScanAcceleration(3);
    EXPECT_EQ(m_ctrl->m_ScanAcceleration, 3);

    // The GPIO number picks both register and bit. Number 3 is bit 2, set in 0x6F and cleared in
    // 0x6D (0xFF to 0xFB); 10 is bit 1 of 0x6E, and 18 is bit 1 of 0x6B.
    ASSERT_EQ(m_ctrl->WriteRegister(0x6D, 0xFF), 1);
    ASSERT_EQ(m_ctrl->GPIO_ASIC(3, 1), 1);
    EXPECT_EQ(reg(0x6F) & 0x04, 0x04);
    EXPECT_EQ(reg(0x6D), 0xFB);
    ASSERT_EQ(m_ctrl->GPIO_ASIC(10, 1), 1);
    EXPECT_EQ(reg(0x6E) & 0x02, 0x02);
    ASSERT_EQ(m_ctrl->GPIO_ASIC(18, 1), 1);
    EXPECT_EQ(reg(0x6B) & 0x02, 0x02);
    ASSERT_EQ(m_ctrl->GPIO_ASIC(18, 0), 1);
    EXPECT_EQ(reg(0x6B) & 0x02, 0);
    // Numbers outside 1 to 18 are refused before anything is sent, which the empty log confirms.
    m_scanner->clearRequestLog();
    EXPECT_EQ(m_ctrl->GPIO_ASIC(0, 1), 0);
    EXPECT_EQ(m_ctrl->GPIO_ASIC(19, 1), 0);
    EXPECT_TRUE(m_scanner->requestLog().empty());

    double level = 0;
    int code = 0;
    // Both results fit level = 208 / (283 - code): 208 / 208 is 1.0 for code 75, and 208 / 104 is
    // 2.0 for code 179.
    ASSERT_EQ(m_ctrl->GetGainLevel(75, &level), 1);
    EXPECT_DOUBLE_EQ(level, 1.0);
    ASSERT_EQ(m_ctrl->GetGainCode(2.0, &code), 1);
    EXPECT_EQ(code, 179);
}

TEST_F(ChipObject, ConfigTablesTakeOnlyTheCcdPowerBitOf6C)
{
    openCtrl();
    ASSERT_EQ(m_ctrl->WriteRegister(0x6C, 0x81), 1);
    UInt8 pairs[] = {0x6C, 0x7E, 0x1C, 0x05};
    // The 2 counts register and value pairs, not the four bytes of the array.
    RegTable tables[] = {{2, pairs}};
    EXPECT_EQ(m_ctrl->WriteConfigTable(0), 0) << "no tables selected";
    m_ctrl->SetScanConfig(tables, 1);
    EXPECT_EQ(m_ctrl->WriteConfigTable(1), 0);
    EXPECT_EQ(m_ctrl->WriteConfigTable(-1), 0);
    m_scanner->clearRequestLog();
    ASSERT_EQ(m_ctrl->WriteConfigTable(0), 1);
    // Of the table's 0x7E just bit 1 is taken: 0x81 with 0x02 added is 0x83. The shadow must hold
    // this merged value, not the table's, or later updates would start from wrong bits.
    EXPECT_EQ(reg(0x6C), 0x83);
    EXPECT_EQ(reg(0x1C), 0x05);
    EXPECT_EQ(writes(0x83).size(), 1u);
    EXPECT_EQ(m_ctrl->m_RegShadow[0x6C].value, 0x83);
}

TEST_F(ChipObject, StopScanWithNothingOwedStopsTheMotorOnly)
{
    openCtrl();
    ASSERT_EQ(m_ctrl->WriteRegister(0x20, 0x12), 1);
    // The three bytes 0x25 to 0x27 are given a non-zero count so that the stop can be seen to
    // clear them.
    ASSERT_EQ(m_ctrl->WriteTriRegister(0x25, 0x000400), 1);
    ASSERT_EQ(m_ctrl->EnableScan(1), 1);
    m_scanner->clearRequestLog();
    ASSERT_EQ(m_ctrl->StopScan(), 1);
    EXPECT_TRUE(writes(0x8D).empty());
    EXPECT_EQ(reg(0x25) | reg(0x26) | reg(0x27), 0);
    EXPECT_EQ(reg(0x20), 0x12);
    EXPECT_EQ(reg(0x01) & 0x01, 0);
    // StopScan writes 0xFF to 0x20 and then puts 0x12 back. The final register value hides that
    // step, so the request log is searched for it.
    bool sawFF = false;
    for (const auto& r : writes(0x83))
        sawFF |= r.data.size() == 2 && r.data[0] == 0x20 && r.data[1] == 0xFF;
    EXPECT_TRUE(sawFF);
}

// ---- image block ----

TEST_F(ChipObject, ColourDepthModesAndRawLineLengths)
{
    openCtrl();
    struct Case { int depth; UInt8 channel; UInt8 mode; UInt8 bits; } cases[] = {
        {1, 0, 0x88, 1}, {8, 0, 0x04, 8}, {8, 1, 0x08, 8}, {8, 2, 0x0C, 8}, {9, 2, 0x08, 8},
        {11, 0, 0x48, 16}, {16, 0, 0x44, 16}, {16, 1, 0x48, 16}, {16, 2, 0x4C, 16},
        {24, 1, 0x00, 24}, {48, 0, 0x40, 48},
    };
    // Starting from 0xFF shows which bits are kept: 0x33 stays and the mode replaces bits 2, 3, 6
    // and 7. Depths 9 and 11 give the mode that 8 and 16 give for channel 1, although the cases
    // pass channels 2 and 0, and are stored as 8 and 16 bits.
    for (const Case& c : cases) {
        ASSERT_EQ(m_ctrl->WriteRegister(0x04, 0xFF), 1);
        ASSERT_EQ(m_ctrl->SetColorDepth(c.depth, c.channel), 1);
        EXPECT_EQ(reg(0x04), 0x33 | c.mode) << c.depth << "/" << int(c.channel);
        EXPECT_EQ(m_ctrl->m_BitDepth, c.bits);
    }
    // The last case left 0x33 | 0x40, which is the 0x73 expected here.
    ASSERT_EQ(m_ctrl->SetColorDepth(12, 0), 1);
    EXPECT_EQ(reg(0x04), 0x73) << "another depth writes the register unchanged";

    // One-bit lines round down to whole bytes: 101 / 8 gives 12. Up to 10 bits a pixel takes one
    // byte, and from 11 it takes two.
    EXPECT_EQ(m_ctrl->CalcImageRawDataLen(101, 1), 12u);
    EXPECT_EQ(m_ctrl->CalcImageRawDataLen(101, 10), 101u);
    EXPECT_EQ(m_ctrl->CalcImageRawDataLen(101, 11), 202u);
    EXPECT_EQ(m_ctrl->CalcImageRawDataLen(101, 24), 303u);
    EXPECT_EQ(m_ctrl->CalcImageRawDataLen(101, 48), 606u);
}

TEST_F(ChipObject, ScanWindowResolutionLengthAndSwitches)
{
    openCtrl();
    m_ctrl->m_DummyPixels = 3;
    ASSERT_EQ(m_ctrl->SetScanMargin(99, 100, 600), 1);
    EXPECT_EQ(reg(0x30) << 8 | reg(0x31), 102);  // 103 with bit 0 cleared
    // The end follows the same steps as the start: 600 + 3 dummy pixels is 603, and clearing bit 0
    // leaves 602.
    EXPECT_EQ(reg(0x32) << 8 | reg(0x33), 602);
    ASSERT_EQ(m_ctrl->SetWordPerLine(0x123456), 1);
    EXPECT_EQ(reg(0x35) << 16 | reg(0x36) << 8 | reg(0x37), 0x123456);
    // 70000 is 0x011170, so the length needs the third, highest byte in 0x25.
    ASSERT_EQ(m_ctrl->SetScanLength(70000), 1);
    EXPECT_EQ(reg(0x25) << 16 | reg(0x26) << 8 | reg(0x27), 70000);
    ASSERT_EQ(m_ctrl->SetScanResolution(3200), 1);
    EXPECT_EQ(reg(0x2C) << 8 | reg(0x2D), 3200);
    // GetThreshold returns the low byte of the resolution just set: 3200 is 0x0C80, which gives
    // 0x80.
    EXPECT_EQ(m_ctrl->GetThreshold(), 3200 & 0xFF);

    ASSERT_EQ(m_ctrl->EnableGamma(1) && m_ctrl->EnableShading(1) && m_ctrl->EnableAverage(1), 1);
    EXPECT_EQ(reg(0x05) & 0x08, 0x08);
    EXPECT_EQ(reg(0x01) & 0x20, 0x20);
    EXPECT_EQ(reg(0x03) & 0x40, 0x40);
    ASSERT_EQ(m_ctrl->EnableShading(0), 1);
    EXPECT_EQ(reg(0x01) & 0x20, 0);
    ASSERT_EQ(m_ctrl->ClrScanCount(), 1);
    EXPECT_EQ(reg(0x0D) & 0x01, 0x01);
    // The low three bits are replaced as a group, so switching the pattern off leaves 0x10 and
    // does not bring back 0x17.
    ASSERT_EQ(m_ctrl->WriteRegister(0x06, 0x17), 1);
    ASSERT_EQ(m_ctrl->EnablePattern(1), 1);
    EXPECT_EQ(reg(0x06), 0x12);
    ASSERT_EQ(m_ctrl->EnablePattern(0), 1);
    EXPECT_EQ(reg(0x06), 0x10);

    ASSERT_EQ(m_ctrl->WriteRegister(0x08, 0x00), 1);
    // A first argument of 0 sets bit 6 and 1 clears it. For channels 1 to 3 the third argument
    // goes to bit 5, 4 or 3 and the fourth to bit 2, 1 or 0. Here that is 0x40 + 0x20 + 0x04 =
    // 0x64; the calls below build on the bits left by the earlier ones.
    ASSERT_EQ(m_ctrl->SetGammaReg(0, 1, 1, 1), 1);
    EXPECT_EQ(reg(0x08), 0x64);
    ASSERT_EQ(m_ctrl->SetGammaReg(0, 2, 1, 0), 1);
    EXPECT_EQ(reg(0x08), 0x74);
    ASSERT_EQ(m_ctrl->SetGammaReg(1, 3, 0, 1), 1);
    EXPECT_EQ(reg(0x08), 0x35);
    ASSERT_EQ(m_ctrl->SetGammaReg(0, 7, 1, 1), 1);
    EXPECT_EQ(reg(0x08), 0x75) << "another channel changes bit 6 only";
}

// The distance is given for 3200 dpi and scales with the resolution. Exact halves go down (100 dpi
// is 1.5 and gives 1, 300 dpi is 4.5 and gives 4), yet 133 dpi at 1.995 must give 2 and 66 dpi at
// 0.99 must give 1, so plain truncation of the product would fail.
TEST(LineDifference, FollowsTheResolutionTableWithExactArithmetic)
{
    auto ctrl = std::make_unique<ScanCtrl>();
    ctrl->IImage::SetLineDifference(48);
    ctrl->m_BitDepth = 24;
    struct Case { int dpi; UInt32 d; } cases[] = {
        {6400, 96}, {3200, 48}, {1600, 24}, {800, 12}, {400, 6}, {200, 3}, {100, 1}, {66, 1},
        {133, 2}, {300, 4}, {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ctrl->GetLineDifference(c.dpi), c.d) << c.dpi;
    ctrl->m_BitDepth = 48;
    EXPECT_EQ(ctrl->GetLineDifference(6400), 96u);
    ctrl->m_BitDepth = 16;
    EXPECT_EQ(ctrl->GetLineDifference(3200), 0u) << "one channel: no line difference";
    ctrl->m_BitDepth = 24;
    ctrl->IImage::SetLineDifference(0);
    EXPECT_EQ(ctrl->GetLineDifference(3200), 0u);
}

TEST_F(ChipObject, DefaultShadingAndGammaTablesInTheDeviceMemories)
{
    openCtrl();
    ASSERT_EQ(m_ctrl->SetDefaultShadding(), 1);
    // Six words a pixel, a dark and a white value per colour. The default table has no gaps, so
    // pixel 42 starts at word 252, unlike the area layout with its padded blocks.
    const std::vector<uint16_t> shading = dramWords(0, 27000 * 6 + 6);
    for (int p : {0, 1, 41, 42, 26999})
        EXPECT_EQ(std::vector<uint16_t>(shading.begin() + 6 * p, shading.begin() + 6 * p + 6),
                  (std::vector<uint16_t>{0, 8192, 0, 8192, 0, 8192})) << p;
    EXPECT_EQ(m_ctrl->m_WhiteG[26999], 8192);
    // The default fills 27000 pixels, and the array entries beyond them stay zero.
    EXPECT_EQ(m_ctrl->m_WhiteG[27000], 0);

    ASSERT_EQ(m_ctrl->SetDefaultGamma(), 1);
    for (uint32_t table : {0u, 256u, 512u}) {
        const std::vector<uint16_t> gamma = sramWords(table, 256);
        EXPECT_EQ(gamma[0], 0);
        EXPECT_EQ(gamma[1], 256);
        EXPECT_EQ(gamma[255], 255 * 256) << table;
    }
    EXPECT_EQ(reg(0x5B), 0);
}

TEST_F(ChipObject, AreaShadingAveragesIntoBlocksOf42PixelsAndSetsAreaShading)
{
    openCtrl();
    // The planes are told apart by their values: red dark equals its own index, red white repeats
    // after 800 entries, and blue dark alternates between 0 and 1 to expose the rounding.
    for (int i = 0; i < IImage::kShadingPixels; ++i) {
        m_ctrl->m_DarkR[i] = UInt16(i);
        m_ctrl->m_WhiteR[i] = UInt16(8000 + (i % 800));
        m_ctrl->m_DarkG[i] = 10;
        m_ctrl->m_WhiteG[i] = 20;
        m_ctrl->m_DarkB[i] = UInt16(i & 1);
        m_ctrl->m_WhiteB[i] = 7;
    }
    // ratio 800: one entry per pixel; start 16 gives first index 4.
    ASSERT_EQ(m_ctrl->WriteAreaShadding(1, 800, 16, 100), 1);
    const std::vector<uint16_t> words = dramWords(0, 300 * 6 + 12);
    EXPECT_EQ(std::vector<uint16_t>(words.begin(), words.begin() + 6),
              (std::vector<uint16_t>{4, 8004, 10, 20, 0, 7}));
    EXPECT_EQ(words[6 * 41], 45);
    // 42 pixels of 6 words fill 252 words, and four zero words pad the block to 256.
    EXPECT_EQ(std::vector<uint16_t>(words.begin() + 252, words.begin() + 256),
              (std::vector<uint16_t>{0, 0, 0, 0}));
    EXPECT_EQ(words[256], 46) << "pixel 42 starts at word 256";
    EXPECT_EQ(words[257], 8046);
    EXPECT_EQ(reg(0x01) & 0x02, 0x02);

    // ratio 1: each pixel is the average of 800 entries.
    ASSERT_EQ(m_ctrl->WriteAreaShadding(1, 1, 0, 2), 1);
    const std::vector<uint16_t> averaged = dramWords(0, 18);
    // Averages are truncated: 319600 / 800 is 399.5 and is stored as 399.
    EXPECT_EQ(averaged[0], 399);   // (0 + ... + 799) / 800
    EXPECT_EQ(averaged[1], 8399);
    EXPECT_EQ(averaged[6], 1199);  // entries 800..1599
    EXPECT_EQ(averaged[4], 0);     // half the entries are 1: 400 / 800

    m_scanner->clearRequestLog();
    // The switch is tested before the sizes, so even an impossible pixel count succeeds when off.
    EXPECT_EQ(m_ctrl->WriteAreaShadding(0, 0, 0, 1000000), 1) << "switched off: nothing to do";
    EXPECT_EQ(m_ctrl->WriteAreaShadding(1, 800, 0, 7389), 0) << "past the 45056-word buffer";
    // Ratio 2 averages 800 / 2 = 400 entries a pixel, so 100 pixels would need 40000 entries.
    EXPECT_EQ(m_ctrl->WriteAreaShadding(1, 2, 0, 100), 0) << "past the calibration arrays";
    EXPECT_EQ(m_ctrl->WriteAreaShadding(1, 0, 0, 1), 0);
    EXPECT_TRUE(m_scanner->requestLog().empty());
    EXPECT_EQ(m_ctrl->WriteAreaShadding(1, 800, 0, 7388), 1) << "176 blocks: the whole buffer";
}

} // namespace

namespace {

// ScanObj is one object for the whole process, so these values hold as long as no test run earlier
// has left it changed.
TEST(ModuleChipObject, IsBuiltWithItsStartingValues)
{
    EXPECT_EQ(ScanObj.m_bForward, 1u);
    EXPECT_EQ(ScanObj.m_YGear, 1200);
    EXPECT_EQ(ScanObj.m_StgResolution, 1200);
    EXPECT_EQ(ScanObj.m_bUsePump, 1u);
    EXPECT_EQ(ScanObj.m_HomeSensor, 1);
    EXPECT_EQ(ScanObj.m_LampPeriod, 1);
    EXPECT_DOUBLE_EQ(ScanObj.m_StepTimeUs, 0.4);
    EXPECT_EQ(ScanObj.m_SlopeAddr[0], 0x4000);
    EXPECT_EQ(ScanObj.m_pRingStorage, nullptr);
    EXPECT_EQ(ScanObj.m_DarkB[IImage::kShadingPixels - 1], 0);
    // One register shadow shared by every block.
    EXPECT_EQ(static_cast<UsbScan*>(static_cast<IImage*>(&ScanObj)),
              static_cast<UsbScan*>(static_cast<IMotor*>(&ScanObj)));
}

} // namespace
