// CFNumber and CFBoolean.
#pragma once

#include "platform/cf/CFBase.h"

using CFNumberRef = const struct __CFNumber*;
using CFBooleanRef = const struct __CFBoolean*;

// Declares numbers that are created from, and read back as, any of the C types listed here, and
// the two shared boolean objects. Several enumerators name the same width, and the one given at
// creation is what CFNumberGetType returns.
enum CFNumberType : CFIndex {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    // Equals the highest type in use, so it has to move when a type is added.
    kCFNumberMaxType = 16,
};

CFTypeID CFNumberGetTypeID();
// Null for an unknown type or a null value pointer.
CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType theType, const void* valuePtr);
CFNumberType CFNumberGetType(CFNumberRef number);
// Zero when the reference is not a number.
CFIndex CFNumberGetByteSize(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Stores the value converted to theType; false when the conversion lost information.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
// The context is ignored.
CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void* context);

CFTypeID CFBooleanGetTypeID();
// An immortal object that needs no retain or release.
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);
