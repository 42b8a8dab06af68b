// AppleDouble companions ("._name"): the Finder information and resource fork of every file
// the driver reads live in a file any program, or a copy from another machine, may have
// written.
#include "fuzz/support/Files.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Companion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>

using platform::files::AppleDouble;

namespace {

std::map<UInt32, std::vector<UInt8>> EntriesOf(const AppleDouble& a)
{
    std::map<UInt32, std::vector<UInt8>> out;
    for (const auto& e : a.Entries())
        out[e.id] = e.bytes;
    return out;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<UInt8> bytes(data, data + size);
    AppleDouble parsed;
    const OSErr err = AppleDouble::Parse(bytes, parsed);
    // One entry alone answers as the whole does.
    for (UInt32 id : {platform::files::kAppleDoubleFinderInfo, platform::files::kAppleDoubleResourceFork,
                      platform::files::kAppleDoubleComment}) {
        std::vector<UInt8> one;
        bool found = false;
        Check(AppleDouble::ParseEntry(bytes, id, one, found) == err);
        const std::vector<UInt8>* whole = parsed.Find(id);
        Check(found == (whole != nullptr) && (!whole || *whole == one));
    }
    if (err == noErr) {
        // What is written back reads back the same.
        AppleDouble again;
        Check(AppleDouble::Parse(parsed.Serialize(), again) == noErr);
        Check(EntriesOf(again) == EntriesOf(parsed));
    }

    // The companion beside a file, read and then rewritten through the Finder information.
    const std::string file = fuzz::ScratchFolder() + "/file";
    std::ofstream(file, std::ios::trunc).close();
    fuzz::WriteSeed(fuzz::ScratchFolder(), "._file", bytes);
    platform::files::FinderInfoBytes info{};
    std::vector<UInt8> fork;
    const OSErr infoErr = platform::files::ReadFinderInfo(file, info);
    Check(infoErr == err);
    Check(platform::files::ReadResourceForkBytes(file, fork) == err);
    if (err == noErr) {
        info[0] ^= 0x5A;
        Check(platform::files::WriteFinderInfo(file, info) == noErr);
        std::vector<UInt8> forkAfter;
        Check(platform::files::ReadResourceForkBytes(file, forkAfter) == noErr && forkAfter == fork);
    }
    platform::files::DeleteCompanion(file);
    return 0;
}
