// The capability store built from the capability table: every row served by id, the supported
// list, ids without a row, the value operations and their conversions, and the store's life.
#include "CapTestSupport.h"

#include "framework/twain/CCapEnum.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CCapRange.h"
#include "framework/twain/CapabilityTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace captest;

namespace {

// Builds a fresh store from the full capability table for each test, so a value set in one test
// cannot reach the next. The tests reach it in two ways: through the held pointer, and through the
// static CCapMgr operations, which work on whichever store is current.
class CapStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Constructing the store also makes it the current one, so the static value calls in the
        // tests need no reference to it.
        m_store = std::make_unique<CCapMgr>();
        m_store->MakeCapability(sCapDesc, sNumOfCapDesc);
    }
    // Passing true makes an id without a row throw the bad-capability codes, so callers can use
    // the result without a null check.
    CCapability* Cap(UInt32 id) { return m_store->GetCapability(id, true); }

    std::unique_ptr<CCapMgr> m_store;
};

const TW_UINT16 kUnlisted[] = {CAP_AUTOFEED, CAP_CLEARPAGE, CAP_DUPLEXENABLED, CAP_FEEDPAGE,
                               CAP_REWINDPAGE};

TEST_F(CapStoreTest, ServesEveryRowOfTheTableByIdInTableOrder)
{
    // The literal row numbers below (44, 92, 113, 118) hold for a 119-row table, so a different
    // count stops the test here.
    ASSERT_EQ(sNumOfCapDesc, 119u);
    ASSERT_EQ(m_store->GetCount(), 119u);
    EXPECT_EQ(CCapMgr::GetCapMgr(), m_store.get());
    for (UInt32 row = 0; row < sNumOfCapDesc; ++row) {
        const SMakeCapParam& d = sCapDesc[row];
        // Store positions start at 1 while table rows start at 0: row 0 is held at position 1 and
        // row 118 at position 119.
        CCapability* held = (*m_store)[ArrayIndexT(row + 1)];
        EXPECT_EQ(held->GetCapID(), d.id) << row;
        EXPECT_EQ(held->GetContainerType(), d.conType) << row;
        EXPECT_EQ(held->GetItemType(), d.itemType) << row;
        EXPECT_EQ(held->GetFixed(), d.fixed) << row;
        CCapability* found = m_store->GetCapability(d.id, true);
        // The second row of 0x8026 is never found by id.
        if (row == 113) {
            // Position 93 is row 92, the earlier row with the same id, so lookup by id gives the
            // first match.
            EXPECT_EQ(found, (*m_store)[93]);
            continue;
        }
        EXPECT_EQ(found, held) << std::hex << d.id;
        // The container goes in null and its type as "don't care": the get picks the type,
        // allocates the handle and leaves the caller to dispose of it.
        TW_CAPABILITY cap{TW_UINT16(d.id), TWON_DONTCARE16, nullptr};
        // The interface mode is the device's answer; without a source controller there is none.
        if (d.id == 0x8421) {
            EXPECT_THROW(held->GetItem(&cap), CTwException);
            continue;
        }
        // A failed get would leave no handle for the reads below, so this assertion ends the test
        // instead of carrying on.
        ASSERT_NO_THROW(held->GetItem(&cap)) << std::hex << d.id;
        EXPECT_EQ(cap.ConType, d.conType) << std::hex << d.id;
        ASSERT_NE(cap.hContainer, nullptr);
        EXPECT_EQ(U16At(cap.hContainer, 0), d.itemType);
        DisposeHandle(cap.hContainer);
    }
    // Pins a few ids to fixed rows, so that a reordered table is noticed even though the loop
    // above would still agree with itself.
    const SMakeCapParam& resolution = sCapDesc[44];
    EXPECT_EQ(resolution.id, ICAP_XRESOLUTION);
    EXPECT_EQ(sCapDesc[92].id, 0x8026u);
    EXPECT_EQ(sCapDesc[118].id, 0x8088u);
}

// A client asks each listed capability: the list names only what the store answers, in the
// maker's order, and the feeder's five (which have no row) are not among them.
TEST_F(CapStoreTest, SupportedCapsListsOnlyTheCapabilitiesTheStoreAnswers)
{
    TW_CAPABILITY cap{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    Cap(CAP_SUPPORTEDCAPS)->GetItem(&cap);
    OwnedHandle answer(cap.hContainer);
    ASSERT_EQ(cap.ConType, TWON_ARRAY);
    EXPECT_EQ(U16At(answer.get(), 0), TWTY_UINT16);
    const UInt32 count = U32At(answer.get(), 4);
    // The expected size is a 12-byte array structure that already has room for one item, plus 2
    // bytes for each further item. For 62 ids that is 2 * 61 + 12 = 134 bytes, two more than the
    // 8-byte header and the ids need.
    ASSERT_EQ(GetHandleSize(answer.get()), Size(2 * (count - 1) + 12));
    std::vector<TW_UINT16> listed;
    for (UInt32 i = 0; i < count; ++i)
        listed.push_back(U16At(answer.get(), Size(8 + 2 * i)));
    ASSERT_GE(listed.size(), 62u);
    EXPECT_EQ(std::vector<TW_UINT16>(listed.begin(), listed.begin() + 3),
              (std::vector<TW_UINT16>{CAP_DEVICEONLINE, CAP_DUPLEX, CAP_FEEDERALIGNMENT}));
    EXPECT_EQ(std::vector<TW_UINT16>(listed.end() - 3, listed.end()),
              (std::vector<TW_UINT16>{0x8421, 0x8420, 0x8422}));
    // A set drops repeats, so equal sizes mean no id is listed twice. The table itself does repeat
    // an id (0x8026), so unique entries cannot be taken for granted.
    EXPECT_EQ(std::set<TW_UINT16>(listed.begin(), listed.end()).size(), listed.size());
    // With false, a missing id gives null instead of an exception, which lets the loop report each
    // unanswered id and go on.
    for (TW_UINT16 id : listed)
        EXPECT_NE(m_store->GetCapability(id, false), nullptr) << std::hex << id;
    // A client finds the film unit through the light path.
    EXPECT_NE(std::find(listed.begin(), listed.end(), TW_UINT16(ICAP_LIGHTPATH)), listed.end());

    for (TW_UINT16 id : kUnlisted) {
        EXPECT_EQ(std::count(listed.begin(), listed.end(), id), 0) << std::hex << id;
        EXPECT_EQ(m_store->GetCapability(id, false), nullptr);
        EXPECT_EQ(Codes([&] { m_store->GetCapability(id, true); }), kBadCap);
        // The static operations refuse an id without a row with the same codes as the lookup,
        // whether they read, write or ask for the default.
        EXPECT_EQ(Codes([&] { CCapMgr::GetCapValue(id, kCapNoType); }), kBadCap);
        EXPECT_EQ(Codes([&] { CCapMgr::SetCapValue(id, 1, kCapNoType); }), kBadCap);
        EXPECT_EQ(Codes([&] { CCapMgr::GetCapDefaultValue(id, kCapNoType); }), kBadCap);
    }
}

TEST_F(CapStoreTest, TableValuesAsTheContainersAnswerThem)
{
    // Supported sizes start at the first TWSS_NONE.
    auto* sizes = static_cast<CCapEnum*>(Cap(ICAP_SUPPORTEDSIZES));
    EXPECT_EQ(sizes->GetCount(), 18u);
    EXPECT_EQ(sizes->GetCurrentIndex(), 14u);
    EXPECT_EQ(sizes->GetDefaultIndex(), 14u);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_PIXELTYPE, kCapNoType), TWPT_RGB);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XFERMECH, kCapNoType), TWSX_MEMORY);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_BITDEPTH, kCapNoType), 8u);
    // As a signed number this is -1, the TWAIN transfer count for as many images as are available.
    EXPECT_EQ(CCapMgr::GetCapValue(CAP_XFERCOUNT, kCapNoType), 0xFFFFFFFFu);
    // With kCapNoType the stored bits come back unconverted, so FIX32 items are compared with the
    // packed form that Fix builds, not with a number.
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_GAMMA, kCapNoType), Fix(1.8f));
    EXPECT_EQ(CCapMgr::GetCapValue(0x8012, kCapNoType), 3u);
    EXPECT_EQ(CCapMgr::GetCapValue(0x801C, kCapNoType), 100u);
    // The downcast is unchecked and relies on the table describing this capability as a range; a
    // row changed to another container type would make the calls below undefined.
    auto* scaling = static_cast<CCapRange*>(Cap(ICAP_XSCALING));
    EXPECT_EQ(scaling->GetMinValue(), Fix(0.25f));
    EXPECT_EQ(scaling->GetMaxValue(), Fix(4));

    // Long items answer pointers to their bytes.
    const auto* frame = reinterpret_cast<const UInt32*>(CCapMgr::GetCapValue(0x8080, kCapNoType));
    EXPECT_EQ(frame[0], 9216u);
    EXPECT_EQ(frame[1], 3264u);
    EXPECT_EQ(frame[2], 17776u);
    EXPECT_EQ(frame[3], 33504u);

    // The expected item type and byte length of an item too long for a 32-bit value slot.
    struct LongRow {
        UInt32 id;
        UInt16 type;
        Size size;
    };
    const LongRow rows[] = {{ICAP_FRAMES, TWTY_FRAME, 16}, {0x8423, TWTY_STR255, 256},
                            {0x8016, 0xFF02, 8},           {0x8019, 0xFF02, 8},
                            {0x8026, 0xFF01, 70},          {0x8028, 0xFF01, 70},
                            {0x802D, 0xFF04, 640},         {0x8082, 0xFF04, 640},
                            {0x8080, 0xFF03, 16}};
    for (const LongRow& r : rows) {
        // Runs get, get-current and get-default in turn. All three are compared with the current
        // value, which works because nothing has been set yet and these rows start with current
        // equal to default.
        for (int which = 0; which < 3; ++which) {
            TW_CAPABILITY cap{TW_UINT16(r.id), TWON_DONTCARE16, nullptr};
            CCapability* c = Cap(r.id);
            which == 0 ? c->GetItem(&cap) : which == 1 ? c->GetCurrentItem(&cap) : c->GetDefaultItem(&cap);
            OwnedHandle answer(cap.hContainer);
            EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
            // The item follows a 2-byte type and 2 bytes of padding, so a 256-byte string needs a
            // 260-byte handle and a 16-byte frame needs 20.
            ASSERT_EQ(GetHandleSize(answer.get()), r.size + 4) << std::hex << r.id;
            EXPECT_EQ(U16At(answer.get(), 0), r.type);
            EXPECT_EQ(std::memcmp(*answer.get() + 4,
                                  reinterpret_cast<void*>(CCapMgr::GetCapValue(r.id, kCapNoType)),
                                  size_t(r.size)),
                      0);
        }
    }
}

TEST_F(CapStoreTest, ValueOperationsConvertBetweenFix32AndWholeNumbers)
{
    // The second argument names the type the caller wants: 75 is stored as FIX32, comes back as
    // plain 75 for a whole-number type, and as the packed bits for FIX32 or no type.
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT16), 75u);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, kCapNoType), Fix(75));
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_FIX32), Fix(75));

    CCapMgr::SetCapValue(ICAP_XRESOLUTION, 300, TWTY_UINT16);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, kCapNoType), Fix(300));
    // Setting the current value to 300 leaves the default at 75.
    EXPECT_EQ(CCapMgr::GetCapDefaultValue(ICAP_XRESOLUTION, TWTY_UINT32), 75u);

    CCapMgr::SetCapValue(ICAP_BRIGHTNESS, Fix(-12.5f), TWTY_FIX32);
    // Conversion drops the fraction towards zero: -12.5 gives -12, where rounding down would give
    // -13. The stored value keeps its fraction, as the next check shows.
    EXPECT_EQ(SInt32(CCapMgr::GetCapValue(ICAP_BRIGHTNESS, TWTY_INT32)), -12);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_BRIGHTNESS, kCapNoType), Fix(-12.5f));

    // Integer capabilities seen in FIX32.
    EXPECT_EQ(CCapMgr::GetCapValue(0x8021, TWTY_FIX32), Fix(400));
    EXPECT_EQ(CCapMgr::GetCapDefaultValue(0x8021, TWTY_FIX32), Fix(400));
    CCapMgr::SetCapValue(0x8021, Fix(1200.75f), TWTY_FIX32);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8021, kCapNoType), 1200u);
    // This capability holds an unsigned number, so a negative FIX32 is stored as 0 instead of
    // wrapping to 4294967291.
    CCapMgr::SetCapValue(0x8021, Fix(-5), TWTY_FIX32);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8021, kCapNoType), 0u);

    // Enumerations of FIX32 items convert the same way; a value off the list is refused.
    CCapMgr::SetCapValue(ICAP_XNATIVERESOLUTION, 800, TWTY_UINT32);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XNATIVERESOLUTION, TWTY_UINT32), 800u);
    EXPECT_EQ(Codes([] { CCapMgr::SetCapValue(ICAP_XNATIVERESOLUTION, 801, TWTY_UINT32); }),
              kBadValue);
    // The refused 801 must leave the earlier 800 in place.
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XNATIVERESOLUTION, TWTY_UINT32), 800u);
    EXPECT_EQ(Codes([] { CCapMgr::SetCapValue(ICAP_PIXELTYPE, 7, kCapNoType); }), kBadValue);
}

TEST(CapStoreDefaultsTest, NegativeFix32DefaultInWholeNumbersIsZero)
{
    // Current and default are both -3.5, so one row shows both outcomes: the unsigned read of the
    // default gives 0, and the signed read of the current value drops the fraction and gives -3.
    SCapRangeValues values{Fix(10), Fix(-10), Fix(1), Fix(-3.5f), Fix(-3.5f)};
    const SMakeCapParam row{0x9100, TWON_RANGE, TWTY_FIX32, &values, 0, nullptr};
    CCapMgr store;
    store.MakeCapability(&row, 1);
    EXPECT_EQ(CCapMgr::GetCapDefaultValue(0x9100, TWTY_UINT32), 0u);
    EXPECT_EQ(SInt32(CCapMgr::GetCapValue(0x9100, TWTY_INT32)), -3);
}

TEST_F(CapStoreTest, FrameworkWritesBypassTheFixedFlagThatClientSetsMeet)
{
    // The static call writes 800 to a capability whose client set is refused further down; the two
    // paths differ in whether they check the fixed flag.
    CCapMgr::SetCapValue(0x8021, 800, kCapNoType);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8021, kCapNoType), 800u);

    TW_CAPABILITY set{0x8021, TWON_ONEVALUE, OneValue(TWTY_UINT32, 1600)};
    // The test keeps ownership of the container it passes in, so the handle is released here even
    // though the set is refused.
    OwnedHandle in(set.hContainer);
    EXPECT_EQ(Codes([&] { Cap(0x8021)->SetItem(&set); }), kBadOperation);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8021, kCapNoType), 800u);

    const double top = 123.5;
    // A long item travels as a pointer to its bytes, cast to CapValue. The read below asks for
    // TWTY_UINT16 and still gets a pointer to the full 8-byte double, so the requested type does
    // not convert such items.
    CCapMgr::SetCapValue(0x8016, reinterpret_cast<CapValue>(&top), kCapNoType);
    double read = 0;
    std::memcpy(&read, reinterpret_cast<void*>(CCapMgr::GetCapValue(0x8016, TWTY_UINT16)), 8);
    EXPECT_EQ(read, 123.5);

    EXPECT_EQ(CCapMgr::GetAppSettingFlag(ICAP_UNITS), 0);
    CCapMgr::SetAppSettingFlag(ICAP_UNITS, 1);
    EXPECT_EQ(CCapMgr::GetAppSettingFlag(ICAP_UNITS), 1);
    EXPECT_EQ(Codes([] { CCapMgr::SetAppSettingFlag(CAP_AUTOFEED, 1); }), kBadCap);
}

// Needs no store alive at the start, because the current store is shared by the whole process; one
// left over from another test would fail the first check.
TEST(CapStoreLifeTest, StoresStartFromTheTableAndValueOperationsNeedOne)
{
    EXPECT_EQ(CCapMgr::GetCapMgr(), nullptr);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT16), 0u);
    EXPECT_EQ(CCapMgr::GetCapDefaultValue(ICAP_XRESOLUTION, TWTY_UINT16), 0u);
    EXPECT_EQ(CCapMgr::GetAppSettingFlag(ICAP_XRESOLUTION), 0);
    // Without a current store a write is silently ignored, even for an id that has no row and
    // would be refused if a store existed.
    EXPECT_NO_THROW(CCapMgr::SetCapValue(CAP_AUTOFEED, 1, kCapNoType));
    {
        CCapMgr first;
        first.MakeCapability(sCapDesc, sNumOfCapDesc);
        CCapMgr::SetCapValue(ICAP_XRESOLUTION, 600, TWTY_UINT16);
        const double left = 9.0;
        CCapMgr::SetCapValue(0x8017, reinterpret_cast<CapValue>(&left), kCapNoType);
    }
    // Destroying the current store clears the shared pointer, so static calls do not reach a dead
    // object.
    EXPECT_EQ(CCapMgr::GetCapMgr(), nullptr);
    CCapMgr second;
    second.MakeCapability(sCapDesc, sNumOfCapDesc);
    // The 600 written to the first store is gone and the table's 75 is back: writes change the
    // store and not the table it is built from.
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT16), 75u);
    double left = -1;
    std::memcpy(&left, reinterpret_cast<void*>(CCapMgr::GetCapValue(0x8017, kCapNoType)), 8);
    EXPECT_EQ(left, 0.0);
    {
        // A store made while another is current takes over; destroying it leaves none.
        CCapMgr third;
        EXPECT_EQ(CCapMgr::GetCapMgr(), &third);
    }
    // The second store is still alive here but does not become current again, so stores must not
    // be nested if the outer one is needed afterwards.
    EXPECT_EQ(CCapMgr::GetCapMgr(), nullptr);
}

TEST(CapStoreLifeTest, RowsThatCannotBeBuiltAnswerLowMemoryAndKeepTheRowsBefore)
{
    CCapMgr store;
    {
        // The limit is lifted when this block ends, which lets the same store be filled normally
        // below.
        const StNoMemory noMemory;
        EXPECT_EQ(Codes([&] { store.MakeCapability(sCapDesc, sNumOfCapDesc); }), kLowMemory);
    }
    EXPECT_EQ(store.GetCount(), 0u);
    store.MakeCapability(sCapDesc, 3);
    EXPECT_EQ(store.GetCount(), 3u);
    SCapRangeValues none{};
    // 0x77 matches no container type the store builds. Such a row is skipped without an exception
    // and the three rows already held stay.
    const SMakeCapParam odd{0x9200, 0x77, TWTY_UINT16, &none, 0, nullptr};
    store.MakeCapability(&odd, 1);
    EXPECT_EQ(store.GetCount(), 3u);
}

// Shared with RowHandler, which is a plain function and has no other way to report to the test;
// clear it before each use.
std::vector<int> sRowPhases;
bool RowHandler(EMsg phase, TW_CAPABILITY* cap, CCapability* capability)
{
    sRowPhases.push_back(phase);
    // Refresh the reported value before a get, as the table's handlers do.
    if (phase == kMsgBeforeGet && cap->Cap == capability->GetCapID())
        capability->SetCurrentValue(42);
    // Returning false lets the normal get go ahead, which is why the container is still built and
    // carries the 42 set just above.
    return false;
}

TEST(CapStoreRowsTest, ARowsHandlerRunsAroundClientOperationsButNotValueOperations)
{
    UInt32 value = 7;
    const SMakeCapParam row{0x9300, TWON_ONEVALUE, TWTY_UINT32, &value, 0, RowHandler};
    CCapMgr store;
    store.MakeCapability(&row, 1);
    sRowPhases.clear();
    // The static write and read must leave the phase list empty, so values set this way do not
    // pass through the row's handler.
    CCapMgr::SetCapValue(0x9300, 9, kCapNoType);
    EXPECT_EQ(CCapMgr::GetCapValue(0x9300, kCapNoType), 9u);
    EXPECT_TRUE(sRowPhases.empty());

    TW_CAPABILITY cap{0x9300, TWON_DONTCARE16, nullptr};
    store.GetCapability(0x9300, true)->GetItem(&cap);
    OwnedHandle answer(cap.hContainer);
    // The handler replaced the 9 before the container was filled, so the client sees 42. The item
    // sits at offset 4, after the type and its padding.
    EXPECT_EQ(U32At(answer.get(), 4), 42u);
    EXPECT_EQ(sRowPhases, (std::vector<int>{kMsgBeforeGet, kMsgAfterGet}));
    // The table's storage is only read while the store is built.
    EXPECT_EQ(value, 7u);
}

}  // namespace
