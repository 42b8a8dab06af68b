// Reading an ICC profile's bytes: the 128-byte big-endian header into host order, and the
// checks a profile passes before anything else reads it (signature, sizes, tag table inside
// the profile). Input is outside data: nothing here trusts a count or an offset it reads.
#pragma once

#include "platform/colorsync/ColorSync.h"

#include <cstddef>
#include <cstdint>

namespace platform::colorsync {

inline constexpr size_t kHeaderSize = 128;
// Larger files are not taken for profiles (the biggest real ones are a few megabytes).
inline constexpr size_t kMaxProfileSize = 64u << 20;

// The header of bytes[0, size) in host order; cmInvalidProfile when there are fewer than 128
// bytes or the signature is not 'acsp'.
CMError ParseProfileHeader(const uint8_t* bytes, size_t size, CM2Header& header);

// The header, and the profile's own size within the bytes: its declared size is at least the
// header and tag count, at most the bytes held, and every tag lies inside it.
CMError CheckProfile(const uint8_t* bytes, size_t size, CM2Header& header);

} // namespace platform::colorsync
