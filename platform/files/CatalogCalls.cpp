// Catalog information: PBGetCatInfo for FSSpec-style callers, FSGetCatalogInfo and
// FSSetCatalogInfo for FSRef callers. Files have no node ids of their own here (0); folders
// answer their directory ids.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/files/Companion.h"
#include "platform/files/FSRefs.h"
#include "platform/files/FileObjects.h"
#include "platform/files/FinderInfo.h"
#include "platform/files/MacNames.h"
#include "platform/files/OpenForks.h"
#include "platform/files/PathResolver.h"
#include "platform/files/PosixErrors.h"

using namespace platform::files;

namespace {

// Seconds from the start of 1904, where Mac dates begin, to the start of 1970, where POSIX dates
// begin: 24,107 days of 86,400 seconds.
constexpr SInt64 kMacEpochOffset = 2082844800;

// All that the calls below report about one item, collected once by Gather so that both interfaces
// answer from the same look at the disk. Fields that do not apply to the item's kind keep their
// zero values.
struct NodeFacts {
    bool directory = false;
    struct stat st {};
    FinderInfoBytes finder{};
    UInt64 resourceSize = 0;
    bool dataOpen = false;
    bool resourceOpen = false;
    SInt32 dirID = 0;     // folders
    SInt32 parentID = 0;
    UInt32 valence = 0;   // folders
    std::string macName;  // Mac Roman
};

// Fills facts from stat data, names, Finder information and open forks. An error may leave facts
// half filled, so callers return at once without using them. Something that is neither file nor
// folder is reported as not found.
OSErr Gather(const Location& location, NodeFacts& facts)
{
    NodeKind kind;
    if (OSErr err = InspectExisting(location, kind, &facts.st); err != noErr)
        return err;
    if (kind == NodeKind::other)
        return fnfErr;
    facts.directory = kind == NodeKind::directory;
    // A volume root has no leaf name and no parent folder: its name comes from the volume, its
    // parent is fsRtParID, and its Finder information stays zero because it is not read.
    if (location.IsVolumeRoot()) {
        facts.macName = location.volume.macName;
        facts.parentID = fsRtParID;
    } else {
        if (OSErr err = PosixLeafToMac(location.leaf, facts.macName); err != noErr)
            return err;
        FSSpec spec;
        if (OSErr err = SpecFromLocation(location, spec); err != noErr)
            return err;
        facts.parentID = spec.parID;
        if (OSErr err = ReadFinderInfo(location.Path(), facts.finder); err != noErr)
            return err;
    }
    if (facts.directory) {
        if (OSErr err = FolderIDOf(location, facts.dirID); err != noErr)
            return err;
        std::vector<std::string> names;
        if (OSErr err = ListFolder(location.volume, location.Relative(), names); err != noErr)
            return err;
        // CatInfo indexes the list that ListFolder gives for a folder, so a valence of n matches
        // the indexes 1 to n as long as the folder does not change.
        facts.valence = UInt32(names.size());
    } else {
        // The whole fork is read only to learn its size.
        std::vector<UInt8> fork;
        if (OSErr err = ReadResourceForkBytes(location.Path(), fork); err != noErr)
            return err;
        facts.resourceSize = fork.size();
        // The key comes from the stat data and not from the path, so the lookup does not depend on
        // how the caller named the file.
        OpenState(KeyOf(facts.st), facts.dataOpen, facts.resourceOpen);
    }
    return noErr;
}

// The size fields are signed 32-bit numbers. A file of 3,221,225,472 bytes is reported as
// 2,147,483,647, where a plain cast would give a negative size.
SInt32 Clamp32(UInt64 v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : SInt32(v); }

// Splits the seconds since 1904 into 16 high and 32 low bits and gives the rest in 1/65536
// seconds. The POSIX time 0 becomes 2,082,844,800 with a high part of 0; the high part turns 1
// once the POSIX time reaches 2,212,122,496. Half a second, 500,000,000 ns, becomes 32768.
UTCDateTime ToUTC(const timespec& t)
{
    UTCDateTime out{};
    const SInt64 seconds = SInt64(t.tv_sec) + kMacEpochOffset;
    out.highSeconds = UInt16(UInt64(seconds) >> 32);
    out.lowSeconds = UInt32(seconds);
    out.fraction = UInt16((UInt64(t.tv_nsec) << 16) / 1000000000u);
    return out;
}

// The reverse of ToUTC. A fraction of 32768 gives back 500,000,000 ns, and the largest, 65535,
// gives 999,984,741, so tv_nsec stays below one second as utimensat requires. Both directions
// round down, so a round trip can lose about 15 microseconds.
timespec FromUTC(const UTCDateTime& d)
{
    const SInt64 seconds = (SInt64(d.highSeconds) << 32 | d.lowSeconds) - kMacEpochOffset;
    timespec t{};
    t.tv_sec = time_t(seconds);
    t.tv_nsec = long((UInt64(d.fraction) * 1000000000u) >> 16);
    return t;
}

// The earlier of the change times stands in for the creation date POSIX does not keep.
time_t Created(const struct stat& st) { return st.st_ctime < st.st_mtime ? st.st_ctime : st.st_mtime; }

// CInfoPBRec is a union, so hFileInfo and dirInfo are two views of the same storage. The folder
// branch therefore returns early: running on would write file fields over the folder's.
void FillCatInfo(CInfoPBRec& pb, const NodeFacts& facts)
{
    HFileInfo& f = pb.hFileInfo;
    f.ioFRefNum = 0;
    f.ioACUser = 0;
    if (facts.directory) {
        DirInfo& d = pb.dirInfo;
        d.ioFlAttrib = kioFlAttribDirMask;
        DecodeFolderInfo(facts.finder, d.ioDrUsrWds, d.ioDrFndrInfo);
        d.ioDrDirID = facts.dirID;
        // The field has 16 bits, so a folder of 70,000 items shows 65,535 instead of wrapping to
        // 4,464.
        d.ioDrNmFls = UInt16(facts.valence > 0xFFFF ? 0xFFFF : facts.valence);
        d.ioDrCrDat = MacLocalSeconds(Created(facts.st));
        d.ioDrMdDat = MacLocalSeconds(facts.st.st_mtime);
        d.ioDrBkDat = 0;
        d.ioDrParID = facts.parentID;
        return;
    }
    // Each open fork sets its own bit and also the common file-open bit, so a caller can test for
    // any open fork with one mask.
    SInt8 attributes = 0;
    if (facts.dataOpen)
        attributes |= kioFlAttribDataOpenMask | kioFlAttribFileOpenMask;
    if (facts.resourceOpen)
        attributes |= kioFlAttribResOpenMask | kioFlAttribFileOpenMask;
    f.ioFlAttrib = attributes;
    DecodeFileInfo(facts.finder, f.ioFlFndrInfo, f.ioFlXFndrInfo);
    // ioDirID named the folder on the way in and is overwritten here, so a caller stepping through
    // a folder by index has to set it again before each call.
    f.ioDirID = 0;
    f.ioFlStBlk = 0;
    f.ioFlLgLen = Clamp32(UInt64(facts.st.st_size));
    // st_blocks counts units of 512 bytes, whatever block size the file system uses.
    f.ioFlPyLen = Clamp32(UInt64(facts.st.st_blocks) * 512);
    f.ioFlRStBlk = 0;
    f.ioFlRLgLen = Clamp32(facts.resourceSize);
    // The physical size repeats the logical one, as Gather collects only the length of the fork.
    f.ioFlRPyLen = Clamp32(facts.resourceSize);
    f.ioFlCrDat = MacLocalSeconds(Created(facts.st));
    f.ioFlMdDat = MacLocalSeconds(facts.st.st_mtime);
    f.ioFlBkDat = 0;
    f.ioFlParID = facts.parentID;
    f.ioFlClpSiz = 0;
}

// Chooses the item in one of three ways. A positive ioFDirIndex takes that item of the folder
// ioDirID; 0 with a non-empty name looks the name up; a negative index, or 0 without a name, takes
// the folder itself.
OSErr CatInfo(CInfoPBRec& pb)
{
    HFileInfo& f = pb.hFileInfo;
    Location location;
    if (f.ioFDirIndex > 0) {
        Volume volume;
        std::string folder;
        if (OSErr err = FolderByID(f.ioVRefNum, f.ioDirID, volume, folder); err != noErr)
            return err;
        std::vector<std::string> names;
        if (OSErr err = ListFolder(volume, folder, names); err != noErr)
            return err;
        // Indexes start at 1. In a folder of three items, index 3 reads names[2] and index 4
        // answers fnfErr, which tells a caller counting upwards that the folder is done.
        if (size_t(f.ioFDirIndex) > names.size())
            return fnfErr;
        location = Location{volume, folder, names[size_t(f.ioFDirIndex) - 1]};
    } else if (f.ioFDirIndex == 0 && f.ioNamePtr && f.ioNamePtr[0] > 0) {
        if (OSErr err = ResolveMacPath(f.ioVRefNum, f.ioDirID, f.ioNamePtr, location); err != noErr)
            return err;
    } else {
        // The folder ioDirID itself.
        if (OSErr err = ResolveMacPath(f.ioVRefNum, f.ioDirID, nullptr, location); err != noErr)
            return err;
    }
    // The facts are complete before the block is touched, so after an error the caller's input
    // fields are as they were.
    NodeFacts facts;
    if (OSErr err = Gather(location, facts); err != noErr)
        return err;
    FillCatInfo(pb, facts);
    // The caller gets the reference number of the volume that was actually resolved. A name buffer
    // passed for an indexed or folder lookup must hold 64 bytes, a length byte and up to 63
    // characters.
    f.ioVRefNum = location.volume.vRefNum;
    // The name comes back for indexed and folder lookups; a by-name lookup leaves it alone.
    if (f.ioNamePtr && f.ioFDirIndex != 0)
        ToPascal(facts.macName, f.ioNamePtr, 64);
    return noErr;
}

} // namespace

OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock)
{
    if (!paramBlock)
        return paramErr;
    const OSErr err = CatInfo(*paramBlock);
    // The result goes into the block as well as the return value, since users of parameter blocks
    // may look in either place.
    paramBlock->hFileInfo.ioResult = err;
    return err;
}

OSErr PBGetCatInfo(CInfoPBPtr paramBlock, Boolean async)
{
    // Every call completes before it returns; the completion routine is not called.
    return PBGetCatInfoSync(paramBlock);
}

// Every output is optional, and a null pointer skips it. Gather runs in full whatever bits are
// set, so its errors end the call before anything is written. Errors from the name, the spec or
// the parent come later and leave the outputs before them filled in.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    Location location;
    if (OSErr err = LocationFromRef(ref, location); err != noErr)
        return err;
    NodeFacts facts;
    if (OSErr err = Gather(location, facts); err != noErr)
        return err;
    // Only fields whose bit is set are written; the others keep what the caller had in them.
    if (catalogInfo && whichInfo != kFSCatInfoNone) {
        FSCatalogInfo& c = *catalogInfo;
        if (whichInfo & kFSCatInfoTextEncoding)
            c.textEncodingHint = 0;  // Mac Roman
        if (whichInfo & kFSCatInfoNodeFlags) {
            c.nodeFlags = facts.directory ? kFSNodeIsDirectoryMask : 0;
            if (facts.dataOpen)
                c.nodeFlags |= kFSNodeDataOpenMask | kFSNodeForkOpenMask;
            if (facts.resourceOpen)
                c.nodeFlags |= kFSNodeResOpenMask | kFSNodeForkOpenMask;
        }
        if (whichInfo & kFSCatInfoVolume)
            c.volume = location.volume.vRefNum;
        if (whichInfo & kFSCatInfoParentDirID)
            c.parentDirID = UInt32(facts.parentID);
        if (whichInfo & kFSCatInfoNodeID)
            c.nodeID = UInt32(facts.directory ? facts.dirID : 0);
        if (whichInfo & kFSCatInfoCreateDate) {
            // Created works in whole seconds, so the nanoseconds are 0, unlike the dates below,
            // which keep their fractions.
            timespec t{Created(facts.st), 0};
            c.createDate = ToUTC(t);
        }
        if (whichInfo & kFSCatInfoContentMod)
            c.contentModDate = ToUTC(facts.st.st_mtim);
        if (whichInfo & kFSCatInfoAttrMod)
            c.attributeModDate = ToUTC(facts.st.st_ctim);
        if (whichInfo & kFSCatInfoAccessDate)
            c.accessDate = ToUTC(facts.st.st_atim);
        if (whichInfo & kFSCatInfoBackupDate)
            c.backupDate = UTCDateTime{};
        if (whichInfo & kFSCatInfoPermissions) {
            c.permissions[0] = facts.st.st_uid;
            c.permissions[1] = facts.st.st_gid;
            // The low 16 bits of the mode hold the file type as well as the permission bits.
            c.permissions[2] = facts.st.st_mode & 0xFFFF;
            c.permissions[3] = 0;
        }
        // The same byte arrays carry DInfo and DXInfo for a folder but FInfo and FXInfo for a
        // file, so a caller needs to know the kind of item before reading them.
        if (facts.directory) {
            DInfo info;
            DXInfo extended;
            DecodeFolderInfo(facts.finder, info, extended);
            if (whichInfo & kFSCatInfoFinderInfo)
                std::memcpy(c.finderInfo, &info, sizeof info);
            if (whichInfo & kFSCatInfoFinderXInfo)
                std::memcpy(c.extFinderInfo, &extended, sizeof extended);
        } else {
            FInfo info;
            FXInfo extended;
            DecodeFileInfo(facts.finder, info, extended);
            if (whichInfo & kFSCatInfoFinderInfo)
                std::memcpy(c.finderInfo, &info, sizeof info);
            if (whichInfo & kFSCatInfoFinderXInfo)
                std::memcpy(c.extFinderInfo, &extended, sizeof extended);
        }
        if (whichInfo & kFSCatInfoValence)
            c.valence = facts.directory ? facts.valence : 0;
        if (whichInfo & kFSCatInfoDataSizes) {
            c.dataLogicalSize = facts.directory ? 0 : UInt64(facts.st.st_size);
            c.dataPhysicalSize = facts.directory ? 0 : UInt64(facts.st.st_blocks) * 512;
        }
        // For a folder this gives 0, because Gather sets resourceSize for files only.
        if (whichInfo & kFSCatInfoRsrcSizes)
            c.rsrcLogicalSize = c.rsrcPhysicalSize = facts.resourceSize;
        if (whichInfo & kFSCatInfoSharingFlags)
            c.sharingFlags = 0;
        if (whichInfo & kFSCatInfoUserPrivs)
            c.userPrivileges = 0;
    }
    if (outName) {
        bool ok = false;
        // The volume name is in Mac Roman and the leaf in UTF-8, so the former is converted first
        // and both take the same way to UTF-16.
        const auto units = Utf8ToUtf16(location.IsVolumeRoot() ? MacRomanToUtf8(location.volume.macName) : location.leaf, ok);
        // The limit counts UTF-16 units, not characters: a character outside the basic plane takes
        // two of the 255.
        if (!ok || units.size() > 255)
            return bdNamErr;
        outName->length = UInt16(units.size());
        std::copy(units.begin(), units.end(), outName->unicode);
    }
    if (fsSpec)
        if (OSErr err = SpecFromLocation(location, *fsSpec); err != noErr)
            return err;
    if (parentRef) {
        if (location.IsVolumeRoot()) {
            std::memset(parentRef, 0, sizeof *parentRef);  // the root has no parent to refer to
        } else {
            // A location is a volume, a parent path and a leaf, so the parent's path is split once
            // more. "a/b" becomes parent "a" with leaf "b", "a" becomes an empty parent with leaf
            // "a", and an empty path is the volume root.
            const size_t slash = location.parent.find_last_of('/');
            Location parent = location.parent.empty()
                                  ? Location{location.volume, "", ""}
                                  : Location{location.volume, slash == std::string::npos ? "" : location.parent.substr(0, slash),
                                             slash == std::string::npos ? location.parent : location.parent.substr(slash + 1)};
            if (OSErr err = MakeRef(parent, *parentRef); err != noErr)
                return err;
        }
    }
    return noErr;
}

// Bits that cannot be set are refused before anything changes. Finder information is written
// before the dates, so an error from the dates leaves the new Finder information in place. With no
// bits set, a null catalogInfo is allowed and the call only checks that the item exists.
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo)
{
    if (whichInfo & ~FSCatalogInfoBitmap(kFSCatInfoSettableInfo))
        return errFSBadInfoBitmap;
    if (!catalogInfo && whichInfo)
        return paramErr;
    Location location;
    if (OSErr err = LocationFromRef(ref, location); err != noErr)
        return err;
    NodeKind kind;
    if (OSErr err = InspectExisting(location, kind); err != noErr)
        return err;
    const std::string path = location.Path();
    // For a volume root the Finder bits are accepted but nothing is stored, in line with Gather,
    // which reports zeros for it.
    if ((whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) && !location.IsVolumeRoot()) {
        FinderInfoBytes bytes;
        // The basic and extended halves are stored together, so the present bytes are read first;
        // a caller who sets only one half then keeps the other.
        if (OSErr err = ReadFinderInfo(path, bytes); err != noErr)
            return err;
        // The same stored bytes have a different layout for folders and files, so the kind picks
        // the matching decode and encode pair.
        if (kind == NodeKind::directory) {
            DInfo info;
            DXInfo extended;
            DecodeFolderInfo(bytes, info, extended);
            if (whichInfo & kFSCatInfoFinderInfo)
                std::memcpy(&info, catalogInfo->finderInfo, sizeof info);
            if (whichInfo & kFSCatInfoFinderXInfo)
                std::memcpy(&extended, catalogInfo->extFinderInfo, sizeof extended);
            EncodeFolderInfo(info, extended, bytes);
        } else {
            FInfo info;
            FXInfo extended;
            DecodeFileInfo(bytes, info, extended);
            if (whichInfo & kFSCatInfoFinderInfo)
                std::memcpy(&info, catalogInfo->finderInfo, sizeof info);
            if (whichInfo & kFSCatInfoFinderXInfo)
                std::memcpy(&extended, catalogInfo->extFinderInfo, sizeof extended);
            EncodeFileInfo(info, extended, bytes);
        }
        if (OSErr err = WriteFinderInfo(path, bytes); err != noErr)
            return err;
    }
    if (whichInfo & (kFSCatInfoContentMod | kFSCatInfoAccessDate)) {
        // utimensat takes the access time first and the modification time second. UTIME_OMIT
        // leaves a time untouched, so setting only the modification date does not disturb the
        // access date.
        timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
        if (whichInfo & kFSCatInfoAccessDate)
            times[0] = FromUTC(catalogInfo->accessDate);
        if (whichInfo & kFSCatInfoContentMod)
            times[1] = FromUTC(catalogInfo->contentModDate);
        if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
            return OSErrFromErrno(errno);
    }
    // The other settable dates, the text encoding and the node flags have no POSIX home; the
    // Mac accepts them, and so do we.
    return noErr;
}
