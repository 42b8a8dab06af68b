// A stage's lines (or columns) in batches: each batch is spread over the call's threads, then
// the progress calls its lines would have made one by one are made, in order, on the calling
// thread, which alone may call back into the caller. A cancel stops before the next batch.
#pragma once

#include <algorithm>
#include <cstddef>

#include "libs/parallel/ParallelFor.h"
#include "platform/core/MacTypes.h"

namespace quenby {

// Lines a batch holds: enough that every thread gets work, few enough that progress keeps
// coming (a 6000-pixel line takes some milliseconds).
constexpr SInt64 kBatchLines = 128;

// The loop both batch forms share: runBatch(first, end) for each batch of `batch` items, then
// progress(i) for each i of it, in order, until one answers true. False when one cancelled.
template <typename RunBatch, typename Progress>
bool EachBatch(SInt64 count, SInt64 batch, RunBatch runBatch, Progress& progress)
{
    for (SInt64 first = 0; first < count; first += batch) {
        const SInt64 end = std::min(count, first + batch);
        runBatch(first, end);
        for (SInt64 i = first; i < end; ++i)
            if (progress(i))
                return false;
    }
    return true;
}

// work(part, first, end) for every part of every batch of `batch` items, part numbers below
// MaxParts(batch, grain); then progress(i) for each i of the batch, in order, until one
// answers true. Returns false when a progress call cancelled.
template <typename Work, typename Progress>
bool InBatches(SInt64 count, SInt64 batch, size_t grain, Work work, Progress progress)
{
    return EachBatch(count, batch, [&](SInt64 first, SInt64 end) {
        parallel::Split(size_t(end - first), grain).Run([&](size_t part, size_t a, size_t b) {
            work(part, first + SInt64(a), first + SInt64(b));
        });
    }, progress);
}

// A stage that goes column by column over `lines` lines: each batch of `batch` columns is
// spread over the threads by its lines (at least `grain` a part), work(first, end, from, to)
// doing columns [first, end) of lines [from, to); progress as InBatches, per column. A part
// then runs along whole stretches of each line, where parts of the columns would each take a
// few bytes of every line and share their cache lines with the next part's.
template <typename Work, typename Progress>
bool InColumnBatches(SInt64 columns, SInt64 lines, SInt64 batch, size_t grain, Work work,
                     Progress progress)
{
    return EachBatch(columns, batch, [&](SInt64 first, SInt64 end) {
        parallel::ForRanges(size_t(lines), grain, [&](size_t from, size_t to) {
            work(first, end, SInt64(from), SInt64(to));
        });
    }, progress);
}

// The most parts a batch of InBatches can have, for per-part state.
inline size_t MaxParts(SInt64 batch, size_t grain)
{
    return parallel::Split(size_t(batch), grain).parts();
}

}  // namespace quenby
