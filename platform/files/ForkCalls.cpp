// Opening and using forks: the classic calls (32-bit positions) and the fork interface (64-bit).
#include <climits>
#include <cstring>

#include "platform/files/FSRefs.h"
#include "platform/files/MacFiles.h"
#include "platform/files/MacNames.h"
#include "platform/files/OpenForks.h"
#include "platform/files/PathResolver.h"
#include "platform/files/PosixBridge.h"

#include <sys/stat.h>

using namespace platform::files;

namespace {

// Compared with the name callers pass to FSOpenFork and handed out by FSGetResourceForkName, so a
// name obtained from one is accepted by the other.
constexpr char kResourceForkName[] = "RESOURCE_FORK";

// Common body of FSpOpenDF and FSpOpenRF; resourceFork is the only thing in which they differ.
OSErr OpenBySpec(const FSSpec* spec, bool resourceFork, SInt8 permission, SInt16* refNum)
{
    if (!spec || !refNum)
        return paramErr;
    Location location;
    if (OSErr err = LocationFromSpec(*spec, location); err != noErr)
        return err;
    return OpenFork(location, resourceFork, permission, *refNum);
}

// Counterpart of OpenBySpec for callers that give a volume, directory and name. The name is not
// tested here but left to ResolveMacPath.
OSErr OpenByName(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, bool resourceFork, SInt8 permission,
                 SInt16* refNum)
{
    if (!refNum)
        return paramErr;
    Location location;
    if (OSErr err = ResolveMacPath(vRefNum, dirID, fileName, location); err != noErr)
        return err;
    return OpenFork(location, resourceFork, permission, *refNum);
}

// Squeezes a 64-bit position or size into the classic calls' 32 bits. 3,000,000,000 comes back as
// 2,147,483,647 instead of wrapping to a negative number. Only the upper end is limited, as sizes
// and marks are not negative.
SInt32 Clamp32(SInt64 value) { return value > INT32_MAX ? INT32_MAX : SInt32(value); }

OSErr ForkName(const char* text, HFSUniStr255* name)
{
    if (!name)
        return paramErr;
    // The length counts UTF-16 units and no terminator is written. Widening char by char is enough
    // because the names passed in are plain ASCII; the empty text gives length 0, the data fork's
    // name.
    name->length = UInt16(std::strlen(text));
    for (UInt16 i = 0; i < name->length; ++i)
        name->unicode[i] = UniChar(text[i]);
    return noErr;
}

} // namespace

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum)
{
    return OpenBySpec(spec, false, permission, refNum);
}

OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, SInt16* refNum)
{
    return OpenBySpec(spec, true, permission, refNum);
}

OSErr HOpen(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16* refNum)
{
    return OpenByName(vRefNum, dirID, fileName, false, permission, refNum);
}

// Opens the data fork exactly as HOpen does.
OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16* refNum)
{
    return OpenByName(vRefNum, dirID, fileName, false, permission, refNum);
}

OSErr HOpenRF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16* refNum)
{
    return OpenByName(vRefNum, dirID, fileName, true, permission, refNum);
}

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr)
{
    // count is signed; a negative value must be refused before the cast to UInt64 turns it into an
    // enormous request.
    if (!count || *count < 0)
        return paramErr;
    UInt64 done = 0;
    // Reads from the current mark, so the offset is 0. The count is stored whatever the result, so
    // after a read that stops early the caller still learns how many bytes arrived.
    OSErr err = ReadFork(refNum, fsAtMark, 0, UInt64(*count), buffPtr, done);
    *count = SInt32(done);
    return err;
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr)
{
    if (!count || *count < 0)
        return paramErr;
    UInt64 done = 0;
    // As in FSRead, count is replaced by the number of bytes actually written even when an error
    // is returned.
    OSErr err = WriteFork(refNum, fsAtMark, 0, UInt64(*count), buffPtr, done);
    *count = SInt32(done);
    return err;
}

OSErr GetFPos(SInt16 refNum, SInt32* filePos)
{
    if (!filePos)
        return paramErr;
    SInt64 position = 0;
    OSErr err = GetForkPosition(refNum, position);
    *filePos = Clamp32(position);
    return err;
}

OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff)
{
    // The classic modes run from fsAtMark to fsFromMark without gaps, so a range test covers them.
    // It also keeps negative values from reaching the UInt16 cast below.
    if (posMode < fsAtMark || posMode > fsFromMark)
        return paramErr;
    // Staying at the mark moves nothing and posOff is ignored. Asking for the position still
    // reports a bad refNum.
    if (posMode == fsAtMark) {
        SInt64 ignored;
        return GetForkPosition(refNum, ignored);
    }
    return SetForkPosition(refNum, UInt16(posMode), posOff);
}

OSErr GetEOF(SInt16 refNum, SInt32* logEOF)
{
    if (!logEOF)
        return paramErr;
    SInt64 size = 0;
    OSErr err = GetForkSize(refNum, size);
    *logEOF = Clamp32(size);
    return err;
}

OSErr SetEOF(SInt16 refNum, SInt32 logEOF)
{
    if (logEOF < 0)
        return posErr;
    // fsFromStart makes logEOF the new absolute size, not a change to the present one.
    return SetForkSize(refNum, fsFromStart, logEOF);
}

OSErr FSClose(SInt16 refNum) { return CloseFork(refNum); }

// Describes an open fork by its reference number. It tries the live fork first, then an access
// path that is only reserved. Each result, including errors after the null test, is stored in
// ioResult as well as returned, since callers of parameter block calls may look at either.
OSErr PBGetFCBInfoSync(FCBPBPtr pb)
{
    if (!pb)
        return paramErr;
    // Only the lookup by number: nothing here walks every open path.
    if (pb->ioFCBIndx != 0)
        return pb->ioResult = paramErr;
    // Zeroed so that the output fields have defined values whichever branch fills them; on the
    // reserved path the mark stays 0.
    FSSpec owner{};
    bool resource = false;
    SInt64 size = 0, mark = 0;
    std::string reservedPath;
    if (ForkOwner(pb->ioRefNum, owner, resource) == noErr) {
        GetForkSize(pb->ioRefNum, size);
        GetForkPosition(pb->ioRefNum, mark);
    } else if (ReservedAccessPath(pb->ioRefNum, reservedPath, resource)) {
        // An open file that moved away still answers with its name.
        if (OSErr err = SpecFromPath(reservedPath, owner); err != noErr && err != fnfErr)
            return pb->ioResult = err;
        // The size is found by path here. The resource fork is read whole just to count its bytes,
        // while the data fork's size comes from stat. If either fails, the size stays 0 and the
        // call still succeeds.
        if (resource) {
            std::vector<UInt8> bytes;
            if (ReadResourceFork(reservedPath, bytes) == noErr)
                size = SInt64(bytes.size());
        } else if (struct stat st {}; stat(reservedPath.c_str(), &st) == 0) {
            size = st.st_size;
        }
    } else {
        // Neither an open fork nor a reserved path has this number.
        return pb->ioResult = rfNumErr;
    }
    // The name pointer is optional. A Pascal string is copied with its length byte, so a name of 5
    // characters takes 6 bytes in the caller's buffer.
    if (pb->ioNamePtr)
        std::memcpy(pb->ioNamePtr, owner.name, size_t(owner.name[0]) + 1);
    pb->ioVRefNum = owner.vRefNum;
    pb->ioFCBVRefNum = owner.vRefNum;
    pb->ioFCBParID = owner.parID;
    pb->ioFCBFlNm = 0;  // files have no ids of their own
    // Only the resource bit is ever reported; 0 means a data fork.
    pb->ioFCBFlags = SInt16(resource ? kioFCBResourceMask : 0);
    pb->ioFCBStBlk = 0;
    pb->ioFCBEOF = Clamp32(size);
    // No allocation blocks are modelled, so the physical length equals the logical one, and the
    // start block and clump size are 0.
    pb->ioFCBPLen = Clamp32(size);
    pb->ioFCBCrPs = Clamp32(mark);
    pb->ioFCBClpSiz = 0;
    return pb->ioResult = noErr;
}

OSErr FlushVol(ConstStr63Param volName, SInt16 vRefNum)
{
    Volume volume;
    // Name and number are first resolved to one volume. The flush then uses that volume's own
    // reference number, not the argument, which may be some other way of naming it.
    if (OSErr err = FindVolumeByNameOrNumber(volName, vRefNum, volume); err != noErr)
        return err;
    return FlushForksOnVolume(volume.vRefNum);
}

OSErr FSGetDataForkName(HFSUniStr255* dataForkName) { return ForkName("", dataForkName); }

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName) { return ForkName(kResourceForkName, resourceForkName); }

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum)
{
    // A null name is accepted only with length 0, which selects the data fork.
    if (!forkRefNum || (forkNameLength > 0 && !forkName))
        return paramErr;
    bool resourceFork = false;
    if (forkNameLength > 0) {
        bool ok = false;
        // The name comes with a length, not a terminator. Text that cannot be converted is treated
        // like an unknown fork name, and both are refused before the ref is looked at.
        const std::string name = Utf16ToUtf8(forkName, forkNameLength, ok);
        if (!ok || name != kResourceForkName)
            return errFSForkNotFound;  // only the data and the resource fork exist here
        resourceFork = true;
    }
    Location location;
    if (OSErr err = LocationFromRef(ref, location); err != noErr)
        return err;
    return OpenFork(location, resourceFork, permissions, *forkRefNum);
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount)
{
    // Position mode and offset go to ReadFork unchanged, unlike in FSRead, which is tied to the
    // mark. The byte count is optional for the caller, so it is gathered in a local and handed
    // over even on an error.
    UInt64 done = 0;
    OSErr err = ReadFork(forkRefNum, positionMode, positionOffset, requestCount, buffer, done);
    if (actualCount)
        *actualCount = ByteCount(done);
    return err;
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount)
{
    UInt64 done = 0;
    OSErr err = WriteFork(forkRefNum, positionMode, positionOffset, requestCount, buffer, done);
    if (actualCount)
        *actualCount = ByteCount(done);
    return err;
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position)
{
    if (!position)
        return paramErr;
    return GetForkPosition(forkRefNum, *position);
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    // The mode is passed on unchecked by this layer and the offset keeps its 64 bits, whereas
    // SetFPos tests the mode first and takes 32 bits.
    return SetForkPosition(forkRefNum, positionMode, positionOffset);
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize)
{
    if (!forkSize)
        return paramErr;
    return GetForkSize(forkRefNum, *forkSize);
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    // Takes a mode and offset, so a size can be given relative to another point; SetEOF accepts
    // only an absolute size.
    return SetForkSize(forkRefNum, positionMode, positionOffset);
}

OSErr FSFlushFork(FSIORefNum forkRefNum) { return FlushFork(forkRefNum); }

// The same CloseFork serves FSClose, so classic and fork calls work on one set of reference
// numbers.
OSErr FSCloseFork(FSIORefNum forkRefNum) { return CloseFork(forkRefNum); }
