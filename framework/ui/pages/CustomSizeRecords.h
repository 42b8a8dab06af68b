// The user's custom output sizes as the files keep them: 104-byte records, big-endian, one
// file of print sizes and one of screen sizes. A file is the user's: a record becomes an item
// only when it is one the custom-size editor could have written.
#pragma once

#include "framework/ui/pages/SimItemDesc.h"

#include <cstddef>
#include <vector>

class COutputSizeItem;

// Why a record was refused.
enum class ECustomSizeFault {
    kNone,
    kID,         // not category 0x47 with one own bit of the kind (print 0-9, screen 10-19)
    kName,       // empty, or longer than 63 bytes
    kUnits,      // not inches or centimetres for print, not pixels for screen
    kPourType,   // not the kind of the file
    kSize,       // not finite and positive, or outside the editor's smallest and largest size
    kRatio,      // outside the editor's aspect-ratio limit
    kDuplicate,  // an id an earlier record of the file has
    kTooMany,    // past the ten sizes a kind holds
};

// Record i of a file's bytes, in host order (the record must lie wholly inside the bytes).
SAdvItemDesc ReadCustomSizeRecord(const UInt8* inBytes);

// A record (host order) checked for a file of the pour type. Print sizes are checked at the
// print resolution they are edited at (dots at 1600 dpi converted to it); screen sizes in
// pixels at 300 dpi.
ECustomSizeFault CheckCustomSizeRecord(const SAdvItemDesc& inRecord, UInt32 inPourType, UInt32 inPrintResolution);

// The records of a file an item may be made from, in file order: records of id 0 are left out
// (no size), refused ones are dropped one by one, at most ten are kept. The remainder of a
// length that is no multiple of 104 is ignored. When given, faults receives each dropped
// record's fault.
std::vector<SAdvItemDesc> AcceptCustomSizeRecords(const UInt8* inBytes, size_t inLength, UInt32 inPourType,
                                                  UInt32 inPrintResolution,
                                                  std::vector<ECustomSizeFault>* outFaults = nullptr);

// A registered output-size item of an accepted record, with its pour type.
COutputSizeItem* MakeCustomSizeItem(const SAdvItemDesc& inRecord);
