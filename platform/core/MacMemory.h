// Memory Manager: one allocator for the whole process. Pointers and handles made here may be
// disposed of by any library of the process (the TWAIN client disposes of the source's handles).
//
// Result codes (MemError, process-wide): nilHandleErr for a nil handle or an empty one where a
// block is needed, memWZErr for a handle or pointer already disposed of, memAdrErr for one this
// allocator never made, memFullErr when the room is not there (also for a negative size, and
// for growing a locked handle or a pointer past the room it has: neither ever moves),
// memLockedErr for moving or reallocating a locked handle, memPurErr for emptying a locked one.
#pragma once

#include "platform/core/MacTypes.h"

// Handle state bits as HGetState answers them.
enum : SInt8 { kHandleLockedBit = 7, kHandlePurgeableBit = 6, kHandleIsResourceBit = 5 };

// The Mac calls keep C linkage and their own names, as on the Mac: a client written in C, or one
// calling through a foreign-function interface, disposes of the source's handles with them.
extern "C" {

OSErr MemError();

Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
void SetPtrSize(Ptr p, Size newSize);

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
Handle NewEmptyHandle();
Handle TempNewHandle(Size byteCount, OSErr* resultCode);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void SetHandleSize(Handle h, Size newSize);
void EmptyHandle(Handle h);
void ReallocateHandle(Handle h, Size byteCount);
Handle RecoverHandle(Ptr p);
void HLock(Handle h);
void HLockHi(Handle h);
void HUnlock(Handle h);
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 flags);
void HPurge(Handle h);
void HNoPurge(Handle h);
void HSetRBit(Handle h);
void HClrRBit(Handle h);
void MoveHHi(Handle h);
OSErr HandToHand(Handle* theHndl);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, SInt32 size);
OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, SInt32 size);
OSErr HandAndHand(Handle hand1, Handle hand2);
OSErr PtrAndHand(const void* ptr1, Handle hand2, SInt32 size);

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount);
void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);
void BlockZero(void* destPtr, Size byteCount);

Size TempFreeMem();
Size FreeMem();
Size MaxBlock();
void MoreMasters();
void MaxApplZone();

}  // extern "C"

// True when h is a live handle of this allocator (foreign and disposed handles answer false).
bool IsValidHandle(Handle h);

// Test hooks: what TempFreeMem/FreeMem/MaxBlock report (a negative value restores the default:
// a large figure, or what is left under the cap), and a cap on the bytes the allocator hands
// out (0 lifts the cap), so tests can make allocations fail.
void MemTestSetFreeMem(Size bytes);
void MemTestSetAllocationLimit(Size bytes);
