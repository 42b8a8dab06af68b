// The scoped guards put things back on every way out of the scope, exceptions included.
#include <cstring>
#include <gtest/gtest.h>

#include "platform/core/MacMemory.h"
#include "platform/files/DirectoryTable.h"
#include "platform/powerplant/LFile.h"
#include "platform/powerplant/LString.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UMemoryMgr.h"
#include "platform/powerplant/UResourceMgr.h"
#include "platform/resources/MacResources.h"
#include "testsupport/TempRoot.h"

namespace {

TEST(Guards, HandleLockerPutsTheStateBack)
{
    Handle h = NewHandle(8);
    // Locked beforehand, so a guard that simply unlocked at the end would be caught: it has to put
    // back the state it found.
    HLock(h);
    {
        StHandleLocker lock(h);
        EXPECT_TRUE(HGetState(h) & (1 << kHandleLockedBit));
    }
    EXPECT_TRUE(HGetState(h) & (1 << kHandleLockedBit));  // it was locked before
    // Now the handle starts out unlocked, and the guard has to unlock it again while the exception
    // unwinds the scope.
    HUnlock(h);
    try {
        StHandleLocker lock(h);
        Throw_(ioErr);
    } catch (const LException&) {
    }
    EXPECT_FALSE(HGetState(h) & (1 << kHandleLockedBit));
    DisposeHandle(h);
}

TEST(Guards, BlocksAreDisposedUnlessReleased)
{
    // Declared outside the block because what is released must outlive its guards.
    Handle kept = nullptr;
    Ptr keptPtr = nullptr;
    {
        StHandleBlock block(16);
        StHandleBlock released(4);
        // Release hands ownership to the test, which has to dispose of the handle itself further
        // down.
        kept = released.Release();
        StPointerBlock pointer(8, true, true);
        // Byte 7 is the last of the eight, so a zero there shows that the clearing reached the end
        // of the block.
        EXPECT_EQ(pointer.Get()[7], 0);
        StPointerBlock releasedPtr(2);
        keptPtr = releasedPtr.Release();
        StTempHandle temp(32);
        EXPECT_TRUE(IsValidHandle(temp));
        StDeleter<int> deleted(new int(5));
        StArrayDeleter<char> deletedArray(new char[4]);
    }
    EXPECT_TRUE(IsValidHandle(kept));
    DisposeHandle(kept);
    DisposePtr(keptPtr);
    EXPECT_EQ(MemError(), noErr);

    // The limit lies far below the 1,048,576 bytes asked for next, so both large requests fail
    // without using up real memory.
    MemTestSetAllocationLimit(64);
    try {
        StHandleBlock tooBig(1 << 20);
        ADD_FAILURE() << "no room";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), memFullErr);
    }
    // With false as the second argument a failed allocation does not throw, so the caller has to
    // ask IsValid before using the block.
    StHandleBlock quiet(1 << 20, false);
    EXPECT_FALSE(quiet.IsValid());
    // The limit is global and must be put back, or later tests in the same process would run into
    // it.
    MemTestSetAllocationLimit(0);
}

TEST(Guards, ValueChangerRestores)
{
    SInt32 value = 1;
    try {
        StValueChanger<SInt32> change(value, 2);
        EXPECT_EQ(value, 2);
        Throw_(paramErr);
    } catch (const LException&) {
    }
    EXPECT_EQ(value, 1);
}

TEST(Guards, CurResFileIsRestored)
{
    // Cleared at the start and at the end, so that directories remembered under one test's root do
    // not carry over to another's.
    platform::files::ForgetDirectoryTables();
    testsupport::TempRoot root;
    const unsigned char name[] = {8, 's', 'e', 't', 't', 'i', 'n', 'g', 's'};
    FSSpec spec{};
    // The file does not exist yet. FSMakeFSSpec then returns fnfErr but still fills in the spec,
    // so the result is not checked.
    FSMakeFSSpec(0, fsRtDirID, name, &spec);
    const SInt16 before = CurResFile();
    {
        // The file object lives only in this block. Its end closes the fork, which the last check
        // on CurResFile depends on.
        LFile file(spec);
        file.CreateNewFile(FourCC("????"), FourCC("????"));
        const SInt16 ref = file.OpenResourceFork(fsRdWrPerm);
        EXPECT_EQ(CurResFile(), ref);
        {
            // Given a file, the guard saves the current one and switches to the new one; without
            // an argument, as below, it only saves.
            StCurResFile save(before);
            EXPECT_EQ(CurResFile(), before);
        }
        EXPECT_EQ(CurResFile(), ref);
        {
            StCurResFile save;
            Handle data = NewHandle(4);
            std::memcpy(*data, "abcd", 4);
            // AddResource writes to the current resource file, so it must come before UseResFile
            // below. Afterwards the handle belongs to the resource map and the test must not
            // dispose of it.
            AddResource(data, 'Info', 210, nullptr);
            ASSERT_EQ(ResError(), noErr);
            UseResFile(before);
        }
        EXPECT_EQ(CurResFile(), ref);
        {
            StResource info('Info', 210);
            EXPECT_EQ(GetHandleSize(info), 4);
        }
        {
            // A string list: count, then Pascal strings; LStr255(id, index) reads item index.
            const unsigned char list[] = {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'};
            Handle strings = NewHandle(sizeof list);
            std::memcpy(*strings, list, sizeof list);
            AddResource(strings, 'STR#', 16051, nullptr);
            ASSERT_EQ(ResError(), noErr);
            // Items count from 1: index 2 is "two", and index 3 lies past the count of 2 and gives
            // an empty string, not an error.
            const LStr255 second(16051, 2), missing(16051, 3);
            EXPECT_TRUE(second == "two");
            EXPECT_EQ(missing.Length(), 0);
        }
        // The third argument decides how a missing resource is reported: false leaves an invalid
        // guard to be checked with IsValid, true throws resNotFound.
        StResource missing('Info', 211, false);
        EXPECT_FALSE(missing.IsValid());
        try {
            StResource absent('Info', 211, true, true);
            ADD_FAILURE() << "missing resource";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), resNotFound);
        }
    }
    EXPECT_EQ(CurResFile(), before);  // closing the fork left the chain as it was
    platform::files::ForgetDirectoryTables();
}

} // namespace
