/*
 * Checks descriptors, Apple event parameters and attributes, lists and records within one thread,
 * without sending anything. Each test builds its own descriptors, reads them back through the
 * typed getters and disposes of them at the end. Besides the values, the tests pin down the error
 * codes for missing keys, bad indexes, impossible coercions and damaged data.
 */
#include "platform/process/AppleEvents.h"

#include "platform/core/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(AEDesc, CreateDuplicateDispose)
{
    const ProcessSerialNumber psn{0, 0x1234};
    AEDesc address;
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address), noErr);
    EXPECT_EQ(address.descriptorType, typeProcessSerialNumber);
    EXPECT_TRUE(IsValidHandle(address.dataHandle));
    AEDesc copy;
    ASSERT_EQ(AEDuplicateDesc(&address, &copy), noErr);
    // The duplicate must have a handle of its own, or disposing of one descriptor would also free
    // the other's data.
    EXPECT_NE(copy.dataHandle, address.dataHandle);
    ProcessSerialNumber read{};
    EXPECT_EQ(AEGetDescDataSize(&copy), Size(sizeof read));
    EXPECT_EQ(AEGetDescData(&copy, &read, sizeof read), noErr);
    EXPECT_EQ(read.lowLongOfPSN, 0x1234u);
    // Saved first, because disposal sets the field to null and the old handle could then no longer
    // be checked.
    const Handle h = address.dataHandle;
    EXPECT_EQ(AEDisposeDesc(&address), noErr);
    EXPECT_FALSE(IsValidHandle(h));
    EXPECT_EQ(address.descriptorType, typeNull);
    EXPECT_EQ(address.dataHandle, nullptr);
    EXPECT_EQ(AEDisposeDesc(&address), noErr);  // disposing a null descriptor is harmless
    AEDisposeDesc(&copy);
}

TEST(AEDesc, ParametersWithCoercionAndShortBuffers)
{
    AppleEvent event;
    ASSERT_EQ(AECreateAppleEvent('TLV%', 'LVOp', nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
    const SInt32 one = 1;
    ASSERT_EQ(AEPutParamPtr(&event, keyDirectObject, typeSInt32, &one, sizeof one), noErr);
    Boolean flag = 0;
    DescType actual = 0;
    Size size = 0;
    ASSERT_EQ(AEGetParamPtr(&event, keyDirectObject, typeBoolean, &actual, &flag, sizeof flag, &size), noErr);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(actual, typeBoolean);
    EXPECT_EQ(size, 1);
    // typeTrue carries no data: the type alone is the value, and it must still read back as a
    // Boolean 1. The flag is cleared first so that the 1 from the earlier read cannot pass the
    // check.
    AEPutParamPtr(&event, keyDirectObject, typeTrue, nullptr, 0);
    flag = 0;
    ASSERT_EQ(AEGetParamPtr(&event, keyDirectObject, typeBoolean, nullptr, &flag, sizeof flag, nullptr), noErr);
    EXPECT_EQ(flag, 1);
    const char text[] = "scanner";
    // Length 7 leaves out the terminating zero of the C string.
    AEPutParamPtr(&event, 'name', typeChar, text, 7);
    char buffer[4] = {};
    // A short buffer is no error: 3 bytes are copied and the full size, 7, is reported. Callers
    // notice the cut only by comparing the sizes.
    EXPECT_EQ(AEGetParamPtr(&event, 'name', typeChar, nullptr, buffer, 3, &size), noErr);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(std::string(buffer, 3), "sca");
    EXPECT_EQ(AEGetParamPtr(&event, 'name', typeBoolean, nullptr, &flag, 1, nullptr), errAECoercionFail);
    EXPECT_EQ(AEGetParamPtr(&event, 'none', typeWildCard, nullptr, buffer, 3, nullptr), errAEDescNotFound);

    AEEventClass cls = 0;
    SInt16 returnID = 0;
    EXPECT_EQ(AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr), noErr);
    EXPECT_EQ(cls, AEEventClass('TLV%'));
    EXPECT_EQ(AEGetAttributePtr(&event, keyReturnIDAttr, typeSInt16, nullptr, &returnID, 2, nullptr), noErr);
    // The event was made with kAutoGenerateReturnID, which must produce a positive number.
    EXPECT_GT(returnID, 0);
    EXPECT_EQ(AEDeleteParam(&event, 'name'), noErr);
    EXPECT_EQ(AEDeleteParam(&event, 'name'), errAEDescNotFound);
    AEDisposeDesc(&event);
}

TEST(AEDesc, ListsRecordsAndNesting)
{
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    const SInt16 values[] = {10, 20, 30};
    // Index 0 appends, so the list ends up as 10, 20, 30.
    for (SInt16 v : values)
        ASSERT_EQ(AEPutPtr(&list, 0, typeSInt16, &v, sizeof v), noErr);
    SInt32 count = 0;
    AECountItems(&list, &count);
    EXPECT_EQ(count, 3);
    SInt32 second = 0;
    // Indexes count from 1, so 2 gives 20, here also widened from 16 to 32 bits. Index 4 is past
    // the end of three items.
    EXPECT_EQ(AEGetNthPtr(&list, 2, typeSInt32, nullptr, nullptr, &second, sizeof second, nullptr), noErr);
    EXPECT_EQ(second, 20);
    EXPECT_EQ(AEGetNthPtr(&list, 4, typeWildCard, nullptr, nullptr, &second, sizeof second, nullptr), errAEIllegalIndex);
    // Removes the 10 and moves the others up, which is why the copy read back from the record
    // starts with 20.
    EXPECT_EQ(AEDeleteItem(&list, 1), noErr);
    AECountItems(&list, &count);
    EXPECT_EQ(count, 2);

    AERecord record;
    ASSERT_EQ(AECreateList(nullptr, 0, true, &record), noErr);
    ASSERT_EQ(AEPutKeyDesc(&record, 'list', &list), noErr);
    AEDesc back;
    ASSERT_EQ(AEGetKeyDesc(&record, 'list', typeWildCard, &back), noErr);
    EXPECT_EQ(back.descriptorType, typeAEList);
    SInt16 first = 0;
    EXPECT_EQ(AEGetNthPtr(&back, 1, typeSInt16, nullptr, nullptr, &first, sizeof first, nullptr), noErr);
    EXPECT_EQ(first, 20);
    // A list is not keyed.
    EXPECT_EQ(AEPutKeyPtr(&list, 'abcd', typeSInt16, &first, 2), errAEWrongDataType);
    AEDisposeDesc(&back);
    AEDisposeDesc(&record);
    AEDisposeDesc(&list);
}

TEST(AEDesc, DamagedContainersAreRefused)
{
    AEDesc list;
    AECreateList(nullptr, 0, false, &list);
    const SInt32 v = 5;
    AEPutPtr(&list, 0, typeSInt32, &v, sizeof v);
    // Claim more data than the handle holds.
    UInt32 huge = 0x7FFFFFFF;
    // Overwrites four bytes inside the block itself, past the API. Counting must then report
    // errAECorruptData and not trust the stored size.
    std::memcpy(*list.dataHandle + 8, &huge, 4);
    SInt32 count = 0;
    EXPECT_EQ(AECountItems(&list, &count), errAECorruptData);
    AEDisposeDesc(&list);
    AEDesc notAList;
    AECreateDesc(typeSInt32, &v, sizeof v, &notAList);
    // An intact descriptor that is no list gets a different error from a damaged list.
    EXPECT_EQ(AECountItems(&notAList, &count), errAEWrongDataType);
    AEDisposeDesc(&notAList);
}
