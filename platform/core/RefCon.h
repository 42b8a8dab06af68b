// Reference constants as wide as a pointer on this host: callers keep pointers in them as often
// as four-character codes, so they stay integers.
#pragma once

#include <cstdint>

using URefCon = uintptr_t;
