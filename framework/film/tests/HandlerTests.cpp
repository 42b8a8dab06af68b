// The capability handlers through their containers, as a client's negotiation reaches them:
// frames in centimetres, inches and pixels at 3200 and 6400 dpi, refused frames, colour modes,
// the light path with the film unit, the feeder, the transfer count and the dust removal.
#include "ControllerFixture.h"
#include "framework/engine/CScanner.h"
#include "framework/twain/CTwException.h"
#include "framework/twain/UTwHelper.h"
#include "platform/core/MacMemory.h"

#include <cstring>

namespace {

using namespace controllertest;

TW_FIX32 F(float value) { return UTwHelper::FloatToFix32(value); }
float V(const TW_FIX32& value) { return UTwHelper::Fix32ToFloat(value); }

// For these ids the manager's value is the address of a double, not the number itself, so it must
// be cast and read through. The ids do not run in frame order: 0x8017 is left, 0x8016 top, 0x8019
// right and 0x8018 bottom.
double Edge(UInt32 id) { return *reinterpret_cast<const double*>(CCapMgr::GetCapValue(id, kCapNoType)); }

// The helpers reach a capability in two ways. Set and the Get functions pass containers through
// SetItem and GetItem as a client would, while CCapMgr's SetCapValue and GetCapValue prepare or
// inspect the stored values directly. The tests mostly act on one side and check the other.
class HandlerTest : public ControllerTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first, as the two calls after it already use m_iop. A failed
        // assertion here keeps the test body from running.
        ControllerTest::SetUp();
        ASSERT_EQ(m_iop->Initialize(), noErr);
        ASSERT_EQ(m_iop->SetupCapabilities(), noErr);
    }

    static CCapability* Cap(UInt32 id) { return CCapMgr::GetCapMgr()->GetCapability(id, true); }

    // A client's one-value set; answers the TWAIN condition of a refusal, 0 when taken.
    static TW_UINT16 Set(UInt32 id, UInt16 itemType, const void* item, size_t size)
    {
        // The size is counted from the offset of Item because a TW_FRAME takes 16 bytes, more than
        // the four that TW_ONEVALUE declares. Smaller items still get the full four-byte slot.
        Handle container = NewHandleClear(Size(offsetof(TW_ONEVALUE, Item) + std::max<size_t>(size, 4)));
        std::memcpy(*container, &itemType, sizeof itemType);
        std::memcpy(*container + offsetof(TW_ONEVALUE, Item), item, size);
        TW_CAPABILITY cap{TW_UINT16(id), TWON_ONEVALUE, container};
        TW_UINT16 condition = 0;
        try {
            Cap(id)->SetItem(&cap);
        } catch (const CTwException& e) {
            // A refusal arrives as an exception. Catching it here lets the container be disposed
            // below and turns the refusal into a plain value the tests can compare.
            condition = e.GetCondition();
        }
        DisposeHandle(container);
        return condition;
    }
    // Four raw bytes are sent whatever the item type, so a 16-bit value is found in the first two
    // only on a little-endian machine. A TWTY_FIX32 must be passed as its bit pattern, not as a
    // number.
    static TW_UINT16 SetWord(UInt32 id, UInt16 itemType, UInt32 value) { return Set(id, itemType, &value, 4); }
    static TW_UINT16 SetFrame(const TW_FRAME& frame) { return Set(ICAP_FRAMES, TWTY_FRAME, &frame, sizeof frame); }

    static TW_FRAME GetFrame()
    {
        // GetItem supplies the container through hContainer, and it is disposed here once the
        // frame has been copied out. The frame is read at the one-value offset without looking at
        // ConType.
        TW_CAPABILITY cap{ICAP_FRAMES, TWON_DONTCARE16, nullptr};
        Cap(ICAP_FRAMES)->GetItem(&cap);
        TW_FRAME frame;
        std::memcpy(&frame, *cap.hContainer + offsetof(TW_ONEVALUE, Item), sizeof frame);
        DisposeHandle(cap.hContainer);
        return frame;
    }
    static UInt32 GetWord(UInt32 id)
    {
        TW_CAPABILITY cap{TW_UINT16(id), TWON_DONTCARE16, nullptr};
        Cap(id)->GetItem(&cap);
        const UInt16 type = *reinterpret_cast<UInt16*>(*cap.hContainer);
        UInt32 value = 0;
        // An enumeration gives its current value as an index into a list packed at the item's own
        // size: index 2 of a 16-bit type lies 4 bytes into ItemList. A one-value container holds
        // the value itself, in a slot read by a different function.
        if (cap.ConType == TWON_ENUMERATION) {
            UInt32 index = 0;
            std::memcpy(&index, *cap.hContainer + offsetof(TW_ENUMERATION, CurrentIndex), sizeof index);
            value = CCapability::ReadListItem(
                *cap.hContainer + offsetof(TW_ENUMERATION, ItemList) + index * CCapability::GetCapSize(type), type);
        } else {
            value = CCapability::ReadSlotItem(*cap.hContainer + offsetof(TW_ONEVALUE, Item), type);
        }
        DisposeHandle(cap.hContainer);
        return value;
    }

    static void Resolution(UInt32 dpi)
    {
        CCapMgr::SetCapValue(ICAP_XRESOLUTION, dpi, TWTY_UINT32);
        CCapMgr::SetCapValue(ICAP_YRESOLUTION, dpi, TWTY_UINT32);
    }
    static void Units(UInt16 units) { CCapMgr::SetCapValue(ICAP_UNITS, units, TWTY_UINT16); }
};

struct FrameCase {
    const char* name;
    UInt16 units;
    UInt32 dpi;
    TW_FRAME frame;
    double left, top, right, bottom;  // the pixel edges stored
};

TEST_F(HandlerTest, FramesAreStoredAsWholePixelEdgesInEveryUnit)
{
    // Edges are cut down to whole pixels, not rounded: 1 cm at 3200 dpi is 3200 / 2.54 = 1259.84
    // and is stored as 1259, and 8 cm is 10078.7, stored as 10078.
    const FrameCase cases[] = {
        {"centimetres at 3200 dpi", TWUN_CENTIMETERS, 3200, {F(1), F(2), F(5), F(8)}, 1259, 2519, 6299, 10078},
        {"inches at 6400 dpi, beyond 16 bits", TWUN_INCHES, 6400, {F(0), F(5), F(2), F(9)}, 0, 32000, 12800, 57600},
        // A TW_FIX32 holds at most 32767 whole: pixel frames end there.
        {"pixels at 6400 dpi", TWUN_PIXELS, 6400, {F(100), F(12000), F(20100), F(32000)}, 100, 12000, 20100, 32000},
        {"pixels at 3200 dpi", TWUN_PIXELS, 3200, {F(0), F(0), F(21000), F(30000)}, 0, 0, 21000, 30000},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Resolution(c.dpi);
        Units(c.units);
        ASSERT_EQ(SetFrame(c.frame), 0);
        EXPECT_EQ(Edge(0x8017), c.left);
        EXPECT_EQ(Edge(0x8016), c.top);
        EXPECT_EQ(Edge(0x8019), c.right);
        EXPECT_EQ(Edge(0x8018), c.bottom);
        const TW_FRAME back = GetFrame();
        // One pixel in the client's unit is the most that cutting down can lose. 1 cm at 3200 dpi
        // comes back from pixel 1259 as 0.99933, short by 0.00067 where a pixel is 0.00079. The
        // extra 0.0001 leaves room for the fixed-point and float rounding.
        const double pixel = c.units == TWUN_PIXELS ? 1.0 : c.units == TWUN_INCHES ? 1.0 / c.dpi : 2.54 / c.dpi;
        EXPECT_NEAR(V(back.Left), V(c.frame.Left), pixel + 0.0001);
        EXPECT_NEAR(V(back.Top), V(c.frame.Top), pixel + 0.0001);
        EXPECT_NEAR(V(back.Right), V(c.frame.Right), pixel + 0.0001);
        EXPECT_NEAR(V(back.Bottom), V(c.frame.Bottom), pixel + 0.0001);
    }
}

TEST_F(HandlerTest, ARefusedFrameLeavesTheAreaAsItWas)
{
    Resolution(3200);
    Units(TWUN_PIXELS);
    // This accepted frame is set only once, so a refusal that changed even one edge would also
    // show in the rounds after it.
    ASSERT_EQ(SetFrame({F(10), F(20), F(1010), F(2020)}), 0);
    const TW_FRAME refused[] = {
        {F(0), F(0), F(21001), F(100)},   // wider than 21,000 pixels in 24-bit colour
        {F(0), F(0), F(100), F(30001)},   // taller than 30,000
        {F(500), F(0), F(400), F(100)},   // inverted
        {F(0), F(50), F(100), F(50)},     // empty
        {F(-5), F(0), F(100), F(100)},    // left of the glass
    };
    for (const TW_FRAME& frame : refused) {
        EXPECT_EQ(SetFrame(frame), TWCC_BADVALUE);
        EXPECT_EQ(Edge(0x8017), 10);
        EXPECT_EQ(Edge(0x8016), 20);
        EXPECT_EQ(Edge(0x8019), 1010);
        EXPECT_EQ(Edge(0x8018), 2020);
    }
    // 16-bit colour allows 10,000 pixels, and a wider area is reported cut to that.
    CCapMgr::SetCapValue(0x8001, 5, kCapNoType);
    EXPECT_EQ(SetFrame({F(0), F(0), F(10001), F(100)}), TWCC_BADVALUE);
    // Stored directly, the right edge escapes the check that refuses such a frame. The left edge
    // is still 10, so the stored width is 24,990, and the frame read back must be 10,000 wide.
    const double wide = 25000;
    CCapMgr::SetCapValue(0x8019, CapValue(&wide), kCapNoType);
    EXPECT_EQ(V(GetFrame().Right) - V(GetFrame().Left), 10000.0f);
}

TEST_F(HandlerTest, AResolutionOrAPhysicalSizeResetsTheAreaToTheGlass)
{
    Units(TWUN_PIXELS);
    Resolution(1600);
    ASSERT_EQ(SetFrame({F(10), F(20), F(1010), F(2020)}), 0);
    // The resolution is already 1600: setting it again through the container is enough to reset
    // the area. The lambda copies the bits of the TW_FIX32 into the word that SetWord sends.
    ASSERT_EQ(SetWord(ICAP_XRESOLUTION, TWTY_FIX32, [] { UInt32 w; TW_FIX32 f = F(1600); std::memcpy(&w, &f, 4); return w; }()), 0);
    EXPECT_EQ(Edge(0x8019), 13602);
    EXPECT_EQ(Edge(0x8018), 18714);
    ASSERT_EQ(SetFrame({F(10), F(20), F(1010), F(2020)}), 0);
    Units(TWUN_INCHES);
    TW_CAPABILITY cap{ICAP_PHYSICALWIDTH, TWON_DONTCARE16, nullptr};
    Cap(ICAP_PHYSICALWIDTH)->GetItem(&cap);
    TW_FIX32 width;
    std::memcpy(&width, *cap.hContainer + offsetof(TW_ONEVALUE, Item), sizeof width);
    DisposeHandle(cap.hContainer);
    // The full width of 13602 pixels at 1600 dpi is 8.501 inches, although the frame set just
    // before was only 1000 pixels wide.
    EXPECT_NEAR(V(width), 13602.0 / 1600, 0.001);
    // The frame had put the left edge at 10. Reading 0 here shows the area was reset again, this
    // time with no new resolution set by the client.
    EXPECT_EQ(Edge(0x8017), 0);
}

TEST_F(HandlerTest, PixelTypeThenBitDepthMakeTheColourMode)
{
    ASSERT_EQ(SetWord(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), 0);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8001, kCapNoType), 3u);
    EXPECT_EQ(GetWord(ICAP_BITDEPTH), 8u);
    // Whether 16 bits are accepted depends on the device, so both outcomes are covered: mode 5
    // when it has the option, otherwise a refusal that leaves mode 3.
    const bool deep = CScanner::GetDeviceType(kDeviceTypeHighBitsOption) != 0;
    EXPECT_EQ(SetWord(ICAP_BITDEPTH, TWTY_UINT16, 16), deep ? 0 : TWCC_BADVALUE);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8001, kCapNoType), deep ? 5u : 3u);
    EXPECT_EQ(SetWord(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), 0);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8001, kCapNoType), 0u);
    EXPECT_EQ(GetWord(ICAP_PIXELTYPE), UInt32(TWPT_BW));
}

TEST_F(HandlerTest, TheColourSettingIsKeptPerColourClass)
{
    CCapMgr::SetCapValue(0x8001, 3, kCapNoType);
    CCapMgr::SetCapValue(0x8013, 1, kCapNoType);
    // 0x8013 is the setting in force, and 0x802F supplies the one for grey. Going to grey saves
    // the colour setting 1 in 0x8020 and brings in 2, going back to RGB restores 1, and black and
    // white gives 0.
    CCapMgr::SetCapValue(0x802F, 2, kCapNoType);
    ASSERT_EQ(SetWord(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), 0);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8020, kCapNoType), 1u);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8013, kCapNoType), 2u);
    EXPECT_EQ(SetWord(0x83ED, TWTY_UINT16, 1), 0) << "taken by the container";
    EXPECT_EQ(CCapMgr::GetCapValue(0x8013, kCapNoType), 2u) << "but 1 is a colour setting";
    ASSERT_EQ(SetWord(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), 0);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8013, kCapNoType), 1u);
    ASSERT_EQ(SetWord(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), 0);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8013, kCapNoType), 0u);
}

TEST_F(HandlerTest, TheLightPathNeedsTheFilmUnitAndDustRemovalFollowsIt)
{
    EXPECT_EQ(GetWord(0x8415), 0u) << "the film's dust removal with the flatbed";
    EXPECT_EQ(SetWord(0x8415, TWTY_UINT16, 2), TWCC_BADVALUE);
    CCapMgr::SetCapValue(0x8012, 1, kCapNoType);
    // Each path accepts only its own dust removal: 0x8415 was refused above with the flatbed, and
    // 0x8416, which reads 2 here, is refused once the light path is transmissive.
    EXPECT_EQ(GetWord(0x8416), 2u);
    ASSERT_EQ(SetWord(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE), 0) << "the virtual scanner has the unit";
    EXPECT_EQ(SetWord(0x8416, TWTY_UINT16, 1), TWCC_BADVALUE);
    ASSERT_EQ(SetWord(0x841A, TWTY_UINT16, 2), 0);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8067, kCapNoType), 2u);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_AUTOBRIGHT, kCapNoType), 1u);
}

TEST_F(HandlerTest, OnTheFilmPathAreaAndPhysicalSizeAreTheFilmUnitsForAnyClient)
{
    // The test's client is not the maker's application: it gets the film unit's frame too, with
    // the same physical size at any resolution.
    ASSERT_EQ(SetWord(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE), 0);
    const auto* unit = reinterpret_cast<const UInt32*>(CCapMgr::GetCapValue(0x8080, kCapNoType));
    ASSERT_NE(unit, nullptr);
    // The entries are left, top, right and bottom at 3200 to the inch, whatever the scan
    // resolution. Dividing by 3200 gives the inches that both rounds below must reproduce.
    const double inchesWide = (unit[2] - unit[0]) / 3200.0, inchesLong = (unit[3] - unit[1]) / 3200.0;
    ASSERT_GT(inchesWide, 1.0);
    ASSERT_LT(inchesWide, 4.0) << "narrower than the glass";
    for (const UInt32 dpi : {300u, 1600u}) {
        SCOPED_TRACE(dpi);
        Units(TWUN_PIXELS);
        ASSERT_EQ(SetWord(ICAP_XRESOLUTION, TWTY_FIX32, [&] { UInt32 w; TW_FIX32 f = F(float(dpi)); std::memcpy(&w, &f, 4); return w; }()), 0);
        ASSERT_EQ(SetWord(ICAP_YRESOLUTION, TWTY_FIX32, [&] { UInt32 w; TW_FIX32 f = F(float(dpi)); std::memcpy(&w, &f, 4); return w; }()), 0);
        EXPECT_NEAR(Edge(0x8019) - Edge(0x8017), inchesWide * dpi, 1.0);
        EXPECT_NEAR(Edge(0x8018) - Edge(0x8016), inchesLong * dpi, 1.0);
        Units(TWUN_INCHES);
        for (const UInt16 id : {UInt16(ICAP_PHYSICALWIDTH), UInt16(ICAP_PHYSICALHEIGHT)}) {
            TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
            Cap(id)->GetItem(&cap);
            TW_FIX32 size;
            std::memcpy(&size, *cap.hContainer + offsetof(TW_ONEVALUE, Item), sizeof size);
            DisposeHandle(cap.hContainer);
            // The tolerance is finer than a pixel at 300 dpi (0.0033 inch), so a size that is a
            // whole pixel out fails.
            EXPECT_NEAR(V(size), id == ICAP_PHYSICALWIDTH ? inchesWide : inchesLong, 0.002) << id;
        }
    }
}

TEST_F(HandlerTest, WithoutTheWindowAFilmTheClientNamedIsScannedOnce)
{
    // A film type the client set itself (modes 0 to 3) is one scan of its area; a film scan the
    // client left alone becomes the multi-frame mode.
    const struct {
        const char* what;
        bool clientSets;
        UInt32 mode;
        UInt32 modeAfter, multiAfter;
    } cases[] = {
        {"negative named", true, 0, 0, 0},
        {"positive named", true, 1, 1, 0},
        {"left alone", false, 1, 5, 1},
        {"multi-frame named", true, 5, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SetWord(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE), 0);
        // All cases share one fixture, so mode, multi-frame value and client flag are put back
        // before each. The flag is cleared after the mode is written and before the client's own
        // set, which is what tells "positive named" from "left alone": both enter with mode 1.
        CCapMgr::SetCapValue(0x841A, 1, TWTY_UINT16);
        CCapMgr::SetCapValue(0x8414, 0, kCapNoType);
        CCapMgr::SetAppSettingFlag(0x841A, 0);
        if (c.clientSets)
            ASSERT_EQ(SetWord(0x841A, TWTY_UINT16, c.mode), 0);
        ASSERT_EQ(m_iop->SetUIOffCapabilities(), noErr);
        EXPECT_EQ(CCapMgr::GetCapValue(0x841A, TWTY_UINT16), c.modeAfter);
        EXPECT_EQ(CCapMgr::GetCapValue(0x8414, kCapNoType), c.multiAfter);
    }
}

class NoFilmUnitTest : public HandlerTest {
protected:
    void SetUp() override
    {
        // This has to come before the base SetUp, which builds the scanner setup that the flag
        // describes.
        m_filmAdapter = false;
        HandlerTest::SetUp();
    }
};

TEST_F(NoFilmUnitTest, ARefusedLightPathStaysReflective)
{
    EXPECT_EQ(SetWord(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE), TWCC_BADVALUE);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16), UInt32(TWLP_REFLECTIVE));
}

TEST_F(HandlerTest, FeederTransferCountAndCalibration)
{
    EXPECT_EQ(SetWord(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWCC_BADVALUE);
    EXPECT_EQ(SetWord(CAP_FEEDERENABLED, TWTY_BOOL, 0), 0);
    EXPECT_EQ(SetWord(CAP_XFERCOUNT, TWTY_INT16, 1), 0);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8015, kCapNoType), 1u);
    // 0xFFFF is -1 as a TWTY_INT16, TWAIN's way of asking for as many images as there are. It is
    // stored as 0, while a count of 1 is stored as it is.
    EXPECT_EQ(SetWord(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF), 0);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8015, kCapNoType), 0u);
    EXPECT_EQ(SetWord(0x8422, TWTY_BOOL, 1), 0);
    EXPECT_EQ(CCapMgr::GetCapValue(0x801B, kCapNoType), 0u);
    EXPECT_EQ(GetWord(0x8421), 1u) << "the virtual scanner is on a high-speed port";
}

} // namespace
