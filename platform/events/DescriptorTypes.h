// Descriptor type codes shared by Carbon event parameters and AppleEvent descriptors, and the
// coercion between the basic scalar types that both offer.
#pragma once

#include "platform/core/MacTypes.h"

#include <cstddef>
#include <vector>

using DescType = ResType;
using AEKeyword = FourCharCode;

enum : DescType {
    typeWildCard = '****',
    typeNull = 'null',
    typeBoolean = 'bool',
    typeTrue = 'true',
    typeFalse = 'fals',
    typeSInt16 = 'shor',
    typeUInt16 = 'ushr',
    typeSInt32 = 'long',
    typeUInt32 = 'magn',
    typeSInt64 = 'comp',
    typeUInt64 = 'ucom',
    typeIEEE32BitFloatingPoint = 'sing',
    typeIEEE64BitFloatingPoint = 'doub',
    typeShortInteger = typeSInt16,
    typeLongInteger = typeSInt32,
    typeShortFloat = typeIEEE32BitFloatingPoint,
    typeFloat = typeIEEE64BitFloatingPoint,
    typeChar = 'TEXT',
    typeUnicodeText = 'utxt',
    typeType = 'type',
    typeEnumerated = 'enum',
    typeKeyword = 'keyw',
    typeQDPoint = 'QDpt',
    typeQDRectangle = 'qdrt',
    typeHIPoint = 'hipt',
    typeHISize = 'hisz',
    typeHIRect = 'hirc',
    typeFSS = 'fss ',
    typeFSRef = 'fsrf',
    typeAlias = 'alis',
    typeProcessSerialNumber = 'psn ',
    typeKernelProcessID = 'kpid',
    typeApplSignature = 'sign',
    typeAppleEvent = 'aevt',
    typeAEList = 'list',
    typeAERecord = 'reco',
    typeVoidPtr = 'void',
    typeCFStringRef = 'cfst',
    typeCFTypeRef = 'cfty',
};

namespace platform::desc {

// Converts a scalar value of type `from` to type `to`: the integer, floating-point and boolean
// types among themselves ('true'/'fals' carry no data), and 'type'/'enum'/'keyw' as 4-byte codes.
// Equal types copy. A value that does not fit the target (out of range, a fraction for an
// integer, an integer other than 0 or 1 for a boolean) is not coerced. Answers false when the
// pair is not coercible; `out` then is left as it was.
bool CoerceScalar(DescType from, const void* data, size_t size, DescType to, std::vector<UInt8>& out);

}  // namespace platform::desc
