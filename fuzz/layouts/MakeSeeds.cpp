// Seeds for the layouts target: the layouts the build compiles with the resource compiler
// (the framework's dialogs and the class library's test layouts of every control and view),
// as resource records, and a few damaged streams.
#include "fuzz/support/Files.h"
#include "fuzz/support/ResourceSet.h"
#include "platform/resources/ResourceFork.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

using platform::resources::ResourceForkImage;

namespace {

// The resources a layout reads, without the rest of the file.
ResourceForkImage LayoutResources(const ResourceForkImage& all)
{
    ResourceForkImage out;
    for (const auto& r : all.resources)
        for (ResType t : {'PPob', 'WIND', 'MENU', 'Txtr', 'tab#', 'RidL', 'STR#', 'ICN#', 'dlog'})
            if (r.type == t)
                out.resources.push_back(r);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string build;
    const std::string out = fuzz::SeedFolder(argc, argv, "VELMORA_BUILD_DIR", &build);
    const std::pair<const char*, const char*> files[] = {
        {"framework/Korvex-resources/Korvex.rsrc", "korvex-dialogs"},
        {"platform/powerplant/tests/pp_control_layouts.rsrc", "control-layouts"},
        {"platform/powerplant/tests/pp_reanimator_layouts.rsrc", "reanimator-layouts"},
    };
    bool ok = true;
    for (const auto& [path, name] : files) {
        ResourceForkImage image;
        if (platform::resources::ParseResourceFork(fuzz::ReadFile(build + "/" + path), image) != noErr) {
            std::fprintf(stderr, "cannot read %s (build it first)\n", path);
            ok = false;
            continue;
        }
        ResourceForkImage layouts = LayoutResources(image);
        ok &= fuzz::WriteSeed(out, name, fuzz::WriteResourceSet(layouts));
        // Damaged: every stream cut in half, and every 'WIND' upside down.
        ResourceForkImage cut = layouts, flipped = layouts;
        for (auto& r : cut.resources)
            if (r.type == 'PPob')
                r.data.resize(r.data.size() / 2);
        for (auto& r : flipped.resources)
            if (r.type == 'WIND' && r.data.size() >= 8)
                std::swap(r.data[0], r.data[4]), std::swap(r.data[1], r.data[5]);
        ok &= fuzz::WriteSeed(out, std::string(name) + "-cut", fuzz::WriteResourceSet(cut));
        ok &= fuzz::WriteSeed(out, std::string(name) + "-flipped", fuzz::WriteResourceSet(flipped));
    }
    return ok ? 0 : 1;
}
