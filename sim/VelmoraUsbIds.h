// The USB identity of the Velmora 5710K that the virtual scanner answers to by default. The
// device module opens its scanner by the same pair; a root's configuration may plug in a
// virtual scanner under other ids.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint16_t kVelmoraVendorId = 0x3A5C;
constexpr uint16_t kVelmoraProductId = 0x5710;

} // namespace sim
