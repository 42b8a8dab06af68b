/*
 * Keeps a file's Finder information and resource fork in a second file beside it, and moves or
 * deletes that file with its owner. Reads pull a single entry out of the companion. Writes load
 * the whole companion, change one entry and pass it to WriteCompanion, so entries of other kinds
 * survive. Nothing is cached, so each call works from what is on disk.
 */
#include "platform/files/Companion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "platform/core/MacErrors.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PosixErrors.h"

namespace platform::files {

// With no slash, find_last_of gives npos and npos + 1 wraps to 0, so "name" becomes "._name" just
// as "dir/name" becomes "dir/._name".
std::string CompanionPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
}

namespace {

// The companion's bytes; a missing companion reads as none (and answers noErr).
OSErr ReadCompanionBytes(const std::string& path, std::vector<UInt8>& data, bool& exists)
{
    exists = false;
    OSErr err = ReadWholeFile(CompanionPath(path), data, kMaxCompanionBytes);
    if (err == fnfErr)
        return noErr;
    exists = err == noErr;
    return err;
}

// One entry of the companion (checked whole), without copying the others.
OSErr ReadCompanionEntry(const std::string& path, UInt32 id, std::vector<UInt8>& bytes, bool& found)
{
    bytes.clear();
    found = false;
    std::vector<UInt8> data;
    bool exists = false;
    // A missing companion leaves here with noErr, found still false and bytes empty.
    if (OSErr err = ReadCompanionBytes(path, data, exists); err != noErr || !exists)
        return err;
    return AppleDouble::ParseEntry(data, id, bytes, found);
}

} // namespace

OSErr ReadCompanion(const std::string& path, AppleDouble& companion)
{
    std::vector<UInt8> data;
    bool exists = false;
    companion = AppleDouble();
    if (OSErr err = ReadCompanionBytes(path, data, exists); err != noErr || !exists)
        return err;
    return AppleDouble::Parse(data, companion);
}

OSErr WriteCompanion(const std::string& path, const AppleDouble& companion)
{
    bool keep = false;
    // Finder information counts only when some byte is nonzero, other entries as soon as they hold
    // a byte. 32 zero bytes and no fork therefore delete the companion.
    for (const auto& entry : companion.Entries()) {
        if (entry.id == kAppleDoubleFinderInfo)
            keep |= std::any_of(entry.bytes.begin(), entry.bytes.end(), [](UInt8 b) { return b != 0; });
        else
            keep |= !entry.bytes.empty();
    }
    if (!keep)
        return DeleteCompanion(path);
    return WriteFileAtomically(CompanionPath(path), companion.Serialize());
}

OSErr ReadFinderInfo(const std::string& path, FinderInfoBytes& info)
{
    // Zeroed first, so a missing or short entry reads as zeros past its end.
    info.fill(0);
    std::vector<UInt8> bytes;
    bool found = false;
    if (OSErr err = ReadCompanionEntry(path, kAppleDoubleFinderInfo, bytes, found); err != noErr)
        return err;
    // macOS may store more than 32 bytes here (extended attributes follow); the first 32 are ours.
    std::copy_n(bytes.begin(), std::min(bytes.size(), info.size()), info.begin());
    return noErr;
}

OSErr WriteFinderInfo(const std::string& path, const FinderInfoBytes& info)
{
    AppleDouble companion;
    // A companion that cannot be read or parsed stops the write here, before anything on disk
    // changes.
    if (OSErr err = ReadCompanion(path, companion); err != noErr)
        return err;
    std::vector<UInt8> bytes(info.begin(), info.end());
    // Carries over what follows our part: an old entry of 120 bytes keeps its last 88 behind the
    // new 32. The copy comes before Set, which replaces the entry that old points to.
    if (const auto* old = companion.Find(kAppleDoubleFinderInfo); old && old->size() > info.size())
        bytes.insert(bytes.end(), old->begin() + ptrdiff_t(info.size()), old->end());
    companion.Set(kAppleDoubleFinderInfo, std::move(bytes));
    return WriteCompanion(path, companion);
}

OSErr ReadResourceForkBytes(const std::string& path, std::vector<UInt8>& bytes)
{
    bool found = false;
    // found is dropped: no fork and an empty fork both answer noErr with no bytes.
    return ReadCompanionEntry(path, kAppleDoubleResourceFork, bytes, found);
}

OSErr WriteResourceForkBytes(const std::string& path, const std::vector<UInt8>& bytes)
{
    AppleDouble companion;
    if (OSErr err = ReadCompanion(path, companion); err != noErr)
        return err;
    // Removing the entry, rather than storing an empty one, lets WriteCompanion delete the file
    // when nothing else is left.
    if (bytes.empty())
        companion.Remove(kAppleDoubleResourceFork);
    else
        companion.Set(kAppleDoubleResourceFork, bytes);
    return WriteCompanion(path, companion);
}

OSErr MoveCompanion(const std::string& from, const std::string& to)
{
    // rename also replaces a companion already at the new name.
    if (rename(CompanionPath(from).c_str(), CompanionPath(to).c_str()) == 0)
        return noErr;
    if (errno == ENOENT) {
        // No companion to move; one left at the new name from an older file must not stay.
        if (unlink(CompanionPath(to).c_str()) != 0 && errno != ENOENT)
            return OSErrFromErrno(errno);
        return noErr;
    }
    return OSErrFromErrno(errno);
}

OSErr DeleteCompanion(const std::string& path)
{
    // ENOENT counts as success, so callers need not check for a companion first.
    if (unlink(CompanionPath(path).c_str()) == 0 || errno == ENOENT)
        return noErr;
    return OSErrFromErrno(errno);
}

} // namespace platform::files
