// Grain reduction of final images, row by row: a pixel at an extreme of its neighbourhood takes
// the mean of its tonally similar neighbours; every other pixel stays, so edges survive.
// One job at a time per process (all state is static): VuvuRInit, VuvuRLine per row and per
// row still held back, VuvuREnd.
#pragma once

#include "platform/core/MacTypes.h"

namespace vuvur {

struct tagVUVUR_DOCUMENT_INFO {
    UInt16 sourceKind;      // 0 on the glass, 1 film
    UInt16 filmSubKind;     // 0 or 1, film only
    UInt16 documentType;    // only bits 0xF000 count
};

struct tagVUVUR_IMAGE_INFO {
    UInt32 width;
    UInt32 height;          // rows the job produces
    UInt32 xResolution;
    UInt32 yResolution;     // must equal xResolution
    UInt16 channels;        // 1 or 3
    UInt16 bitsPerChannel;  // 8 or 16; 16-bit samples in host order
};

// The row handshake; the caller owns it.
struct tagVUVUR_LINE_INFO {
    UInt8* input;           // set by the library: where the next input row goes, 0 when all are in
    UInt8* output;          // the caller's buffer for one output row
    UInt16 produced;        // set by the library: 1 when output received a row in this call
};

// The loaded parameters; zero until the first successful read, kept from job to job.
struct tagVUVUR_PARAM {
    struct Point {
        double x;
        double y;
    };
    UInt16 paramGroup;
    UInt32 filterOn;
    double seepRadius;
    UInt32 seepIndex;
    Point curve[5];
    UInt8 weight[766];      // by tonal difference 0..765, 0..100
    double histRadius;
    double histRatio;
    UInt32 timeStamp;
};

enum : int {
    kVuvuRNoError = 0,
    kVuvuRSourceKind = 16,
    kVuvuRFilmSubKind = 17,
    kVuvuRDocumentType = 18,
    kVuvuRWidth = 32,
    kVuvuRHeight = 33,
    kVuvuRXResolution = 34,
    kVuvuRYResolution = 35,
    kVuvuRResolutionsDiffer = 36,
    kVuvuRChannels = 37,
    kVuvuRBitsPerChannel = 38,
    kVuvuRLevel = 48,
    kVuvuRNullPointer = 64,
    kVuvuRStaleInput = 80,
    kVuvuRNoOutput = 81,
    kVuvuRAllProduced = 82,
    kVuvuRNoMemory = 224,
    kVuvuRWrongState = 240,     // parameter size 0, access mode, no job open
    kVuvuRInconsistent = 241,   // ring still allocated, pixel layout
};

int VuvuRInit(void* paramData, UInt32 paramSize, char* productId,
              tagVUVUR_DOCUMENT_INFO* document, tagVUVUR_IMAGE_INFO* image, UInt16 level,
              tagVUVUR_LINE_INFO* line);
int VuvuRLine(tagVUVUR_LINE_INFO* line);
int VuvuREnd();

// Reads the parameters for a request (mode 0). Leaves `param` as it was when no row serves
// the request and when it fails.
int VuvuRAccess(void* paramData, UInt32 paramSize, char* productId,
                tagVUVUR_DOCUMENT_INFO* document, tagVUVUR_IMAGE_INFO* image, UInt16 level,
                tagVUVUR_PARAM* param, int mode);

// The parameters the filter runs with (for inspection).
const tagVUVUR_PARAM& VuvuRCurrentParam();

} // namespace vuvur
