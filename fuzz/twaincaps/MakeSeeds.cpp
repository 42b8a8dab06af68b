// Seeds for the capability target: the containers the source itself answers for every row of
// the capability table (its own container writers), sent back as sets, with gets, resets and
// image layouts.
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CTwException.h"
#include "framework/twain/CapabilityTable.h"
#include "fuzz/support/Bytes.h"
#include "fuzz/support/Files.h"
#include "platform/core/MacMemory.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Op(std::vector<uint8_t>& out, uint8_t op, uint8_t row, uint16_t conType, const std::vector<uint8_t>& container)
{
    fuzz::Bytes b;
    b.u8(op).u8(row).u16(conType).u16(int(container.size())).add(container);
    out.insert(out.end(), b.b.begin(), b.b.end());
}

} // namespace

int main(int argc, char** argv)
{
    const std::string out = fuzz::SeedFolder(argc, argv);
    CCapMgr store;
    store.MakeCapability(sCapDesc, sNumOfCapDesc);
    bool ok = true;
    std::vector<uint8_t> gets;
    for (UInt32 row = 0; row < sNumOfCapDesc; ++row)
        Op(gets, uint8_t(row % 3), uint8_t(row), TWON_DONTCARE16, {});
    ok &= fuzz::WriteSeed(out, "gets-of-every-row", gets);
    // Every row's own answer sent back as a set, then read again and reset.
    for (UInt32 first = 0; first < sNumOfCapDesc; first += 20) {
        std::vector<uint8_t> sets;
        for (UInt32 row = first; row < sNumOfCapDesc && row < first + 20; ++row) {
            TW_CAPABILITY cap{TW_UINT16(sCapDesc[row].id), TWON_DONTCARE16, nullptr};
            try {
                store[row + 1]->GetItem(&cap);
            } catch (const CTwException&) {
                continue;
            }
            if (!cap.hContainer)
                continue;
            const Size size = GetHandleSize(cap.hContainer);
            std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*cap.hContainer),
                                       reinterpret_cast<uint8_t*>(*cap.hContainer) + size);
            Op(sets, 4, uint8_t(row), cap.ConType, bytes);
            Op(sets, 1, uint8_t(row), TWON_DONTCARE16, {});
            Op(sets, 3, uint8_t(row), TWON_DONTCARE16, {});
            DisposeHandle(cap.hContainer);
        }
        ok &= fuzz::WriteSeed(out, "sets-of-answers-" + std::to_string(first), sets);
    }
    // Image layouts: get, set a frame in inches (FIX32), get the default, reset.
    std::vector<uint8_t> layouts{0x80};
    TW_IMAGELAYOUT layout{};
    layout.Frame.Right.Whole = 4;
    layout.Frame.Bottom.Whole = 6;
    layout.Frame.Bottom.Frac = 0x8000;
    const auto* raw = reinterpret_cast<const uint8_t*>(&layout);
    layouts.push_back(0x83);
    layouts.insert(layouts.end(), raw, raw + sizeof layout);
    layouts.insert(layouts.end(), {0x81, 0x82});
    ok &= fuzz::WriteSeed(out, "image-layouts", layouts);
    return ok ? 0 : 1;
}
