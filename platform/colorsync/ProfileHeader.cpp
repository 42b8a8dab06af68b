/*
 * Decodes the fixed front part of a profile and tests the sizes that later reads depend on.
 * CheckProfile calls ParseProfileHeader first, takes the declared size from the header just filled
 * in, and from then on measures against that size, not the buffer's. Each check makes the next
 * read or subtraction valid, so their order matters.
 */
#include "platform/colorsync/ProfileHeader.h"

#include <cstring>

namespace platform::colorsync {

namespace {

constexpr size_t kTagEntrySize = 12;

// Each byte is widened before its shift, so a top byte of 0x80 or more never lands in the sign bit
// of an int.
UInt32 Big32(const uint8_t* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
UInt16 Big16(const uint8_t* p) { return UInt16(p[0] << 8 | p[1]); }

} // namespace

CMError ParseProfileHeader(const uint8_t* bytes, size_t size, CM2Header& header)
{
    if (!bytes || size < kHeaderSize || Big32(bytes + 36) != cmMagicNumber)
        return cmInvalidProfile;
    header.size = Big32(bytes);
    header.CMMType = Big32(bytes + 4);
    header.profileVersion = Big32(bytes + 8);
    header.profileClass = Big32(bytes + 12);
    header.dataColorSpace = Big32(bytes + 16);
    header.profileConnectionSpace = Big32(bytes + 20);
    header.dateTime = CMDateTime{Big16(bytes + 24), Big16(bytes + 26), Big16(bytes + 28),
                                 Big16(bytes + 30), Big16(bytes + 32), Big16(bytes + 34)};
    header.CS2profileSignature = Big32(bytes + 36);
    header.platform = Big32(bytes + 40);
    header.flags = Big32(bytes + 44);
    header.deviceManufacturer = Big32(bytes + 48);
    header.deviceModel = Big32(bytes + 52);
    header.deviceAttributes[0] = Big32(bytes + 56);
    header.deviceAttributes[1] = Big32(bytes + 60);
    header.renderingIntent = Big32(bytes + 64);
    header.white = CMFixedXYZColor{Fixed(Big32(bytes + 68)), Fixed(Big32(bytes + 72)), Fixed(Big32(bytes + 76))};
    header.creator = Big32(bytes + 80);
    // The version 4 digest and the reserved bytes are kept as they stand.
    std::memcpy(header.reserved, bytes + 84, sizeof header.reserved);
    return noErr;
}

CMError CheckProfile(const uint8_t* bytes, size_t size, CM2Header& header)
{
    // The header is filled before the later checks run, so a caller may hold a complete header and
    // still get cmInvalidProfile.
    if (CMError err = ParseProfileHeader(bytes, size, header))
        return err;
    const size_t declared = header.size;
    // The minimum is 132 bytes, which makes the count at offset 128 readable and keeps the
    // subtraction below from wrapping.
    if (declared < kHeaderSize + 4 || declared > size || declared > kMaxProfileSize)
        return cmInvalidProfile;
    const size_t tags = Big32(bytes + kHeaderSize);
    // Dividing the room avoids a product that could overflow: 156 declared bytes leave 24 after
    // the count, so at most 2 tags.
    if (tags > (declared - kHeaderSize - 4) / kTagEntrySize)
        return cmInvalidProfile;
    for (size_t i = 0; i < tags; ++i) {
        const uint8_t* entry = bytes + kHeaderSize + 4 + i * kTagEntrySize;
        const size_t offset = Big32(entry + 4), length = Big32(entry + 8);
        // The length is held against the room left, since offset + length could wrap where size_t
        // has 32 bits. With 1000 declared and offset 900, up to 100 bytes pass.
        if (offset > declared || length > declared - offset)
            return cmInvalidProfile;
    }
    return noErr;
}

} // namespace platform::colorsync
