// Capability containers: the byte images of get, current, default and set for every container
// kind, the fixed and application-setting flags, handler phases, and hostile client containers.
#include "CapTestSupport.h"

#include "framework/twain/CCapArray.h"
#include "framework/twain/CCapEnum.h"
#include "framework/twain/CCapOneValue.h"
#include "framework/twain/CCapRange.h"
#include "framework/twain/CapExtendedOneValue.h"

#include <gtest/gtest.h>

#include <memory>

using namespace captest;

namespace {

template <class T> struct CapDeleter {
    void operator()(T* p) const { delete p; }
};
template <class T> using CapPtr = std::unique_ptr<T, CapDeleter<T>>;

// One client operation: the TW_CAPABILITY record and the container handle it ends up with.
struct Op {
    TW_CAPABILITY cap{};
    OwnedHandle in;   // the client's container for a set
    OwnedHandle out;  // what the source answered

    // The defaults describe a get: no container and no particular kind asked for. A set passes
    // both, and the container is then held by `in` as well as named in the record.
    explicit Op(TW_UINT16 id, TW_UINT16 conType = TWON_DONTCARE16, Handle container = nullptr)
        : in(container)
    {
        cap.Cap = id;
        cap.ConType = conType;
        cap.hContainer = container;
    }
    // After a set the record may still name the client's own container. Taking that one too would
    // leave `in` and `out` holding the same handle, so it is skipped.
    void TakeAnswer()
    {
        if (cap.hContainer && cap.hContainer != in.get())
            out.reset(cap.hContainer);
    }
};

// Runs one operation on the record and returns the codes it ended with. The answer is collected
// whatever the codes are, so a container left by a failed call still gets an owner.
template <class Fn> CodePair Answer(Op& op, Fn fn)
{
    const CodePair codes = Codes([&] { fn(&op.cap); });
    op.TakeAnswer();
    return codes;
}

// An unsigned 16-bit capability under the made-up id 0x1234. The value given is the one it starts
// with and the one a reset returns to.
CapPtr<CCapOneValue> UInt16One(TW_UINT32 value, UInt8 fixed = 0, CapHandlerProc h = nullptr)
{
    return CapPtr<CCapOneValue>(new CCapOneValue(0x1234, TWTY_UINT16, fixed, h, value));
}

} // namespace

// The value changes from 75 to 300 first, so current and default differ. All three queries must
// still answer 300; the default of 75 shows only through GetDefaultValue.
TEST(CapOneValueTest, GetCurrentAndDefaultAnswerTheCurrentValueInBothHalves)
{
    auto cap = UInt16One(75);
    cap->SetCurrentValue(300);
    for (int which = 0; which < 3; ++which) {
        Op op(0x1234);
        const CodePair codes = Answer(op, [&](TW_CAPABILITY* c) {
            which == 0 ? cap->GetItem(c) : which == 1 ? cap->GetCurrentItem(c) : cap->GetDefaultItem(c);
        });
        ASSERT_EQ(codes, kOk);
        EXPECT_EQ(op.cap.ConType, TWON_ONEVALUE);
        ASSERT_EQ(GetHandleSize(op.out.get()), 8);
        // Two bytes of type, two of padding, then a four-byte slot. 300 is 0x012C, low byte first,
        // written twice so that a client reading either half of the slot finds it.
        EXPECT_EQ(Bytes(op.out.get()),
                  (std::vector<UInt8>{TWTY_UINT16, 0, 0, 0, 0x2C, 0x01, 0x2C, 0x01}));
    }
    EXPECT_EQ(cap->GetDefaultValue(), 75u);
}

// An item shorter than the slot is repeated until the slot is full: the byte 0x5A appears four
// times. A TW_FIX32 already takes four bytes and is stored once.
TEST(CapOneValueTest, ShortItemsFillTheirSlot)
{
    CapPtr<CCapOneValue> byte(new CCapOneValue(1, TWTY_UINT8, 0, nullptr, 0x5A));
    CapPtr<CCapOneValue> word(new CCapOneValue(2, TWTY_FIX32, 0, nullptr, Fix(1.8f)));
    Op a(1), b(2);
    Answer(a, [&](TW_CAPABILITY* c) { byte->GetItem(c); });
    Answer(b, [&](TW_CAPABILITY* c) { word->GetItem(c); });
    EXPECT_EQ(U32At(a.out.get(), 4), 0x5A5A5A5Au);
    EXPECT_EQ(U32At(b.out.get(), 4), Fix(1.8f));
}

TEST(CapOneValueTest, SetReadsEitherHalfAndMarksTheApplicationSetting)
{
    struct Case {
        TW_UINT32 slot;
        TW_UINT32 expected;
    };
    // 75 is 0x4B, placed in the low half, the high half and both. The 0xFFFF rows show that the 16
    // bits are widened with their sign even though the type is unsigned.
    const Case cases[] = {{0x0000004B, 75}, {0x004B0000, 75}, {0x004B004B, 75},
                          {0x0000FFFF, 0xFFFFFFFF}, {0xFFFF0000, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        // A new capability for each row, since the flag has to start at 0 and the value at
        // something other than the expected one.
        auto cap = UInt16One(1);
        EXPECT_EQ(cap->GetApplicationSettingFlag(), 0);
        Op op(0x1234, TWON_ONEVALUE, OneValue(TWTY_UINT16, c.slot));
        ASSERT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), kOk);
        EXPECT_EQ(cap->GetCurrentValue(), c.expected) << std::hex << c.slot;
        EXPECT_EQ(cap->GetApplicationSettingFlag(), 1);
    }
}

TEST(CapOneValueTest, SetTakesTheClientsTypeAndNormalisesTheValue)
{
    auto cap = UInt16One(1);
    // The client sends an 8-bit type to a capability built as 16-bit. The set succeeds and the
    // capability keeps the client's type from then on.
    Op op(0x1234, TWON_ONEVALUE, OneValue(TWTY_INT8, 0x000000F0));
    ASSERT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), kOk);
    EXPECT_EQ(cap->GetItemType(), TWTY_INT8);
    // Read as the capability's 16-bit type, then sign-extended from one byte.
    EXPECT_EQ(cap->GetCurrentValue(), 0xFFFFFFF0u);
}

TEST(CapOneValueTest, FixedAcceptsOnlyItsPresentValueAndType)
{
    auto cap = UInt16One(1, 1);
    struct Case {
        TW_UINT16 type;
        TW_UINT32 slot;
        CodePair codes;
    };
    // 0x00010000 carries the 1 in its high half and so equals the present value. TWTY_BOOL carries
    // the right value but another type, which is enough to be refused.
    const Case cases[] = {{TWTY_UINT16, 1, kOk},
                          {TWTY_UINT16, 0x00010000, kOk},
                          {TWTY_UINT16, 2, kBadOperation},
                          {TWTY_BOOL, 1, kBadOperation}};
    // The rows share one capability, so a refused set that changed the value or type would also
    // upset the rows after it.
    for (const Case& c : cases) {
        Op op(0x1234, TWON_ONEVALUE, OneValue(c.type, c.slot));
        EXPECT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), c.codes) << c.slot;
        EXPECT_EQ(cap->GetCurrentValue(), 1u);
        EXPECT_EQ(cap->GetItemType(), TWTY_UINT16);
        // The container type was accepted, so the flag is set even when the value is refused.
        EXPECT_EQ(cap->GetApplicationSettingFlag(), 1);
    }
}

TEST(CapOneValueTest, SetFromAnEnumerationTakesTheCurrentElement)
{
    auto cap = UInt16One(1);
    // The last two arguments are the current and the default index. Index 1 selects 0xFFFE, which
    // is widened with its sign to 0xFFFFFFFE.
    Op op(0x1234, TWON_ENUMERATION, Enumeration(TWTY_INT16, 2, {7, 0xFFFE, 9}, 1, 0));
    ASSERT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), kOk);
    EXPECT_EQ(cap->GetCurrentValue(), 0xFFFFFFFEu);
    EXPECT_EQ(cap->GetItemType(), TWTY_INT16);
}

TEST(CapOneValueTest, RefusesContainersItCannotTake)
{
    struct Case {
        const char* what;
        TW_UINT16 conType;
        Handle container;
        CodePair codes;
    };
    // Two handles the memory manager did not give out or no longer knows: the address of a plain
    // array, and a handle already disposed of.
    TW_UINT32 notAHandle[4] = {};
    Handle disposed = NewHandle(8);
    DisposeHandle(disposed);
    // A kind the capability does not take gives kBadOperation; a kind it takes with bad contents
    // gives kBadValue. The short handle has 6 bytes where a one-value container needs 8. In the
    // NumItems row index 40 is below the claimed count, so comparing the two is not enough: the
    // item would lie at byte 96 of a 20-byte handle.
    const Case cases[] = {
        {"range", TWON_RANGE, Range(TWTY_UINT16, 0, 9, 1, 0, 5), kBadOperation},
        {"array", TWON_ARRAY, Array(TWTY_UINT16, 2, {5}), kBadOperation},
        {"null handle", TWON_ONEVALUE, nullptr, kBadValue},
        {"short handle", TWON_ONEVALUE, ContainerBytes().U16(TWTY_UINT16).Pad(2).U16(5).MakeHandle(),
         kBadValue},
        {"frame type", TWON_ONEVALUE, OneValue(TWTY_FRAME, 5), kBadValue},
        {"unknown type", TWON_ONEVALUE, OneValue(0x77, 5), kBadValue},
        {"index past the list", TWON_ENUMERATION, Enumeration(TWTY_UINT16, 2, {5, 6}, 2, 0), kBadValue},
        {"NumItems past the handle", TWON_ENUMERATION,
         Enumeration(TWTY_UINT16, 2, {5, 6}, 40, 0, 0x40000000), kBadValue},
        {"list type of 16 bytes", TWON_ENUMERATION, Enumeration(TWTY_FRAME, 4, {5, 6}, 0, 0), kBadValue},
    };
    // Every row starts from the value 3 and an unsigned 16-bit type, and must leave both
    // untouched.
    for (const Case& c : cases) {
        auto cap = UInt16One(3);
        Op op(0x1234, c.conType, c.container);
        EXPECT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), c.codes) << c.what;
        EXPECT_EQ(cap->GetCurrentValue(), 3u) << c.what;
        EXPECT_EQ(cap->GetItemType(), TWTY_UINT16) << c.what;
    }
    for (Handle foreign : {reinterpret_cast<Handle>(notAHandle), disposed}) {
        auto cap = UInt16One(3);
        // A plain record is used here because an Op would take ownership of the handle, and
        // neither of these may be disposed of.
        TW_CAPABILITY raw{0x1234, TWON_ONEVALUE, foreign};
        EXPECT_EQ(Codes([&] { cap->SetItem(&raw); }), kBadValue);
        EXPECT_EQ(cap->GetCurrentValue(), 3u);
    }
}

// Reading a container may need it locked, but the client's lock state has to come back as it was.
// The first set starts from an unlocked handle, the second from one the client has locked itself.
TEST(CapOneValueTest, SetLeavesTheClientsHandleAsItWas)
{
    auto cap = UInt16One(1);
    Op op(0x1234, TWON_ONEVALUE, OneValue(TWTY_UINT16, 4));
    ASSERT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), kOk);
    EXPECT_EQ(HGetState(op.in.get()) & (1 << kHandleLockedBit), 0);
    HLock(op.in.get());
    ASSERT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), kOk);
    EXPECT_NE(HGetState(op.in.get()) & (1 << kHandleLockedBit), 0);
}

namespace {
// The phases in the order the handler was called. Both variables outlive a test, so they are set
// before each run that depends on them.
std::vector<int> sPhases;
bool sTakeOver = false;
bool RecordingHandler(EMsg phase, TW_CAPABILITY*, CCapability*)
{
    sPhases.push_back(phase);
    // Returning true takes the operation over, and this is done in the two phases that run before
    // the work. The later phases return false.
    return sTakeOver && (phase == kMsgBeforeGet || phase == kMsgBeforeSet);
}
} // namespace

TEST(CapHandlerTest, PhasesRunAroundGetAndSetAndATakeOverSkipsTheContainer)
{
    auto cap = UInt16One(1, 0, RecordingHandler);
    sPhases.clear();
    sTakeOver = false;
    {
        Op get(0x1234), def(0x1234), set(0x1234, TWON_ONEVALUE, OneValue(TWTY_UINT16, 9));
        Answer(get, [&](TW_CAPABILITY* c) { cap->GetItem(c); });
        Answer(def, [&](TW_CAPABILITY* c) { cap->GetDefaultItem(c); });
        ASSERT_EQ(Answer(set, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
        EXPECT_NE(get.out.get(), nullptr);
    }
    // A get reports 0 then 2, a set 1 then 3. The second 0, 2 pair comes from GetDefaultItem,
    // which runs the same phases as GetItem.
    EXPECT_EQ(sPhases, (std::vector<int>{0, 2, 0, 2, 1, 3}));
    EXPECT_EQ(cap->GetCurrentValue(), 9u);

    sPhases.clear();
    sTakeOver = true;
    // Both records would normally be changed or refused: a get writes its container kind over
    // 0x77, and a one-value capability does not take TWON_ARRAY. That makes it visible that the
    // handler's takeover skips this work.
    Op get(0x1234, 0x77), set(0x1234, TWON_ARRAY, OneValue(TWTY_UINT16, 4));
    Answer(get, [&](TW_CAPABILITY* c) { cap->GetItem(c); });
    // Taken over: no container and no type check.
    EXPECT_EQ(get.cap.hContainer, nullptr);
    EXPECT_EQ(get.cap.ConType, 0x77);
    EXPECT_EQ(Answer(set, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    // The value is still the 9 of the first half. The handler claimed the set without storing the
    // client's 4, and the capability did not store it either.
    EXPECT_EQ(cap->GetCurrentValue(), 9u);
    // The phase after the work still runs when the handler has taken over the phase before it.
    EXPECT_EQ(sPhases, (std::vector<int>{0, 2, 1, 3}));
    // The flag is shared by the whole program, so it is put back for whatever uses the handler
    // next.
    sTakeOver = false;
}

TEST(CapExtendedOneValueTest, GetAnswersTheWholeItemAfterItsType)
{
    // Four edges of four bytes each make the 16-byte item; the second is 2.5, so a fraction has to
    // survive as well.
    TW_FRAME frame{{1, 0}, {2, 0x8000}, {8, 0}, {10, 0}};
    CapPtr<CapExtendedOneValue> cap(
        new CapExtendedOneValue(ICAP_FRAMES, TWTY_FRAME, 0, nullptr, &frame, 16));
    Op op(ICAP_FRAMES);
    ASSERT_EQ(Answer(op, [&](TW_CAPABILITY* c) { cap->GetCurrentItem(c); }), kOk);
    EXPECT_EQ(op.cap.ConType, TWON_ONEVALUE);
    // Four bytes of type and padding, then the 16 bytes of the frame itself. Nothing is repeated,
    // unlike the four-byte slot of a plain one-value container.
    ASSERT_EQ(GetHandleSize(op.out.get()), 20);
    EXPECT_EQ(U16At(op.out.get(), 0), TWTY_FRAME);
    EXPECT_EQ(std::memcmp(*op.out.get() + 4, &frame, 16), 0);
    // For this class the value is the address of the stored bytes, so the contents are compared
    // through the pointer.
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(cap->GetCurrentValue()), &frame, 16), 0);
    // Comparing the values compares addresses: current and default refer to the same stored item.
    EXPECT_EQ(cap->GetDefaultValue(), cap->GetCurrentValue());
}

TEST(CapExtendedOneValueTest, SetCopiesTheItemAndRefusesWhatDoesNotFit)
{
    CapPtr<CapExtendedOneValue> cap(
        new CapExtendedOneValue(ICAP_FRAMES, TWTY_FRAME, 0, nullptr, nullptr, 16));
    const TW_FRAME frame{{0, 0}, {0, 0}, {4, 0}, {5, 0}};
    Op good(ICAP_FRAMES, TWON_ONEVALUE,
            ContainerBytes().U16(TWTY_FRAME).Pad(2).Raw(&frame, 16).MakeHandle());
    ASSERT_EQ(Answer(good, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(cap->GetCurrentValue()), &frame, 16), 0);

    const TW_FRAME other{{1, 0}, {1, 0}, {2, 0}, {2, 0}};
    struct Case {
        const char* what;
        TW_UINT16 conType;
        Handle container;
        CodePair codes;
    };
    // A frame needs 20 bytes in a one-value container; the first row has 16. A 2-byte type is
    // refused even when the handle is large enough for a frame, so the type's own size counts and
    // not just the handle's. In the NumItems row index 2 is below the count of 3, but the handle
    // ends after one frame.
    const Case cases[] = {
        {"frame cut short", TWON_ONEVALUE,
         ContainerBytes().U16(TWTY_FRAME).Pad(2).Raw(&other, 12).MakeHandle(), kBadValue},
        {"a 2-byte item", TWON_ONEVALUE, OneValue(TWTY_UINT16, 7), kBadValue},
        {"a 2-byte item in a frame-sized handle", TWON_ONEVALUE,
         ContainerBytes().U16(TWTY_UINT16).Pad(2).Raw(&other, 16).MakeHandle(), kBadValue},
        {"index past the list", TWON_ENUMERATION,
         ContainerBytes().U16(TWTY_FRAME).Pad(2).U32(1).U32(1).U32(0).Raw(&other, 16).MakeHandle(),
         kBadValue},
        {"NumItems past the handle", TWON_ENUMERATION,
         ContainerBytes().U16(TWTY_FRAME).Pad(2).U32(3).U32(2).U32(0).Raw(&other, 16).MakeHandle(),
         kBadValue},
        {"range", TWON_RANGE, Range(TWTY_FRAME, 0, 0, 0, 0, 0), kBadOperation},
    };
    for (const Case& c : cases) {
        Op op(ICAP_FRAMES, c.conType, c.container);
        EXPECT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), c.codes) << c.what;
        // The frame from the good set must survive each refusal, which shows that the checks come
        // before the copy.
        EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(cap->GetCurrentValue()), &frame, 16), 0)
            << c.what;
        EXPECT_EQ(cap->GetItemType(), TWTY_FRAME);
    }

    // Two frames with the current index at 1, so the second one is taken.
    Op fromEnum(ICAP_FRAMES, TWON_ENUMERATION,
                ContainerBytes().U16(TWTY_FRAME).Pad(2).U32(2).U32(1).U32(0).Raw(&frame, 16)
                    .Raw(&other, 16).MakeHandle());
    ASSERT_EQ(Answer(fromEnum, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(cap->GetCurrentValue()), &other, 16), 0);
}

TEST(CapExtendedOneValueTest, FixedRecordsRefuseAnyOtherBytesInEitherContainer)
{
    // A 70-byte record with a custom type. Both versions carry the same length byte and differ in
    // three characters, so a comparison that stopped early would miss the change.
    UInt8 spec[70] = {};
    spec[6] = 3;
    std::memcpy(spec + 7, "abc", 3);
    CapPtr<CapExtendedOneValue> cap(new CapExtendedOneValue(0x8028, 0xFF01, 1, nullptr, spec, 70));
    UInt8 other[70];
    std::memcpy(other, spec, 70);
    std::memcpy(other + 7, "../", 3);
    Op same(0x8028, TWON_ONEVALUE, ContainerBytes().U16(0xFF01).Pad(2).Raw(spec, 70).MakeHandle());
    EXPECT_EQ(Answer(same, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    Op changed(0x8028, TWON_ONEVALUE, ContainerBytes().U16(0xFF01).Pad(2).Raw(other, 70).MakeHandle());
    EXPECT_EQ(Answer(changed, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kBadOperation);
    // The fixed flag holds for an enumeration too; otherwise a client could change the record by
    // wrapping it in a list.
    Op viaEnum(0x8028, TWON_ENUMERATION,
               ContainerBytes().U16(0xFF01).Pad(2).U32(1).U32(0).U32(0).Raw(other, 70).MakeHandle());
    EXPECT_EQ(Answer(viaEnum, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kBadOperation);
    // The bytes are identical and only the type differs, which is already a refusal.
    Op retyped(0x8028, TWON_ONEVALUE, ContainerBytes().U16(TWTY_STR32).Pad(2).Raw(spec, 70).MakeHandle());
    EXPECT_EQ(Answer(retyped, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kBadOperation);
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(cap->GetCurrentValue()), spec, 70), 0);

    // The framework's own writes bypass the fixed flag.
    cap->SetCurrentValue(reinterpret_cast<CapValue>(other));
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(cap->GetCurrentValue()), other, 70), 0);
}

TEST(CapArrayTest, GetPacksItemsAndCurrentAndDefaultAnswerArrays)
{
    // The table holds 32-bit entries, but the answer packs them at the size of the item type, here
    // one byte each.
    const UInt32 items[] = {0, 32, 64, 128, 192, 224, 255};
    CapPtr<CCapArray> cap(new CCapArray(ICAP_CUSTHALFTONE, TWTY_UINT8, 0, nullptr, items, 7));
    Op op(ICAP_CUSTHALFTONE);
    ASSERT_EQ(Answer(op, [&](TW_CAPABILITY* c) { cap->GetItem(c); }), kOk);
    EXPECT_EQ(op.cap.ConType, TWON_ARRAY);
    // The size is 12 bytes plus one item size for each item after the first: 12 + 6 = 18 here. The
    // last three bytes are therefore unused and expected to be zero.
    EXPECT_EQ(Bytes(op.out.get()),
              (std::vector<UInt8>{TWTY_UINT8, 0, 0, 0, 7, 0, 0, 0, 0, 32, 64, 128, 192, 224, 255, 0,
                                  0, 0}));

    // A client's set replaces the current list; the default stays the list built from the table,
    // and a reset brings it back.
    const UInt8 narrowed[] = {10, 20};
    Op set(ICAP_CUSTHALFTONE, TWON_ARRAY,
           ContainerBytes().U16(TWTY_UINT8).Pad(2).U32(2).Raw(narrowed, 2).MakeHandle());
    ASSERT_EQ(Answer(set, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    const std::vector<UInt8> table{TWTY_UINT8, 0, 0, 0, 7, 0, 0, 0, 0, 32, 64, 128, 192, 224,
                                   255, 0, 0, 0};
    Op current(ICAP_CUSTHALFTONE), def(ICAP_CUSTHALFTONE);
    ASSERT_EQ(Answer(current, [&](TW_CAPABILITY* c) { cap->GetCurrentItem(c); }), kOk);
    EXPECT_EQ(current.cap.ConType, TWON_ARRAY);
    // The same rule with two items: 12 + 1 = 13 bytes.
    EXPECT_EQ(Bytes(current.out.get()),
              (std::vector<UInt8>{TWTY_UINT8, 0, 0, 0, 2, 0, 0, 0, 10, 20, 0, 0, 0}));
    ASSERT_EQ(Answer(def, [&](TW_CAPABILITY* c) { cap->GetDefaultItem(c); }), kOk);
    EXPECT_EQ(def.cap.ConType, TWON_ARRAY);
    EXPECT_EQ(Bytes(def.out.get()), table);
    cap->ResetToDefault();
    Op reset(ICAP_CUSTHALFTONE);
    ASSERT_EQ(Answer(reset, [&](TW_CAPABILITY* c) { cap->GetCurrentItem(c); }), kOk);
    EXPECT_EQ(Bytes(reset.out.get()), table);

    CapPtr<CCapArray> empty(new CCapArray(CAP_EXTENDEDCAPS, TWTY_UINT16, 0, nullptr, nullptr, 0));
    Op none(CAP_EXTENDEDCAPS);
    ASSERT_EQ(Answer(none, [&](TW_CAPABILITY* c) { empty->GetItem(c); }), kOk);
    // With no items the rule gives 12 - 2 = 10 bytes. An empty list is still answered with a
    // container, with a count of 0.
    EXPECT_EQ(GetHandleSize(none.out.get()), 10);
    EXPECT_EQ(U32At(none.out.get(), 4), 0u);
}

TEST(CapArrayTest, SetReplacesTheListOrLeavesItWhole)
{
    const UInt32 items[] = {1, 2, 3};
    CapPtr<CCapArray> cap(new CCapArray(0x9000, TWTY_UINT16, 0, nullptr, items, 3));
    // The new list is longer than the old one and has another type, so both count and type must
    // follow the client.
    Op set(0x9000, TWON_ARRAY, Array(TWTY_INT16, 2, {0xFFFF, 4, 5, 6, 7}));
    ASSERT_EQ(Answer(set, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    EXPECT_EQ(cap->GetItemType(), TWTY_INT16);
    Op get(0x9000);
    Answer(get, [&](TW_CAPABILITY* c) { cap->GetItem(c); });
    // Five 2-byte items take 12 + 4 * 2 = 20 bytes. 0xFFFF goes back out as the same two bytes it
    // came in with.
    EXPECT_EQ(Bytes(get.out.get()),
              (std::vector<UInt8>{TWTY_INT16, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 4, 0, 5, 0, 6, 0, 7, 0,
                                  0, 0}));

    struct Case {
        const char* what;
        TW_UINT16 conType;
        Handle container;
        CodePair codes;
    };
    // 0x40000001 items of 4 bytes wrap to 4 in 32-bit arithmetic, which would seem to fit the 8
    // bytes of items present. The size check must not be fooled by that.
    const Case cases[] = {
        {"one value", TWON_ONEVALUE, OneValue(TWTY_UINT16, 1), kBadOperation},
        {"NumItems past the handle", TWON_ARRAY, Array(TWTY_UINT16, 2, {1, 2}, 3), kBadValue},
        {"NumItems wrapping a 32-bit size", TWON_ARRAY, Array(TWTY_UINT32, 4, {1, 2}, 0x40000001),
         kBadValue},
        {"string items", TWON_ARRAY, Array(TWTY_STR32, 4, {1}), kBadValue},
        {"header only", TWON_ARRAY, ContainerBytes().U16(TWTY_UINT16).MakeHandle(), kBadValue},
    };
    for (const Case& c : cases) {
        Op op(0x9000, c.conType, c.container);
        EXPECT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), c.codes) << c.what;
        // Count and type are those of the good set above; a refused container may not replace
        // either one.
        EXPECT_EQ(cap->GetCount(), 5u) << c.what;
        EXPECT_EQ(cap->GetItemType(), TWTY_INT16) << c.what;
    }
    {
        // The client's container is built before memory is taken away, so the failure falls on the
        // capability's own allocation and not on the test's.
        Op big(0x9000, TWON_ARRAY, Array(TWTY_UINT16, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
        const StNoMemory noMemory;
        EXPECT_EQ(Answer(big, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), kLowMemory);
    }
    // The old list is still whole, so it may not be given up before the new one has its memory.
    EXPECT_EQ(cap->GetCount(), 5u);
}

namespace {
// Six resolutions with both indexes at 4, so current and default start at 1600.
CapPtr<CCapEnum> NativeResolutions(UInt8 fixed = 0)
{
    static const UInt32 items[] = {Fix(67), Fix(200), Fix(400), Fix(800), Fix(1600), Fix(3200)};
    return CapPtr<CCapEnum>(
        new CCapEnum(ICAP_XNATIVERESOLUTION, TWTY_FIX32, fixed, nullptr, items, 6, 4, 4));
}
} // namespace

TEST(CapEnumTest, GetAnswersFix32ItemsFourBytesApartAndOneValuesForCurrentAndDefault)
{
    auto cap = NativeResolutions();
    Op op(ICAP_XNATIVERESOLUTION);
    ASSERT_EQ(Answer(op, [&](TW_CAPABILITY* c) { cap->GetItem(c); }), kOk);
    EXPECT_EQ(op.cap.ConType, TWON_ENUMERATION);
    // A 16-byte header and six 4-byte items make 40 bytes. The count is at 4, the current index at
    // 8, the default index at 12 and the items start at 16.
    ASSERT_EQ(GetHandleSize(op.out.get()), 4 * 5 + 20);
    EXPECT_EQ(U16At(op.out.get(), 0), TWTY_FIX32);
    EXPECT_EQ(U32At(op.out.get(), 4), 6u);
    EXPECT_EQ(U32At(op.out.get(), 8), 4u);
    EXPECT_EQ(U32At(op.out.get(), 12), 4u);
    const float expected[] = {67, 200, 400, 800, 1600, 3200};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(U32At(op.out.get(), 16 + 4 * i), Fix(expected[i]));

    // The value is looked up in the list and selects its entry. Moving the current one to 800 lets
    // the answers for current and default be told apart.
    cap->SetCurrentValue(Fix(800));
    Op current(ICAP_XNATIVERESOLUTION), def(ICAP_XNATIVERESOLUTION);
    Answer(current, [&](TW_CAPABILITY* c) { cap->GetCurrentItem(c); });
    Answer(def, [&](TW_CAPABILITY* c) { cap->GetDefaultItem(c); });
    EXPECT_EQ(current.cap.ConType, TWON_ONEVALUE);
    EXPECT_EQ(Bytes(current.out.get()).size(), 8u);
    EXPECT_EQ(U32At(current.out.get(), 4), Fix(800));
    // Unlike the plain one-value capability, an enumeration answers its real default here and not
    // the current value.
    EXPECT_EQ(U32At(def.out.get(), 4), Fix(1600));
    EXPECT_EQ(cap->GetDefaultValue(), Fix(1600));
    EXPECT_EQ(cap->GetDefaultItem(), Fix(1600));
}

TEST(CapEnumTest, SetPicksAListValueAndRefusesOthers)
{
    auto cap = NativeResolutions(1);
    // Only one-value containers look at the fixed flag.
    Op one(0, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix(400)));
    ASSERT_EQ(Answer(one, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    EXPECT_EQ(cap->GetCurrentIndex(), 2u);
    // From a range the current slot alone is used to pick the entry: 3200 is at index 5. The zeros
    // in the other slots do not matter.
    Op range(0, TWON_RANGE, Range(TWTY_FIX32, 0, 0, 0, 0, Fix(3200)));
    ASSERT_EQ(Answer(range, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    EXPECT_EQ(cap->GetCurrentIndex(), 5u);
    Op missing(0, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix(300)));
    EXPECT_EQ(Answer(missing, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kBadValue);
    EXPECT_EQ(cap->GetCurrentIndex(), 5u);
    // A write from the framework itself is held to the list as well, and fails with the same codes
    // as a client's set.
    EXPECT_EQ(Codes([&] { cap->SetCurrentValue(Fix(300)); }), kBadValue);
    Op array(0, TWON_ARRAY, Array(TWTY_FIX32, 4, {Fix(67)}));
    EXPECT_EQ(Answer(array, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kBadOperation);
}

TEST(CapEnumTest, SetFromAnEnumerationReplacesListAndIndexesOnlyWhenTheyFit)
{
    auto cap = NativeResolutions();
    // Current index 2 selects 30 and default index 1 selects 20. The list, both indexes and the
    // item type are all taken from the client.
    Op good(0, TWON_ENUMERATION, Enumeration(TWTY_UINT16, 2, {10, 20, 30}, 2, 1));
    ASSERT_EQ(Answer(good, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    EXPECT_EQ(cap->GetItemType(), TWTY_UINT16);
    EXPECT_EQ(cap->GetCurrentValue(), 30u);
    EXPECT_EQ(cap->GetDefaultItem(), 20u);
    Op get(0);
    Answer(get, [&](TW_CAPABILITY* c) { cap->GetItem(c); });
    EXPECT_EQ(Bytes(get.out.get()), (std::vector<UInt8>{TWTY_UINT16, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0,
                                                         0, 1, 0, 0, 0, 10, 0, 20, 0, 30, 0,
                                                         0, 0}));

    struct Case {
        const char* what;
        Handle container;
    };
    // An index equal to the count is already past the list, and an empty list has no valid index
    // at all. The cut header has 12 of its 16 bytes, ending before the default index.
    const Case cases[] = {
        {"current index past the list", Enumeration(TWTY_UINT16, 2, {1, 2}, 2, 0)},
        {"default index past the list", Enumeration(TWTY_UINT16, 2, {1, 2}, 0, 7)},
        {"empty list", Enumeration(TWTY_UINT16, 2, {}, 0, 0)},
        {"NumItems past the handle", Enumeration(TWTY_UINT16, 2, {1, 2}, 0, 0, 9)},
        {"frame items", Enumeration(TWTY_FRAME, 4, {1, 2}, 0, 0)},
        {"header cut short", ContainerBytes().U16(TWTY_UINT16).Pad(2).U32(2).U32(0).MakeHandle()},
    };
    // One capability runs through the rows, so each refusal must leave the three-item list and its
    // current value of 30 in place.
    for (const Case& c : cases) {
        Op op(0, TWON_ENUMERATION, c.container);
        EXPECT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), kBadValue) << c.what;
        EXPECT_EQ(cap->GetCount(), 3u) << c.what;
        EXPECT_EQ(cap->GetCurrentValue(), 30u) << c.what;
    }
}

TEST(CapEnumTest, APrivateEnumerationOnlyNarrowsTheListItWasBuiltWith)
{
    static const UInt32 items[] = {0, 1, 2};
    // The constructor takes the default index before the current one, so this starts at value 1.
    // The Enumeration helper takes them the other way round.
    CapPtr<CCapEnum> cap(new CCapEnum(0x8012, TWTY_UINT16, 0, nullptr, items, 3, 0, 1));
    struct Case {
        const char* what;
        Handle container;
    };
    // The last row names values that are in the list, yet its 32-bit type is enough to have it
    // refused.
    const Case refused[] = {
        {"a value it was not built with", Enumeration(TWTY_UINT16, 2, {0, 7}, 0, 0)},
        {"a negative value", Enumeration(TWTY_INT16, 2, {0xFFFF}, 0, 0)},
        {"another item type", Enumeration(TWTY_UINT32, 4, {0, 1}, 0, 0)},
    };
    for (const Case& c : refused) {
        Op op(0x8012, TWON_ENUMERATION, c.container);
        EXPECT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), kBadValue) << c.what;
        EXPECT_EQ(cap->GetCount(), 3u) << c.what;
        EXPECT_EQ(cap->GetCurrentValue(), 1u) << c.what;
    }
    // A subset is accepted in the client's own order: {2, 0} with current index 0 makes 2 the
    // current value.
    Op narrowed(0x8012, TWON_ENUMERATION, Enumeration(TWTY_UINT16, 2, {2, 0}, 0, 1));
    ASSERT_EQ(Answer(narrowed, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), kOk);
    EXPECT_EQ(cap->GetCount(), 2u);
    EXPECT_EQ(cap->GetCurrentValue(), 2u);

    // A standard capability's list is the client's to replace, as before.
    auto standard = NativeResolutions();
    // 123 is not among the six built-in resolutions, yet this capability accepts it as its whole
    // new list.
    Op any(0, TWON_ENUMERATION, Enumeration(TWTY_FIX32, 4, {Fix(123)}, 0, 0));
    EXPECT_EQ(Answer(any, [&](TW_CAPABILITY* p) { standard->SetItem(p); }), kOk);
}

TEST(CapResetTest, EveryContainerKindGoesBackToWhatItWasBuiltWith)
{
    auto one = UInt16One(75);
    // This changes both the value and the type, so the reset has to restore the two together.
    Op setOne(0x1234, TWON_ONEVALUE, OneValue(TWTY_INT8, 3));
    ASSERT_EQ(Answer(setOne, [&](TW_CAPABILITY* p) { one->SetItem(p); }), kOk);
    one->ResetToDefault();
    EXPECT_EQ(one->GetCurrentValue(), 75u);
    EXPECT_EQ(one->GetItemType(), TWTY_UINT16);

    auto en = NativeResolutions();
    // The client's list is shorter and of another type. After the reset the type, the count and
    // both selections must belong to the original table again.
    Op setEnum(0, TWON_ENUMERATION, Enumeration(TWTY_UINT16, 2, {10, 20}, 1, 0));
    ASSERT_EQ(Answer(setEnum, [&](TW_CAPABILITY* p) { en->SetItem(p); }), kOk);
    en->ResetToDefault();
    EXPECT_EQ(en->GetItemType(), TWTY_FIX32);
    EXPECT_EQ(en->GetCount(), 6u);
    EXPECT_EQ(en->GetCurrentValue(), Fix(1600));
    EXPECT_EQ(en->GetDefaultItem(), Fix(1600));

    // The constructor's order is maximum, minimum, step, default, current, while the Range helper
    // puts the minimum before the maximum.
    CapPtr<CCapRange> range(new CCapRange(0x9001, TWTY_UINT16, 0, nullptr, 400, 25, 1, 100, 150));
    Op setRange(0x9001, TWON_RANGE, Range(TWTY_UINT16, 1, 9, 2, 3, 5));
    ASSERT_EQ(Answer(setRange, [&](TW_CAPABILITY* p) { range->SetItem(p); }), kOk);
    range->ResetToDefault();
    // A reset goes back to the current value given at construction, 150, and not to the default
    // value of 100.
    EXPECT_EQ(range->GetCurrentValue(), 150u);
    EXPECT_EQ(range->GetDefaultValue(), 100u);
    EXPECT_EQ(range->GetMaxValue(), 400u);
    EXPECT_EQ(range->GetMinValue(), 25u);
    EXPECT_EQ(range->GetStepValue(), 1u);
}

TEST(CapRangeTest, GetAnswersEverySlotAndCurrentAndDefaultOneValues)
{
    CapPtr<CCapRange> cap(new CCapRange(0x9001, TWTY_UINT16, 0, nullptr, 400, 25, 1, 100, 150));
    Op op(0x9001);
    ASSERT_EQ(Answer(op, [&](TW_CAPABILITY* c) { cap->GetItem(c); }), kOk);
    EXPECT_EQ(op.cap.ConType, TWON_RANGE);
    ASSERT_EQ(GetHandleSize(op.out.get()), 24);
    EXPECT_EQ(U16At(op.out.get(), 0), TWTY_UINT16);
    // The five slots are minimum, maximum, step, default and current, starting at byte 4. As in a
    // one-value container, a 16-bit value fills both halves of its slot: 25 is 0x19, giving
    // 0x00190019.
    EXPECT_EQ(U32At(op.out.get(), 4), 0x00190019u);
    EXPECT_EQ(U32At(op.out.get(), 8), 0x01900190u);
    EXPECT_EQ(U32At(op.out.get(), 12), 0x00010001u);
    EXPECT_EQ(U32At(op.out.get(), 16), 0x00640064u);
    EXPECT_EQ(U32At(op.out.get(), 20), 0x00960096u);
    Op current(0x9001), def(0x9001);
    Answer(current, [&](TW_CAPABILITY* c) { cap->GetCurrentItem(c); });
    Answer(def, [&](TW_CAPABILITY* c) { cap->GetDefaultItem(c); });
    EXPECT_EQ(current.cap.ConType, TWON_ONEVALUE);
    EXPECT_EQ(Bytes(current.out.get()), (std::vector<UInt8>{TWTY_UINT16, 0, 0, 0, 150, 0, 150, 0}));
    // The default of 100 is answered even though the current value is 150.
    EXPECT_EQ(U32At(def.out.get(), 4), 0x00640064u);
}

TEST(CapRangeTest, SetTakesValuesOutsideItsBoundsAndRefusesOtherContainers)
{
    CapPtr<CCapRange> cap(new CCapRange(ICAP_XRESOLUTION, TWTY_FIX32, 0, nullptr, Fix(9600),
                                        Fix(25), Fix(1), Fix(75), Fix(75)));
    // 20000 lies above the maximum of 9600 and is stored as it is: the bounds are told to the
    // client but not enforced on a set.
    Op one(0, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix(20000)));
    ASSERT_EQ(Answer(one, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    EXPECT_EQ(cap->GetCurrentValue(), Fix(20000));
    EXPECT_EQ(cap->GetApplicationSettingFlag(), 1);
    // A range replaces the type and all five values. The minimum 0xFFFF is widened to -1, and the
    // current value 3 is found in the high half of its slot.
    Op range(0, TWON_RANGE, Range(TWTY_INT16, 0xFFFF, 5, 1, 2, 0x00030000));
    ASSERT_EQ(Answer(range, [&](TW_CAPABILITY* c) { cap->SetItem(c); }), kOk);
    EXPECT_EQ(cap->GetItemType(), TWTY_INT16);
    EXPECT_EQ(cap->GetMinValue(), 0xFFFFFFFFu);
    EXPECT_EQ(cap->GetMaxValue(), 5u);
    EXPECT_EQ(cap->GetStepValue(), 1u);
    EXPECT_EQ(cap->GetDefaultValue(), 2u);
    EXPECT_EQ(cap->GetCurrentValue(), 3u);

    struct Case {
        const char* what;
        TW_UINT16 conType;
        Handle container;
        CodePair codes;
    };
    // The cut range has 12 of the 24 bytes a full one takes. The string type is refused because
    // its items do not fit a four-byte slot.
    const Case cases[] = {
        {"enumeration", TWON_ENUMERATION, Enumeration(TWTY_INT16, 2, {1}, 0, 0), kBadOperation},
        {"array", TWON_ARRAY, Array(TWTY_INT16, 2, {1}), kBadOperation},
        {"range cut short", TWON_RANGE, ContainerBytes().U16(TWTY_INT16).Pad(2).U32(1).U32(2).MakeHandle(),
         kBadValue},
        {"string type", TWON_ONEVALUE, OneValue(TWTY_STR255, 1), kBadValue},
    };
    for (const Case& c : cases) {
        Op op(0, c.conType, c.container);
        EXPECT_EQ(Answer(op, [&](TW_CAPABILITY* p) { cap->SetItem(p); }), c.codes) << c.what;
        EXPECT_EQ(cap->GetCurrentValue(), 3u) << c.what;
        // The maximum is checked along with the current value, since a range read halfway could
        // have replaced the bounds before failing.
        EXPECT_EQ(cap->GetMaxValue(), 5u) << c.what;
    }
}

TEST(CapContainerTest, GetWithoutMemoryAnswersLowMemory)
{
    auto one = UInt16One(1);
    auto en = NativeResolutions();
    Op a(0), b(0);
    // Declared last, so it is destroyed first and memory is available again when the capabilities
    // and records are cleaned up.
    const StNoMemory noMemory;
    EXPECT_EQ(Answer(a, [&](TW_CAPABILITY* c) { one->GetItem(c); }), kLowMemory);
    EXPECT_EQ(Answer(b, [&](TW_CAPABILITY* c) { en->GetCurrentItem(c); }), kLowMemory);
    // A failed get leaves the record without a container, so the client is not handed a handle it
    // would have to dispose of.
    EXPECT_EQ(a.cap.hContainer, nullptr);
    EXPECT_EQ(b.cap.hContainer, nullptr);
}
