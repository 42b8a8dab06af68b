// Records the detection allocates with kNewPtr, owned by the tests.
#pragma once

#include "framework/detection/CapsTypes.h"
#include "framework/engine/MemoryBlocks.h"

#include <memory>

namespace caps::test {

struct KNewPtrDeleter {
    void operator()(void* p) const { kDisposePtr(static_cast<char*>(p)); }
};
using DividerPtr = std::unique_ptr<Divider, KNewPtrDeleter>;
using ListPtr = std::unique_ptr<FilmPosition, KNewPtrDeleter>;

} // namespace caps::test
