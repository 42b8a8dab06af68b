// How a fuzz input becomes a flattened image stream: the input holds the stream without its two
// gamma sets (the first 144 bytes, then everything from the purpose item id on); the sets, which
// the reader copies unparsed, are put back as zeros. Small inputs so reach every part the
// reader checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace flattenfuzz {

inline constexpr size_t kHead = 144;
inline constexpr size_t kGammaSets = 2 * 0x60000;

inline std::vector<unsigned char> StreamOf(const uint8_t* data, size_t size)
{
    const size_t head = size < kHead ? size : kHead;
    std::vector<unsigned char> stream(data, data + head);
    if (size > kHead) {
        stream.resize(kHead + kGammaSets, 0);
        stream.insert(stream.end(), data + kHead, data + size);
    }
    return stream;
}

inline std::vector<uint8_t> InputOf(const std::vector<unsigned char>& stream)
{
    std::vector<uint8_t> input(stream.begin(), stream.begin() + long(kHead));
    input.insert(input.end(), stream.begin() + long(kHead + kGammaSets), stream.end());
    return input;
}

} // namespace flattenfuzz
