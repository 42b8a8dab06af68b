// Seeds for the resource-fork target: forks written by the Resource Manager's own writer, the
// resource files the build compiles, and a few damaged forks.
#include "fuzz/support/Files.h"
#include "fuzz/support/ResourceSet.h"
#include "platform/resources/ResourceFork.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

using platform::resources::ResourceForkImage;
using platform::resources::ResourceRecord;
using fuzz::Record;

namespace {

std::vector<UInt8> Fork(const ResourceForkImage& image)
{
    std::vector<UInt8> bytes;
    if (platform::resources::SerializeResourceFork(image, bytes) != noErr)
        std::abort();
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    std::string build;
    const std::string out = fuzz::SeedFolder(argc, argv, "VELMORA_BUILD_DIR", &build);
    ResourceForkImage strings;
    strings.resources.push_back(Record('STR#', 16200, {0, 3, 5, 'T', 'h', 'r', 'e', 's', 2, 'O', 'v', 1, 'B'}, "Files"));
    strings.resources.push_back(Record('STR ', 128, {4, 'S', 'c', 'a', 'n'}));
    strings.resources.push_back(Record('vers', 1, {1, 0, 0x80, 0, 0, 0, 3, '1', '.', '0', 0}));
    ResourceForkImage empty;
    ResourceForkImage attributes;
    attributes.mapAttributes = platform::resources::kMapReadOnly;
    ResourceRecord locked = Record('PICT', 128, std::vector<UInt8>(40, 0x11));
    locked.attributes = platform::resources::kResAttrLocked | platform::resources::kResAttrPurgeable;
    attributes.resources.push_back(locked);
    attributes.resources.push_back(Record('PICT', 129, {}, ""));

    bool ok = fuzz::WriteSeed(out, "strings", Fork(strings));
    ok &= fuzz::WriteSeed(out, "empty-map", Fork(empty));
    ok &= fuzz::WriteSeed(out, "attributes", Fork(attributes));
    // Damaged: the map beyond the fork, a reference into the type list, a length past the data.
    std::vector<UInt8> bad = Fork(strings);
    bad[7] += 1;
    ok &= fuzz::WriteSeed(out, "damaged-map-offset", bad);
    bad = Fork(strings);
    bad[bad.size() - 1] ^= 0xFF;
    ok &= fuzz::WriteSeed(out, "damaged-name", bad);
    bad = Fork(strings);
    bad[256 + 3] = 0xF0;  // the first data block's length
    ok &= fuzz::WriteSeed(out, "damaged-length", bad);

    // The resource files of the build, written by the resource compiler.
    const std::pair<const char*, const char*> files[] = {
        {"entry/Sollary-resources/Sollary.rsrc", "built-Sollary.rsrc"},
        {"framework/Korvex-resources/Korvex.rsrc", "built-Korvex.rsrc"},
        {"platform/powerplant/tests/pp_control_layouts.rsrc", "built-control-layouts.rsrc"},
    };
    for (const auto& [path, name] : files) {
        std::vector<uint8_t> file = fuzz::ReadFile(build + "/" + path);
        if (file.empty()) {
            std::fprintf(stderr, "cannot read %s (build it first)\n", path);
            ok = false;
        } else {
            ok &= fuzz::WriteSeed(out, name, file);
        }
    }
    return ok ? 0 : 1;
}
