// CFString: immutable and mutable Unicode strings (UTF-16 units). The system encoding is UTF-8.
#pragma once

#include "platform/cf/CFBase.h"

using CFStringEncoding = UInt32;

// Declares the string interface: encodings and compare flags first, then the calls that create,
// read, compare and edit strings. Text enters as C strings, Pascal strings, raw bytes or UTF-16
// units, and an encoding argument says how byte input is to be read. Indexes and ranges count
// UTF-16 units, while buffer sizes for encoded output count bytes, so the two must not be mixed.
// The editing calls take a CFMutableStringRef, which comes from the two CreateMutable calls.
enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingNextStepLatin = 0x0B01,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingNonLossyASCII = 0x0BFF,
    // The same value as kCFStringEncodingUnicode, so a switch that lists both as cases does not
    // compile.
    kCFStringEncodingUTF16 = 0x0100,
    // The byte order sits in the high bits. The low 16 bits are 0x0100 for UTF-8, UTF-16 and both
    // fixed-order forms, so an encoding must be compared whole and not masked to 16 bits.
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingInvalidId = 0xFFFFFFFFu,
};

// Single-bit flags joined with |: case-insensitive plus numeric order is 1 | 64 = 65. Zero asks
// for a plain comparison.
enum : CFOptionFlags {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64,
};

using CFDictionaryRef = const struct __CFDictionary*;
using CFArrayRef = const struct __CFArray*;

// A constant string made from a literal; it lives for the whole process and ignores
// retains and releases.
CFStringRef __CFStringMakeConstantString(const char* cStr);
// The empty literals on both sides make the compiler join adjacent literals, so CFSTR("a")
// compiles while CFSTR(pointer) is a syntax error.
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")

CFTypeID CFStringGetTypeID();
CFStringEncoding CFStringGetSystemEncoding();
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);

// By the CoreFoundation naming rule a Create or Copy result belongs to the caller, who releases
// it; a Get result does not.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);
CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...);
// A va_list that a callee has stepped through is indeterminate afterwards by the C rules; a caller
// that needs the arguments twice takes a va_copy first.
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                                 CFStringRef format, va_list arguments);
CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef theString,
                                                  CFStringRef separatorString);
CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray, CFStringRef separatorString);

// Counts UTF-16 units, not characters: U+1F600 is a surrogate pair and counts as 2.
CFIndex CFStringGetLength(CFStringRef theString);
// May answer one half of a surrogate pair, so code that needs whole characters has to look at the
// neighbouring unit too.
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
// Takes no buffer size: the caller provides room for range.length units.
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
// False when the buffer is too small or a character has no form in the encoding.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// A Pascal string keeps its length in one leading byte, so it can hold at most 255 bytes of text.
Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding);
// Never hands out an internal pointer: callers fall back to CFStringGetCString.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
ConstStringPtr CFStringGetPascalStringPtr(CFStringRef theString, CFStringEncoding encoding);
// The result counts converted UTF-16 units, while usedBufLen receives bytes; the two differ as
// soon as a character needs more than one byte.
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
// The length is in UTF-16 units. In UTF-8 one unit can need 3 bytes, and a surrogate pair needs 4
// for its two units.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char* buffer, CFIndex maxBufLen);
CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string);

// The property list writer sorts dictionary keys with this call and options 0, so a change in its
// order changes the written files.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags compareOptions);
CFComparisonResult CFStringCompareWithOptions(CFStringRef a, CFStringRef b, CFRange rangeToCompare,
                                              CFOptionFlags compareOptions);
Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);
CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFOptionFlags compareOptions);
SInt32 CFStringGetIntValue(CFStringRef str);
double CFStringGetDoubleValue(CFStringRef str);

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef theString);
void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding);
void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding);
void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars);
void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, ...);
void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr);
void CFStringDelete(CFMutableStringRef theString, CFRange range);
void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement);
void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);
void CFStringUppercase(CFMutableStringRef theString, const void* locale);
void CFStringLowercase(CFMutableStringRef theString, const void* locale);
