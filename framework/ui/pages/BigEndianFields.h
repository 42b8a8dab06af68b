// Fields of the pages' stored records between host order and the big-endian order of their
// files: integers swapped by width, a double reversed as a whole. The same call converts both
// ways.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace pagefields {

inline void SwapField(void* ioField, size_t inWidth)
{
    if constexpr (std::endian::native == std::endian::little) {
        auto* bytes = static_cast<uint8_t*>(ioField);
        std::reverse(bytes, bytes + inWidth);
    }
}
inline void Swap16(void* ioField) { SwapField(ioField, 2); }
inline void Swap32(void* ioField) { SwapField(ioField, 4); }
inline void Swap64(void* ioField) { SwapField(ioField, 8); }
// inCount fields of inWidth bytes from inOffset bytes into a record: a packed record's fields
// may sit where a reference to their type could not.
inline void SwapRun(void* ioRecord, size_t inOffset, size_t inCount, size_t inWidth)
{
    auto* bytes = static_cast<uint8_t*>(ioRecord) + inOffset;
    for (size_t i = 0; i < inCount; ++i)
        SwapField(bytes + i * inWidth, inWidth);
}

}  // namespace pagefields
