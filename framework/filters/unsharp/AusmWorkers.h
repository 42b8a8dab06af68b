// The block workers of the pre-filter (Seep), the circle-mean unsharp mask (Ausm6) and the
// axis/diagonal unsharp mask (Ausm5), by pixel format: 8 and 16 grey, 24 and 48 colour.
#pragma once

#include "framework/filters/unsharp/AusmJob.h"

namespace ausm {

extern const BlockWorker SeepBlockBorder8, SeepBlockCenter8, SeepBlockBorder16, SeepBlockCenter16,
    SeepBlockBorder24, SeepBlockCenter24, SeepBlockBorder48, SeepBlockCenter48;
extern const BlockWorker Ausm6BlockBorder8, Ausm6BlockCenter8, Ausm6BlockBorder16,
    Ausm6BlockCenter16, Ausm6BlockBorder24, Ausm6BlockCenter24, Ausm6BlockBorder48,
    Ausm6BlockCenter48;
extern const BlockWorker Ausm5BlockBorder8, Ausm5BlockCenter8, Ausm5BlockBorder16,
    Ausm5BlockCenter16, Ausm5BlockBorder24, Ausm5BlockCenter24, Ausm5BlockBorder48,
    Ausm5BlockCenter48;

// The circle centre workers in 256-bit lanes where the processor has them (the default), or
// not; both give the same bytes.
void UseWideCircleWorkers(bool use);

} // namespace ausm
