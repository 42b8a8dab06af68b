// Seeds for the TWAIN target: the conversations of a scan client (open the manager, list the
// sources, open the scanner, ask its status and capabilities, close), one with a client
// identity whose strings claim more than their fields hold, and one that opens a source by a
// made-up name.
#include "fuzz/support/Bytes.h"
#include "fuzz/support/Files.h"
#include "platform/twain/TWAIN.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Steps: the kind of each is its first byte.
struct Steps : fuzz::Bytes {
    Steps& op(uint8_t kind) { u8(kind); return *this; }
    Steps& u8(int v) { Bytes::u8(v); return *this; }
    Steps& u16(int v) { Bytes::u16(v); return *this; }
    Steps& raw(const void* p, size_t n) { Bytes::raw(p, n); return *this; }
};

TW_IDENTITY Identity(const char* product, unsigned char claimed = 0)
{
    TW_IDENTITY id{};
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 9;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    id.ProductName[0] = claimed ? claimed : UInt8(std::strlen(product));
    std::memcpy(id.ProductName + 1, product, std::strlen(product));
    std::memset(id.Manufacturer, 'M', sizeof id.Manufacturer);
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string out = fuzz::SeedFolder(argc, argv);
    // Kinds: 0 open the manager, 1 close it, 2 identities, 3 open a source, 4 close one,
    // 5 status, 6 switch client, 7 an operation to a source.
    Steps client;
    client.op(0).u8(0);                     // this client
    client.op(2).u8(0).op(2).u8(1).op(2).u8(2);  // first, next, default
    client.op(3).u8(0).u16(0);              // the first source listed
    client.op(5).u8(1).u8(0).u16(0);        // its status
    // DG_CONTROL, DAT_CAPABILITY, MSG_GET with an empty container; then DAT_STATUS.
    client.op(7).u8(0).u16(0).u8(0).u16(0).u16(0);
    client.op(7).u8(0).u16(0).u8(0).u16(7).u16(0);
    client.op(4).u8(0).u16(0).op(1);
    bool ok = fuzz::WriteSeed(out, "scan-client", client.b);

    Steps odd;
    TW_IDENTITY overlong = Identity("Twscan", 250);
    odd.op(0).u8(1).raw(&overlong, sizeof overlong);
    TW_IDENTITY made = Identity("No Such Scanner");
    odd.op(3).u8(1).raw(&made, sizeof made);
    TW_IDENTITY sollary = Identity("Velmora 5710K", 200);
    odd.op(3).u8(1).raw(&sollary, sizeof sollary);
    odd.op(5).u8(0).op(1);
    ok &= fuzz::WriteSeed(out, "odd-identities", odd.b);

    Steps all;
    all.op(0).u8(0).op(2).u8(0).op(3).u8(0).u16(0);
    for (uint16_t dat = 0; dat < 23; ++dat)
        all.op(7).u8(0).u16(0).u8(uint8_t(dat % 2)).u16(dat).u16(uint16_t(dat % 28));
    all.op(1);
    ok &= fuzz::WriteSeed(out, "every-dat", all.b);
    return ok ? 0 : 1;
}
