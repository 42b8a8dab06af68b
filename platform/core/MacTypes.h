// Basic Mac types with the sizes of the 32-bit Mac: the original "long" is 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

using UInt8 = uint8_t;
using SInt8 = int8_t;
using UInt16 = uint16_t;
using SInt16 = int16_t;
using UInt32 = uint32_t;
using SInt32 = int32_t;
using UInt64 = uint64_t;
using SInt64 = int64_t;

using Boolean = unsigned char;
using Byte = UInt8;
using SignedByte = SInt8;
using UniChar = UInt16;
using UniCharCount = UInt32;

using OSErr = SInt16;
using OSStatus = SInt32;
using FourCharCode = UInt32;
using OSType = FourCharCode;
using ResType = FourCharCode;
using ScriptCode = SInt16;
using LangCode = SInt16;
using ItemCount = UInt32;
using ByteCount = UInt32;
using ByteOffset = UInt32;
using OptionBits = UInt32;
using Duration = SInt32;
using AbsoluteTime = UInt64;

using Fixed = SInt32;
using Fract = SInt32;
using Float32 = float;
using Float64 = double;

// Memory: a Ptr is a non-relocatable block, a Handle a relocatable one (see MacMemory.h).
using Ptr = char*;
using Handle = Ptr*;
using Size = SInt32;

using ProcPtr = void (*)();

// Pascal strings: a length byte followed by up to N characters.
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str32 = unsigned char[33];
using Str31 = unsigned char[32];
using Str27 = unsigned char[28];
using Str15 = unsigned char[16];
using StringPtr = unsigned char*;
using StringHandle = unsigned char**;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;
using ConstStr63Param = const unsigned char*;
using ConstStr32Param = const unsigned char*;
using ConstStr31Param = const unsigned char*;

struct Point {
    SInt16 v;
    SInt16 h;
};
static_assert(sizeof(Point) == 4);

struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};
static_assert(sizeof(Rect) == 8);

constexpr Boolean kMacTrue = 1;
constexpr Boolean kMacFalse = 0;

enum : OSErr { noErr = 0 };

// FourCC("SCAN") == 'SCAN', without relying on multi-character literals.
constexpr FourCharCode FourCC(const char (&code)[5])
{
    return (FourCharCode(UInt8(code[0])) << 24) | (FourCharCode(UInt8(code[1])) << 16) |
           (FourCharCode(UInt8(code[2])) << 8) | FourCharCode(UInt8(code[3]));
}
static_assert(FourCC("SCAN") == 'SCAN');
