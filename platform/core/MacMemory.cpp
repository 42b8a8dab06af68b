// The Memory Manager over malloc. One allocator for the process, behind one lock, with a
// registry of every master pointer and pointer block it made, so that a disposed or foreign
// handle or pointer answers a result code instead of touching memory that is not ours.
//
// Master pointers live in blocks that are never returned to the system (as on the Mac, where
// MoreMasters adds master pointer blocks to the heap). A freed master pointer goes to the back of
// a queue, so a just-disposed handle is not handed out again at once and is recognised as free.

#include "platform/core/MacMemory.h"

#include "platform/core/MacErrors.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr SInt8 kLockedFlag = SInt8(1 << kHandleLockedBit);
constexpr SInt8 kPurgeableFlag = SInt8(1 << kHandlePurgeableBit);
constexpr SInt8 kResourceFlag = SInt8(1 << kHandleIsResourceBit);
constexpr SInt8 kStateFlags = SInt8(kLockedFlag | kPurgeableFlag | kResourceFlag);

constexpr size_t kMastersPerBlock = 128;
// Addresses of disposed pointer blocks remembered, so that a second DisposePtr answers memWZErr.
constexpr size_t kRememberedFreedPtrs = 4096;
// What FreeMem and friends report unless a test says otherwise: far above the 5 MB the
// image code asks for before it chooses temporary memory.
constexpr Size kDefaultFreeMem = 0x40000000;

struct MasterSlot {
    bool live = false;
    Size size = 0;      // logical size of the block
    Size capacity = 0;  // bytes the block really holds (a locked block can grow into them)
    SInt8 flags = 0;
};

struct PtrBlock {
    Size size = 0;
    Size capacity = 0;
};

std::atomic<OSErr> g_memError{noErr};

void setError(OSErr err) { g_memError.store(err, std::memory_order_relaxed); }

class Allocator {
public:
    std::mutex mutex;

    // --- accounting -----------------------------------------------------------------------
    Size limit = 0;           // 0: no cap
    Size freeMemOverride = -1;
    int64_t bytesInUse = 0;

    bool fits(Size extra) const
    {
        if (limit <= 0)
            return true;
        return bytesInUse + extra <= limit;
    }

    // malloc under the cap; purges purgeable handles when the cap is in the way, as the
    // real manager purges to make room.
    char* allocate(Size bytes, bool clear)
    {
        if (!fits(bytes))
            purgeFor(bytes);
        if (!fits(bytes))
            return nullptr;
        size_t n = bytes > 0 ? size_t(bytes) : 1;
        char* block = static_cast<char*>(clear ? std::calloc(n, 1) : std::malloc(n));
        if (block)
            bytesInUse += bytes;
        return block;
    }

    char* reallocate(char* block, Size oldCapacity, Size newBytes)
    {
        Size extra = newBytes > oldCapacity ? newBytes - oldCapacity : 0;
        if (!fits(extra))
            purgeFor(extra);
        if (!fits(extra))
            return nullptr;
        char* moved = static_cast<char*>(std::realloc(block, newBytes > 0 ? size_t(newBytes) : 1));
        if (moved)
            bytesInUse += int64_t(newBytes) - oldCapacity;
        return moved;
    }

    void release(char* block, Size capacity)
    {
        std::free(block);
        bytesInUse -= capacity;
    }

    Size freeMem() const
    {
        if (freeMemOverride >= 0)
            return freeMemOverride;
        if (limit > 0)
            return bytesInUse >= limit ? 0 : Size(limit - bytesInUse);
        return kDefaultFreeMem;
    }

    // --- master pointers ------------------------------------------------------------------
    std::vector<std::unique_ptr<Ptr[]>> masterBlocks;
    std::unordered_map<Handle, MasterSlot> slots;  // every master pointer ever made
    std::deque<Handle> freeMasters;
    std::unordered_map<Ptr, Handle> blockOwner;  // block address -> its handle (RecoverHandle)

    void addMasters()
    {
        auto block = std::make_unique<Ptr[]>(kMastersPerBlock);
        for (size_t i = 0; i < kMastersPerBlock; ++i) {
            Handle h = &block[i];
            block[i] = nullptr;
            slots.emplace(h, MasterSlot{});
            freeMasters.push_back(h);
        }
        masterBlocks.push_back(std::move(block));
    }

    Handle takeMaster()
    {
        if (freeMasters.empty())
            addMasters();
        Handle h = freeMasters.front();
        freeMasters.pop_front();
        MasterSlot& slot = slots[h];
        slot = MasterSlot{};
        slot.live = true;
        *h = nullptr;
        return h;
    }

    void giveBackMaster(Handle h)
    {
        MasterSlot& slot = slots[h];
        if (*h) {
            blockOwner.erase(*h);
            release(*h, slot.capacity);
        }
        *h = nullptr;
        slot = MasterSlot{};
        freeMasters.push_back(h);
    }

    // The live slot of h, or null with MemError set: nilHandleErr for nil, memWZErr for a
    // master pointer of ours that is free (disposed), memAdrErr for an address not ours.
    MasterSlot* liveSlot(Handle h)
    {
        if (!h) {
            setError(nilHandleErr);
            return nullptr;
        }
        auto it = slots.find(h);
        if (it == slots.end()) {
            setError(memAdrErr);
            return nullptr;
        }
        if (!it->second.live) {
            setError(memWZErr);
            return nullptr;
        }
        return &it->second;
    }

    void setBlock(Handle h, MasterSlot& slot, char* block, Size size, Size capacity)
    {
        if (*h && *h != block)
            blockOwner.erase(*h);
        *h = block;
        slot.size = size;
        slot.capacity = capacity;
        if (block)
            blockOwner[block] = h;
    }

    // Empties unlocked purgeable handles until `bytes` more fit under the cap.
    void purgeFor(Size bytes)
    {
        for (auto& [h, slot] : slots) {
            if (fits(bytes))
                return;
            if (slot.live && *h && (slot.flags & kPurgeableFlag) && !(slot.flags & kLockedFlag)) {
                blockOwner.erase(*h);
                release(*h, slot.capacity);
                *h = nullptr;
                slot.size = slot.capacity = 0;
            }
        }
    }

    // --- pointers -------------------------------------------------------------------------
    std::unordered_map<Ptr, PtrBlock> ptrs;
    // Freed addresses are kept as numbers: they are never dereferenced again.
    std::unordered_set<uintptr_t> freedPtrs;
    std::deque<uintptr_t> freedOrder;

    void rememberFreed(uintptr_t p)
    {
        if (freedPtrs.insert(p).second)
            freedOrder.push_back(p);
        while (freedOrder.size() > kRememberedFreedPtrs) {
            freedPtrs.erase(freedOrder.front());
            freedOrder.pop_front();
        }
    }

    void forgetFreed(Ptr p)
    {
        // The address came back from malloc: it names a live block again. The deque entry
        // stays until it ages out; erasing it from the set is what counts.
        freedPtrs.erase(reinterpret_cast<uintptr_t>(p));
    }

    // The live block of p, or null with MemError set (memWZErr for a disposed block,
    // memAdrErr for an address that is not the start of one of ours).
    PtrBlock* livePtr(Ptr p)
    {
        if (!p) {
            setError(nilHandleErr);
            return nullptr;
        }
        auto it = ptrs.find(p);
        if (it == ptrs.end()) {
            setError(freedPtrs.count(reinterpret_cast<uintptr_t>(p)) ? memWZErr : memAdrErr);
            return nullptr;
        }
        return &it->second;
    }

    Handle newHandle(Size byteCount, bool clear)
    {
        if (byteCount < 0) {
            setError(memFullErr);
            return nullptr;
        }
        char* block = allocate(byteCount, clear);
        if (!block) {
            setError(memFullErr);
            return nullptr;
        }
        Handle h = takeMaster();
        setBlock(h, slots[h], block, byteCount, byteCount);
        setError(noErr);
        return h;
    }

    // Resizes the handle's block; a locked block never moves. Sets MemError.
    bool resize(Handle h, MasterSlot& slot, Size newSize)
    {
        if (newSize < 0) {
            setError(memFullErr);
            return false;
        }
        if (!*h) {
            // An empty (purged) handle gets a fresh block, as ReallocateHandle would.
            char* block = allocate(newSize, false);
            if (!block) {
                setError(memFullErr);
                return false;
            }
            setBlock(h, slot, block, newSize, newSize);
            setError(noErr);
            return true;
        }
        if (newSize <= slot.capacity && (slot.flags & kLockedFlag)) {
            slot.size = newSize;
            setError(noErr);
            return true;
        }
        if (slot.flags & kLockedFlag) {
            // Growing would move the block; a locked block stays where it is.
            setError(memFullErr);
            return false;
        }
        blockOwner.erase(*h);
        char* block = reallocate(*h, slot.capacity, newSize);
        if (!block) {
            blockOwner[*h] = h;
            setError(memFullErr);
            return false;
        }
        *h = nullptr;
        setBlock(h, slot, block, newSize, newSize);
        setError(noErr);
        return true;
    }

    // Appends `count` bytes from `src` to the handle; src may point into the handle itself.
    OSErr append(Handle h, const void* src, Size count)
    {
        MasterSlot* slot = liveSlot(h);
        if (!slot)
            return MemError();
        if (count < 0) {
            setError(paramErr);
            return paramErr;
        }
        if (count > 0 && !src) {
            setError(nilHandleErr);
            return nilHandleErr;
        }
        Size oldSize = slot->size;
        if (int64_t(oldSize) + count > std::numeric_limits<Size>::max()) {
            setError(memFullErr);
            return memFullErr;
        }
        // Remember where the source sits in our own block, since resizing may move it.
        const char* s = static_cast<const char*>(src);
        bool inside = *h && s >= *h && s < *h + oldSize;
        ptrdiff_t offset = inside ? s - *h : 0;
        if (!resize(h, *slot, oldSize + count))
            return MemError();
        if (count > 0)
            std::memmove(*h + oldSize, inside ? *h + offset : s, size_t(count));
        setError(noErr);
        return noErr;
    }
};

Allocator& allocator()
{
    // Never destroyed: handles may be disposed of by static destructors of other libraries.
    static Allocator* instance = new Allocator;
    return *instance;
}

using Lock = std::lock_guard<std::mutex>;

}  // namespace

OSErr MemError() { return g_memError.load(std::memory_order_relaxed); }

// --- pointers -------------------------------------------------------------------------------

static Ptr newPtr(Size byteCount, bool clear)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    if (byteCount < 0) {
        setError(memFullErr);
        return nullptr;
    }
    char* block = a.allocate(byteCount, clear);
    if (!block) {
        setError(memFullErr);
        return nullptr;
    }
    a.ptrs[block] = PtrBlock{byteCount, byteCount};
    a.forgetFreed(block);
    setError(noErr);
    return block;
}

Ptr NewPtr(Size byteCount) { return newPtr(byteCount, false); }
Ptr NewPtrClear(Size byteCount) { return newPtr(byteCount, true); }

void DisposePtr(Ptr p)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    if (!p) {
        setError(noErr);
        return;
    }
    PtrBlock* block = a.livePtr(p);
    if (!block)
        return;
    Size capacity = block->capacity;
    a.ptrs.erase(p);
    a.rememberFreed(reinterpret_cast<uintptr_t>(p));
    a.release(p, capacity);
    setError(noErr);
}

Size GetPtrSize(Ptr p)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    PtrBlock* block = a.livePtr(p);
    if (!block)
        return 0;
    setError(noErr);
    return block->size;
}

void SetPtrSize(Ptr p, Size newSize)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    PtrBlock* block = a.livePtr(p);
    if (!block)
        return;
    // A pointer block never moves: it can shrink, and grow back only into the room it had.
    if (newSize < 0 || newSize > block->capacity) {
        setError(memFullErr);
        return;
    }
    block->size = newSize;
    setError(noErr);
}

// --- handles --------------------------------------------------------------------------------

Handle NewHandle(Size byteCount)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    return a.newHandle(byteCount, false);
}

Handle NewHandleClear(Size byteCount)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    return a.newHandle(byteCount, true);
}

Handle NewEmptyHandle()
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    Handle h = a.takeMaster();
    setError(noErr);
    return h;
}

Handle TempNewHandle(Size byteCount, OSErr* resultCode)
{
    Handle h = NewHandle(byteCount);
    if (resultCode)
        *resultCode = MemError();
    return h;
}

void DisposeHandle(Handle h)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    if (!h) {
        setError(noErr);
        return;
    }
    if (!a.liveSlot(h))
        return;
    a.giveBackMaster(h);
    setError(noErr);
}

Size GetHandleSize(Handle h)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(h);
    if (!slot)
        return 0;
    if (!*h) {
        setError(nilHandleErr);
        return 0;
    }
    setError(noErr);
    return slot->size;
}

void SetHandleSize(Handle h, Size newSize)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(h);
    if (!slot)
        return;
    a.resize(h, *slot, newSize);
}

void EmptyHandle(Handle h)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(h);
    if (!slot)
        return;
    if (slot->flags & kLockedFlag) {
        setError(memPurErr);
        return;
    }
    if (*h) {
        a.blockOwner.erase(*h);
        a.release(*h, slot->capacity);
        *h = nullptr;
    }
    slot->size = slot->capacity = 0;
    setError(noErr);
}

void ReallocateHandle(Handle h, Size byteCount)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(h);
    if (!slot)
        return;
    if (*h && (slot->flags & kLockedFlag)) {
        setError(memLockedErr);
        return;
    }
    if (byteCount < 0) {
        setError(memFullErr);
        return;
    }
    if (*h) {
        a.blockOwner.erase(*h);
        a.release(*h, slot->capacity);
        *h = nullptr;
        slot->size = slot->capacity = 0;
    }
    // The new block is unlocked and unpurgeable; the resource bit stays.
    slot->flags &= kResourceFlag;
    char* block = a.allocate(byteCount, false);
    if (!block) {
        setError(memFullErr);
        return;
    }
    a.setBlock(h, *slot, block, byteCount, byteCount);
    setError(noErr);
}

Handle RecoverHandle(Ptr p)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    if (!p) {
        setError(nilHandleErr);
        return nullptr;
    }
    auto it = a.blockOwner.find(p);
    if (it == a.blockOwner.end()) {
        setError(memAdrErr);
        return nullptr;
    }
    setError(noErr);
    return it->second;
}

static void changeFlags(Handle h, SInt8 set, SInt8 clear, bool needsBlock)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(h);
    if (!slot)
        return;
    if (needsBlock && !*h) {
        setError(nilHandleErr);
        return;
    }
    slot->flags = SInt8((slot->flags & ~clear) | set);
    setError(noErr);
}

void HLock(Handle h) { changeFlags(h, kLockedFlag, 0, true); }
void HUnlock(Handle h) { changeFlags(h, 0, kLockedFlag, true); }
void HPurge(Handle h) { changeFlags(h, kPurgeableFlag, 0, true); }
void HNoPurge(Handle h) { changeFlags(h, 0, kPurgeableFlag, true); }
void HSetRBit(Handle h) { changeFlags(h, kResourceFlag, 0, false); }
void HClrRBit(Handle h) { changeFlags(h, 0, kResourceFlag, false); }

void MoveHHi(Handle h)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(h);
    if (!slot)
        return;
    if (!*h) {
        setError(nilHandleErr);
        return;
    }
    if (slot->flags & kLockedFlag) {
        setError(memLockedErr);
        return;
    }
    // There is no heap top to move to: the block stays where malloc put it.
    setError(noErr);
}

void HLockHi(Handle h)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(h);
    if (!slot)
        return;
    if (!*h) {
        setError(nilHandleErr);
        return;
    }
    // Locking an already locked handle high is fine: it is where it will stay.
    slot->flags |= kLockedFlag;
    setError(noErr);
}

SInt8 HGetState(Handle h)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(h);
    if (!slot)
        return 0;
    setError(noErr);
    return slot->flags;
}

void HSetState(Handle h, SInt8 flags)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(h);
    if (!slot)
        return;
    slot->flags = SInt8(flags & kStateFlags);
    setError(noErr);
}

bool IsValidHandle(Handle h)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    auto it = h ? a.slots.find(h) : a.slots.end();
    return it != a.slots.end() && it->second.live;
}

// --- copies between handles and pointers ----------------------------------------------------

OSErr HandToHand(Handle* theHndl)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    if (!theHndl) {
        setError(paramErr);
        return paramErr;
    }
    Handle src = *theHndl;
    MasterSlot* slot = a.liveSlot(src);
    if (!slot)
        return MemError();
    if (!*src) {
        setError(nilHandleErr);
        return nilHandleErr;
    }
    Size size = slot->size;
    Handle copy = a.newHandle(size, false);
    if (!copy)
        return MemError();
    if (size > 0)
        std::memcpy(*copy, *src, size_t(size));
    *theHndl = copy;
    setError(noErr);
    return noErr;
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, SInt32 size)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    if (!dstHndl || size < 0 || (size > 0 && !srcPtr)) {
        setError(paramErr);
        return paramErr;
    }
    Handle h = a.newHandle(size, false);
    if (!h) {
        *dstHndl = nullptr;
        return MemError();
    }
    if (size > 0)
        std::memcpy(*h, srcPtr, size_t(size));
    *dstHndl = h;
    setError(noErr);
    return noErr;
}

OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, SInt32 size)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot = a.liveSlot(dstHndl);
    if (!slot)
        return MemError();
    if (size < 0 || (size > 0 && !srcPtr)) {
        setError(paramErr);
        return paramErr;
    }
    // The source may lie inside the destination's own block.
    std::vector<char> copy(static_cast<const char*>(srcPtr),
                           static_cast<const char*>(srcPtr) + (size > 0 ? size : 0));
    if (!a.resize(dstHndl, *slot, size))
        return MemError();
    if (size > 0)
        std::memcpy(*dstHndl, copy.data(), size_t(size));
    setError(noErr);
    return noErr;
}

OSErr HandAndHand(Handle hand1, Handle hand2)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    MasterSlot* slot1 = a.liveSlot(hand1);
    if (!slot1)
        return MemError();
    if (!*hand1) {
        setError(nilHandleErr);
        return nilHandleErr;
    }
    return a.append(hand2, *hand1, slot1->size);
}

OSErr PtrAndHand(const void* ptr1, Handle hand2, SInt32 size)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    return a.append(hand2, ptr1, size);
}

// --- block moves ----------------------------------------------------------------------------

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount)
{
    if (byteCount <= 0 || !srcPtr || !destPtr)
        return;
    std::memmove(destPtr, srcPtr, size_t(byteCount));
}

void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount)
{
    BlockMove(srcPtr, destPtr, byteCount);
}

void BlockZero(void* destPtr, Size byteCount)
{
    if (byteCount <= 0 || !destPtr)
        return;
    std::memset(destPtr, 0, size_t(byteCount));
}

// --- zone queries ---------------------------------------------------------------------------

Size TempFreeMem()
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    return a.freeMem();
}

Size FreeMem() { return TempFreeMem(); }
Size MaxBlock() { return TempFreeMem(); }

void MoreMasters()
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    a.addMasters();
    setError(noErr);
}

void MaxApplZone() { setError(noErr); }

void MemTestSetFreeMem(Size bytes)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    a.freeMemOverride = bytes;
}

void MemTestSetAllocationLimit(Size bytes)
{
    Allocator& a = allocator();
    Lock lock(a.mutex);
    a.limit = bytes > 0 ? bytes : 0;
}
