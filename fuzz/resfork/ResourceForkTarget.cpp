// Resource forks: every bundle's resource file, the companions' forks and the settings files
// kept as resources are read by the Resource Manager from bytes anyone may have changed.
#include "fuzz/support/Files.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/resources/ResourceFork.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

using platform::resources::ResourceForkImage;

namespace {

// Aborts in every build, unlike assert, which NDEBUG removes. The abort is how a broken rule
// reaches the fuzzer as a crash.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Compares position by position, so a changed order counts as a difference. The arguments are not
// interchangeable: the changed bit is masked out of a's attributes only, so a has to be the image
// from before the write and b the one read back.
bool Same(const ResourceForkImage& a, const ResourceForkImage& b)
{
    if (a.resources.size() != b.resources.size())
        return false;
    for (size_t i = 0; i < a.resources.size(); ++i) {
        const auto& x = a.resources[i];
        const auto& y = b.resources[i];
        if (x.type != y.type || x.id != y.id || x.hasName != y.hasName || x.name != y.name || x.data != y.data ||
            (x.attributes & ~platform::resources::kResAttrChanged) != y.attributes)
            return false;
    }
    return true;
}

// Everything a reader of the file may ask of the chain about it.
void Walk(SInt16 file)
{
    // The Count1 and Get1 calls look in the current resource file alone, so the file has to be
    // made current first.
    UseResFile(file);
    const SInt16 types = Count1Types();
    // Resource Manager indexes start at 1. The cap of 64 here and on the resources below bounds
    // the time one input can take.
    for (SInt16 t = 1; t <= types && t <= 64; ++t) {
        ResType type = 0;
        Get1IndType(&type, t);
        const SInt16 count = Count1Resources(type);
        for (SInt16 i = 1; i <= count && i <= 64; ++i) {
            Handle h = Get1IndResource(type, i);
            if (!h)
                continue;
            ResID id = 0;
            ResType got = 0;
            Str255 name{};
            GetResInfo(h, &id, &got, name);
            GetResAttrs(h);
            GetResourceSizeOnDisk(h);
            // The lookup by index and the lookup by type and id have to agree on one handle.
            Check(Get1Resource(type, id) == h);
            // The first byte of a Str255 is its length, so 0 means the resource has no name to
            // look up.
            if (name[0])
                Get1NamedResource(type, name);
            // Items 1 to 4 are asked for whatever count the list holds, so a shorter list is also
            // read past its last item.
            if (type == 'STR#')
                for (SInt16 item = 1; item <= 4; ++item) {
                    Str255 text{};
                    GetIndString(text, id, item);
                }
            if (type == 'STR ')
                GetString(id);
            // Comes last because h is not valid after the release.
            ReleaseResource(h);
        }
    }
    Unique1ID('STR#');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<UInt8> bytes(data, data + size);
    ResourceForkImage image;
    if (platform::resources::ParseResourceFork(bytes, image) == noErr) {
        // What is written back reads back the same (when the format can hold it).
        std::vector<UInt8> written;
        // An image the format cannot hold is passed over, but once the writer accepts one, its
        // bytes have to parse again.
        if (platform::resources::SerializeResourceFork(image, written) == noErr) {
            ResourceForkImage again;
            Check(platform::resources::ParseResourceFork(written, again) == noErr);
            Check(Same(image, again));
        }
    }

    // The file gets the raw input, even when the parse above refused it, so opening by path meets
    // damaged forks too.
    const std::string path = fuzz::ScratchFolder() + "/fork.rsrc";
    {
        // The inner block closes the stream, which flushes the bytes before the file is opened by
        // path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // Kept and put back at the end so that one input does not change the current file for the
    // next.
    const SInt16 saved = CurResFile();
    const SInt16 file = OpenResourceFileAtPath(path, fsRdPerm);
    if (file > 0) {
        Walk(file);
        CloseResFile(file);
    }
    UseResFile(saved);
    return 0;
}
