// Seeds for the Toolbox target: templates as the resource compiler writes them (from the
// build's resource files) and templates written here field by field, with a few damaged ones.
#include "fuzz/support/Bytes.h"
#include "fuzz/support/Files.h"
#include "fuzz/support/ResourceSet.h"
#include "platform/resources/ResourceFork.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using platform::resources::ResourceForkImage;
using platform::resources::ResourceRecord;

namespace {

using fuzz::Bytes;

// Wraps the shared record helper so that main can pass the builder itself; the helper takes the
// raw byte vector inside it.
ResourceRecord Rec(ResType type, SInt16 id, const Bytes& bytes)
{
    return fuzz::Record(type, id, bytes.b);
}

} // namespace

// Writes three seeds in turn: the hand-made set, a damaged copy of it, and the templates picked
// from Korvex.rsrc. The first two are written before that file is read, so they exist even when it
// is missing.
int main(int argc, char** argv)
{
    std::string build;
    const std::string out = fuzz::SeedFolder(argc, argv, "VELMORA_BUILD_DIR", &build);
    ResourceForkImage set;
    Bytes wind;
    // The title takes 13 bytes with its length byte, so it is padded to an even offset before the
    // position word that follows.
    wind.rect(80, 100, 380, 500).u16(4).u16(1).u16(1).u32(0).str("Velmora Scan").even();
    wind.u16(0x280A);  // centred on the main screen
    set.resources.push_back(Rec('WIND', 128, wind));
    const int procs[] = {0, 1, 2, 16, 368, 96, 144};
    for (int i = 0; i < 7; ++i) {
        Bytes cntl;
        // Seven controls with ids 128 to 134, one for each procs entry, 20 high and 25 apart; the
        // last spans 160 to 180, inside the target's 240 high host window.
        cntl.rect(10 + 25 * i, 10, 30 + 25 * i, 150).u16(1).u16(1).u16(100).u16(0).u16(procs[i]).u32(0).str("Option");
        set.resources.push_back(Rec('CNTL', SInt16(128 + i), cntl));
    }
    Bytes menu;
    // The enable flags have every bit set but bit 2. Bit 0 stands for the whole menu and bit n for
    // item n, so the second item starts disabled.
    menu.u16(200).u16(0).u16(0).u16(0).u16(0).u32(0xFFFFFFFB).str("Mode");
    // The last literal is split because a hex escape takes every hex digit after it: unsplit, the
    // F of Film would join \x12.
    for (const char* item : {"Colour/C", "Grey;Line art", "(-", "!\x12" "Film^1<B"})
        menu.str(item).u8(0).u8(0).u8(0).u8(0);
    // A zero where the next item's length would stand ends the list.
    menu.u8(0);
    set.resources.push_back(Rec('MENU', 200, menu));
    Bytes alrt;
    // The 300 names the item list, so it must match the id of the DITL below.
    alrt.rect(40, 40, 150, 400).u16(300).u16(0x5555);
    set.resources.push_back(Rec('ALRT', 300, alrt));
    Bytes ditl;
    // A DITL stores its item count less one, so 2 means three items.
    ditl.u16(2);
    ditl.u32(0).rect(80, 300, 100, 360).u8(4).str("OK").even();
    ditl.u32(0).rect(80, 220, 100, 290).u8(4).str("Cancel").even();
    ditl.u32(0).rect(10, 60, 60, 350).u8(8 | 128).str("Scan ^0 of ^1?").even();
    set.resources.push_back(Rec('DITL', 300, ditl));
    Bytes list;
    // The empty middle string still counts, so Third is string 3.
    list.u16(3).str("First").str("").str("Third");
    set.resources.push_back(Rec('STR#', 128, list));
    bool ok = fuzz::WriteSeed(out, "templates", fuzz::WriteResourceSet(set));

    // Damaged: counts and lengths that run past their data.
    ResourceForkImage bad = set;
    for (auto& r : bad.resources) {
        // Byte 1 is the low byte of the big-endian count: the DITL now claims 128 items and holds
        // three, the STR# claims 127 strings.
        if (r.type == 'DITL' || r.type == 'STR#')
            r.data[1] = 0x7F;
        // Three bytes off the end cost CNTL the last letters of a title whose length byte still
        // says 6, and MENU its end mark and part of the last item.
        if (r.type == 'MENU' || r.type == 'CNTL' || r.type == 'WIND')
            r.data.resize(r.data.size() - 3);
    }
    ok &= fuzz::WriteSeed(out, "templates-damaged", fuzz::WriteResourceSet(bad));

    ResourceForkImage korvex;
    if (platform::resources::ParseResourceFork(fuzz::ReadFile(build + "/framework/Korvex-resources/Korvex.rsrc"),
                                               korvex) != noErr) {
        std::fprintf(stderr, "cannot read Korvex.rsrc (build it first)\n");
        return 1;
    }
    ResourceForkImage templates;
    for (const auto& r : korvex.resources)
        if (r.type == 'WIND' || r.type == 'MENU' || r.type == 'ALRT' || r.type == 'DITL' || r.type == 'CNTL')
            templates.resources.push_back(r);
    ok &= fuzz::WriteSeed(out, "korvex-templates", fuzz::WriteResourceSet(templates));
    return ok ? 0 : 1;
}
