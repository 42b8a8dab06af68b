/*
 * Exercises the parameters carried by an event and the event's own data: class, kind, time and
 * retain count. Each test makes its own events, sets parameters on them, reads these back as the
 * same or another type, and checks the status code together with the bytes and sizes written.
 * Nothing is posted or dispatched here, so queue and handlers play no part.
 */
#include "EventTestFixture.h"

using EventParameters = EventTest;

TEST_F(EventParameters, StoredValueComesBackWithItsType)
{
    EventRef e = MakeEvent('lvCS', 'ShMg');
    const UInt32 code = 0x12345678;
    // ASSERT rather than EXPECT, because the reads below mean nothing if the value was not stored.
    ASSERT_EQ(SetEventParameter(e, kEventParamKeyCode, typeUInt32, sizeof code, &code), noErr);
    UInt32 read = 0;
    EventParamType type = 0;
    ByteCount size = 0;
    // typeWildCard takes the parameter in whatever type it was stored; that type and its size come
    // back through the out-parameters.
    EXPECT_EQ(GetEventParameter(e, kEventParamKeyCode, typeWildCard, &type, sizeof read, &size, &read), noErr);
    EXPECT_EQ(read, code);
    EXPECT_EQ(type, typeUInt32);
    EXPECT_EQ(size, 4u);
    // A multi-character literal is an int in C++, so the cast makes both sides of the comparison
    // unsigned.
    EXPECT_EQ(GetEventClass(e), UInt32('lvCS'));
    EXPECT_EQ(GetEventKind(e), UInt32('ShMg'));
    ReleaseEvent(e);
}

TEST_F(EventParameters, MissingParameterAndWrongTypeAreErrors)
{
    EventRef e = MakeEvent(kEventClassKeyboard, kEventRawKeyDown);
    UInt32 value = 7;
    EXPECT_EQ(GetEventParameter(e, kEventParamKeyCode, typeUInt32, nullptr, sizeof value, nullptr, &value),
              eventParameterNotFoundErr);
    // The value was preset to 7, so a failed read that touched the caller's buffer would show
    // here.
    EXPECT_EQ(value, 7u);
    const Point where{3, 4};
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    // A Point is four bytes, as is a UInt32, so the refusal comes from the type and not from the
    // size.
    EXPECT_EQ(GetEventParameter(e, kEventParamMouseLocation, typeUInt32, nullptr, sizeof value, nullptr, &value),
              errAECoercionFail);
    EXPECT_EQ(value, 7u);
    ReleaseEvent(e);
}

TEST_F(EventParameters, IntegersCoerceWhenTheValueFits)
{
    EventRef e = MakeEvent(kEventClassKeyboard, kEventRawKeyDown);
    const UInt32 modifiers = 0x0100;
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SInt16 asShort = 0;
    EXPECT_EQ(GetEventParameter(e, kEventParamKeyModifiers, typeSInt16, nullptr, sizeof asShort, nullptr, &asShort), noErr);
    EXPECT_EQ(asShort, 0x0100);
    // 0x00100000 is 1,048,576, above the SInt16 maximum of 32,767, while 0x0100 is only 256.
    // Setting the same parameter name again replaces the first value.
    const UInt32 big = 0x00100000;
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof big, &big);
    EXPECT_EQ(GetEventParameter(e, kEventParamKeyModifiers, typeSInt16, nullptr, sizeof asShort, nullptr, &asShort),
              errAECoercionFail);
    ReleaseEvent(e);
}

TEST_F(EventParameters, ShortBufferGetsLeadingBytesAndFullSize)
{
    EventRef e = MakeEvent('test', 1);
    const char text[] = "abcdef";
    // The length of 6 leaves out the terminating zero of text, which is a 7-byte array.
    SetEventParameter(e, kEventParamDirectObject, typeChar, 6, text);
    // The fourth byte is a guard: the read below is told of 3 bytes of room, so the 'x' must
    // survive.
    char buffer[4] = {0, 0, 0, 'x'};
    ByteCount size = 0;
    // A short buffer still answers noErr, so a caller learns that bytes were left out only by
    // comparing the returned size, 6, with its room, 3.
    EXPECT_EQ(GetEventParameter(e, kEventParamDirectObject, typeChar, nullptr, 3, &size, buffer), noErr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(buffer[3], 'x');
    // Asking for the size only.
    EXPECT_EQ(GetEventParameter(e, kEventParamDirectObject, typeWildCard, nullptr, 0, &size, nullptr), noErr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RemoveEventParameter(e, kEventParamDirectObject), noErr);
    EXPECT_EQ(RemoveEventParameter(e, kEventParamDirectObject), eventParameterNotFoundErr);
    ReleaseEvent(e);
}

TEST_F(EventParameters, RetainCountAndCreationTime)
{
    const EventTime before = GetCurrentEventTime();
    EventRef e = MakeEvent('test', 2);
    // MakeEvent passes a time of 0, and the event still carries a time no earlier than before: 0
    // asks for the current time.
    EXPECT_GE(GetEventTime(e), before);
    EXPECT_LE(GetEventTime(e), GetCurrentEventTime());
    EXPECT_EQ(GetEventRetainCount(e), 1u);
    RetainEvent(e);
    EXPECT_EQ(GetEventRetainCount(e), 2u);
    // Two releases, one for the reference from creation and one for RetainEvent.
    ReleaseEvent(e);
    ReleaseEvent(e);

    EventRef stamped = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, 'test', 3, 42.5, kEventAttributeNone, &stamped), noErr);
    // 42.5 has an exact binary form, so comparing for equality holds without a tolerance.
    EXPECT_EQ(GetEventTime(stamped), 42.5);
    ReleaseEvent(stamped);
}
