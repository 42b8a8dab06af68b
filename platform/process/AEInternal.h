// The layout of lists, records and AppleEvents inside their handles (private to this family).
#pragma once

#include "platform/process/AppleEvents.h"

#include <vector>

namespace platform::ae {

struct Item {
    AEKeyword key = 0;  // 0 in lists
    DescType type = typeNull;
    std::vector<UInt8> data;
};

// An AppleEvent has attributes and parameters; lists and records have items only.
struct Container {
    std::vector<Item> attributes;
    std::vector<Item> items;
};

bool IsContainerType(DescType type);
std::vector<UInt8> Bytes(const AEDesc& desc);
OSErr Read(const AEDesc* desc, Container& out);
OSErr Write(const Container& in, AEDesc* desc);
OSErr MakeDesc(DescType type, const void* data, size_t size, AEDesc* result);
// Copies an item out, coerced to desiredType, into a caller's buffer.
OSErr Extract(const Item& item, DescType desiredType, DescType* actualType, void* data, Size maximumSize,
              Size* actualSize);
OSErr ExtractDesc(const Item& item, DescType desiredType, AEDesc* result);
const Item* Find(const std::vector<Item>& items, AEKeyword key);
void Put(std::vector<Item>& items, AEKeyword key, DescType type, const void* data, size_t size);

}  // namespace platform::ae
