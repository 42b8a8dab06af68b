// Capability negotiation: a TWAIN client sends TW_CAPABILITY records with containers it built
// (one value, enumeration, array, range) of any item type and size, and TW_IMAGELAYOUT
// records. The input is a sequence of operations on a store made from the capability table,
// each: the operation, the capability (a row of the table or any id), the container type, and
// the container's bytes (16-bit length in front).
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapabilityTable.h"
#include "framework/twain/TPM.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/core/MacMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Handler = TW_UINT16 (*)(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);

const Handler kCapabilityOps[] = {tpm::CapabilityGet, tpm::CapabilityGetCurrent, tpm::CapabilityGetDefault,
                                  tpm::CapabilityReset, tpm::CapabilitySet};
const Handler kLayoutOps[] = {tpm::ImageLayoutGet, tpm::ImageLayoutGetDefault, tpm::ImageLayoutReset,
                              tpm::ImageLayoutSet};

Handle HandleOf(const std::vector<uint8_t>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    if (h && !bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    CCapMgr store;
    store.MakeCapability(sCapDesc, sNumOfCapDesc);
    tpm::SetState(kTwainStateSourceOpen);
    TW_IDENTITY client{};
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        const uint8_t op = in.U8();
        if (op & 0x80) {
            TW_IMAGELAYOUT layout{};
            in.Fill(&layout, sizeof layout);
            kLayoutOps[op % 4](&client, DG_IMAGE, DAT_IMAGELAYOUT, 0, reinterpret_cast<char*>(&layout));
            continue;
        }
        TW_CAPABILITY cap{};
        cap.Cap = (op & 0x40) ? in.U16() : TW_UINT16(sCapDesc[in.U8() % sNumOfCapDesc].id);
        cap.ConType = in.U16();
        Handle container = HandleOf(in.Run());
        cap.hContainer = container;
        kCapabilityOps[op % 5](&client, DG_CONTROL, DAT_CAPABILITY, 0, reinterpret_cast<char*>(&cap));
        // What the source answered is the client's to dispose of, as is its own container.
        if (cap.hContainer && cap.hContainer != container)
            DisposeHandle(cap.hContainer);
        if (container)
            DisposeHandle(container);
    }
    tpm::SetState(kTwainStateNone);
    return 0;
}
