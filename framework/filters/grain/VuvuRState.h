// The library's working storage. A job's shapes, zones and parameters are built aside and
// take over only when VuvuRInit succeeds, so a failing call leaves the last job's intact.
#pragma once

#include "framework/filters/grain/VuvuR.h"
#include "framework/filters/grain/VuvuRFilterInfo.h"
#include "framework/filters/grain/VuvuRPlanes.h"

namespace vuvur {

struct tagZONE_INFO {
    UInt32 x1, x2;          // left margin [0, x1), interior [x1, x2), right margin [x2, width)
    UInt32 y1, y2;          // the same for rows
    UInt32 takenIn;
    UInt32 produced;
};

using VuvuRLineProc = int (*)(tagVUVUR_LINE_INFO*);

int CopyLine(tagVUVUR_LINE_INFO* line);

struct tagVUVUR_JOB {
    tagVUVUR_IMAGE_INFO image;
    tagVUVUR_PARAM param;
    tagFILTER_INFO seep;            // weighted-mean shape
    tagFILTER_INFO histogram;       // counting shape
    UInt8 maxScope[4];
    tagZONE_INFO zone;
    tagRASTER_INFO raster;
    tagPLANE_INFO planes;           // the ring's rows by sample position, for the interior
    VuvuRLineProc line = CopyLine;  // the copy worker until the first VuvuRInit
};

// The job the workers run.
tagVUVUR_JOB& ActiveJob();
// The handshake record as the library last returned it.
tagVUVUR_LINE_INFO& LastLineInfo();
// |a − b| for every pair of bytes.
extern UInt32 s_Difference[256][256];

// Handshake checks shared by every worker: 80, 81, 82, and 240 when no job is open.
int CheckLine(const tagVUVUR_LINE_INFO* line);
// Counts the row just taken in, sets `input` for the next one and remembers the record.
void FinishLine(tagVUVUR_LINE_INFO* line, bool tookRow);

int VuvuRLine8(tagVUVUR_LINE_INFO* line);
int VuvuRLine16(tagVUVUR_LINE_INFO* line);
int VuvuRLine24(tagVUVUR_LINE_INFO* line);
int VuvuRLine48(tagVUVUR_LINE_INFO* line);

} // namespace vuvur
