// The virtual functions of the classes other code derives from sit in the class library's
// order: read back from the Itanium C++ ABI's member-function pointers (1 + byte offset of
// the vtable slot for a virtual function; the virtual destructor takes slots 0 and 1).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LFile.h"
#include "platform/powerplant/LStream.h"

namespace {

// Gives the vtable index of a virtual function without calling it or needing an object. With
// 8-byte pointers, the function right after the two destructor entries is at byte offset 16, so
// the first word holds 17 and (17 - 1) / 8 = 2. The arithmetic means nothing for a function that
// is not virtual.
template <class F> long Slot(F member)
{
    // A member-function pointer is two words in this ABI; a platform with another layout fails to
    // compile here instead of giving wrong numbers.
    static_assert(sizeof(F) == 2 * sizeof(long));
    long words[2];
    std::memcpy(words, &member, sizeof words);
    return (words[0] - 1) / long(sizeof(void*));
}

// Derives from LCommander because C++ lets a protected member's address be taken only through the
// derived class. It overrides nothing, so the slots are those of LCommander itself.
struct CommanderSlots : LCommander {
    static std::vector<long> Slots()
    {
        // The order of this list is the order being checked. A virtual function inserted among
        // these moves the later ones up and breaks the run, so a new one has to be listed here at
        // its place.
        return {
            Slot(&LCommander::SetSuperCommander), Slot(&LCommander::AllowSubRemoval),
            Slot(&LCommander::AttemptQuit), Slot(&LCommander::RestoreTarget),
            Slot(&LCommander::GetLatentSub), Slot(&LCommander::SetLatentSub),
            Slot(&LCommander::ProcessCommand), Slot(&LCommander::ObeyCommand),
            Slot(&LCommander::ProcessCommandStatus), Slot(&LCommander::FindCommandStatus),
            Slot(&LCommander::ProcessKeyPress), Slot(&LCommander::HandleKeyPress),
            Slot(&LCommander::PostAction), Slot(&CommanderSlots::AddSubCommander),
            Slot(&CommanderSlots::RemoveSubCommander), Slot(&CommanderSlots::AttemptQuitSelf),
            Slot(&CommanderSlots::AllowBeTarget), Slot(&CommanderSlots::AllowDontBeTarget),
            Slot(&CommanderSlots::BeTarget), Slot(&CommanderSlots::DontBeTarget),
            Slot(&CommanderSlots::PutOnDuty), Slot(&CommanderSlots::TakeOffDuty),
            Slot(&CommanderSlots::SubTargetChanged),
        };
    }
};

// For example, first 2 and count 3 give {2, 3, 4}.
std::vector<long> Consecutive(long first, size_t count)
{
    std::vector<long> slots;
    for (size_t i = 0; i < count; ++i)
        slots.push_back(first + long(i));
    return slots;
}

TEST(SlotOrder, Commander)
{
    const auto slots = CommanderSlots::Slots();
    EXPECT_EQ(slots, Consecutive(2, slots.size()));  // 24 with the two destructor entries
}

TEST(SlotOrder, StreamFileAndAttachable)
{
    // SetMarker, GetMarker, SetLength and GetLength each have a 32-bit and a 64-bit form, and the
    // casts pick one of them. With PutBytes and GetBytes that makes ten functions, slots 2 to 11.
    const std::vector<long> stream = {
        Slot(static_cast<void (LStream::*)(SInt32, EStreamFrom)>(&LStream::SetMarker)),
        Slot(static_cast<void (LStream::*)(SInt64, EStreamFrom)>(&LStream::SetMarker)),
        Slot(static_cast<SInt32 (LStream::*)() const>(&LStream::GetMarker)),
        Slot(static_cast<void (LStream::*)(SInt64*) const>(&LStream::GetMarker)),
        Slot(static_cast<void (LStream::*)(SInt32)>(&LStream::SetLength)),
        Slot(static_cast<void (LStream::*)(SInt64)>(&LStream::SetLength)),
        Slot(static_cast<SInt32 (LStream::*)() const>(&LStream::GetLength)),
        Slot(static_cast<void (LStream::*)(SInt64*) const>(&LStream::GetLength)),
        Slot(&LStream::PutBytes),
        Slot(&LStream::GetBytes),
    };
    EXPECT_EQ(stream, Consecutive(2, stream.size()));

    // Ten functions again, so slots 2 to 11.
    const std::vector<long> file = {
        Slot(&LFile::SetSpecifier),  Slot(&LFile::MakeAlias),        Slot(&LFile::CreateNewFile),
        Slot(&LFile::CreateNewDataFile), Slot(&LFile::OpenDataFork), Slot(&LFile::CloseDataFork),
        Slot(&LFile::ReadDataFork),  Slot(&LFile::WriteDataFork),    Slot(&LFile::OpenResourceFork),
        Slot(&LFile::CloseResourceFork),
    };
    EXPECT_EQ(file, Consecutive(2, file.size()));

    // Four functions, slots 2 to 5; the numbers hold for LAttachable's own table, whatever a
    // derived class puts in front of it.
    const std::vector<long> attachable = {
        Slot(&LAttachable::AddAttachment), Slot(&LAttachable::RemoveAttachment),
        Slot(&LAttachable::RemoveAllAttachments), Slot(&LAttachable::ExecuteAttachments),
    };
    EXPECT_EQ(attachable, Consecutive(2, attachable.size()));
}

} // namespace
