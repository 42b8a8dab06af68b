// The four row workers, one template over the sample type and the samples per pixel. Each
// makes one output row from the ring: the edge routine with border tests for the margins,
// the interior routine (VuvuRInterior) over the planes, with no tests, for the rest.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "libs/parallel/ParallelFor.h"

#include "framework/filters/grain/VuvuRInterior.h"
#include "framework/filters/grain/VuvuRState.h"

namespace vuvur {

namespace {

// Columns a thread gets at least: enough work (a few hundred microseconds) to pay for
// starting it.
constexpr size_t kColumnsPerThread = 1024;

template <typename Sample>
inline UInt32 HighByte(Sample v)
{
    if constexpr (sizeof(Sample) == 1)
        return v;
    else
        return UInt32(v) >> 8;
}

template <typename Sample, int Channels>
class RowMaker {
public:
    static constexpr UInt32 kPixelBytes = sizeof(Sample) * Channels;

    RowMaker(const tagVUVUR_JOB& job, UInt32 row)
        : m_job(job), m_row(row), m_phase(job.raster.outputSlot),
          m_base(job.raster.rowAddress[m_phase]),
          m_threshold(SInt32(std::trunc(job.param.histRatio * job.histogram.count)))
    {
        LoadOffsets(job.seep.all, m_seepAll);
    }

    void Edge(UInt32 from, UInt32 to, UInt8* out) const
    {
        for (UInt32 x = from; x < to; ++x) {
            const UInt8* centre = m_base + size_t(x) * kPixelBytes;
            Sample mean[Channels];
            WeightedMean(x, centre, mean);
            bool extreme[Channels];
            CountEdge(x, centre, extreme);
            Write(out, x, centre, mean, extreme);
        }
    }

private:
    struct Offsets {
        UInt16 count = 0;
        SInt32 at[kFilterCells];
        SInt8 dx[kFilterCells];
        SInt8 dy[kFilterCells];
    };

    void LoadOffsets(const tagFILTER_LIST& list, Offsets& to) const
    {
        to.count = list.count;
        for (UInt16 i = 0; i < list.count; ++i) {
            to.at[i] = list.cell[i].offset[m_phase];
            to.dx[i] = SInt8(list.cell[i].dx);
            to.dy[i] = SInt8(list.cell[i].dy);
        }
    }

    static Sample Get(const UInt8* pixel, int c)
    {
        Sample v;
        std::memcpy(&v, pixel + c * sizeof(Sample), sizeof v);
        return v;
    }

    // The neighbour at (dx, dy) of column x; off the image the nearest image pixel when that
    // cell belongs to the shape, else the pixel itself.
    const UInt8* Neighbour(const tagFILTER_INFO& shape, UInt32 x, const UInt8* centre,
                           SInt32 offset, int dx, int dy) const
    {
        const SInt64 nx = SInt64(x) + dx;
        const SInt64 ny = SInt64(m_row) + dy;
        const SInt64 width = m_job.image.width;
        const SInt64 height = m_job.image.height;
        if (nx >= 0 && nx < width && ny >= 0 && ny < height)
            return centre + offset;
        const SInt64 cx = nx < 0 ? 0 : nx >= width ? width - 1 : nx;
        const SInt64 cy = ny < 0 ? 0 : ny >= height ? height - 1 : ny;
        const SInt16 index = shape.allIndex[FilterCellIndex(int(cx - SInt64(x)), int(cy - SInt64(m_row)))];
        if (index < 0)
            return centre;
        return centre + shape.all.cell[index].offset[m_phase];
    }

    void WeightedMean(UInt32 x, const UInt8* centre, Sample* mean) const
    {
        UInt32 sum[Channels];
        UInt32 c8[Channels];
        for (int c = 0; c < Channels; ++c) {
            sum[c] = 100u * Get(centre, c);
            c8[c] = HighByte(Get(centre, c));
        }
        UInt32 weights = 100;
        const UInt8* table = m_job.param.weight;
        for (UInt16 i = 0; i < m_seepAll.count; ++i) {
            const UInt8* v = Neighbour(m_job.seep, x, centre, m_seepAll.at[i], m_seepAll.dx[i],
                                       m_seepAll.dy[i]);
            UInt32 difference = 0;
            for (int c = 0; c < Channels; ++c) {
                const UInt32 n = HighByte(Get(v, c));
                difference += c8[c] > n ? c8[c] - n : n - c8[c];  // |a - b|, as s_Difference holds
            }
            if constexpr (Channels == 1)
                difference *= 3;
            const UInt32 w = table[difference];
            if (w == 0)
                continue;
            for (int c = 0; c < Channels; ++c)
                sum[c] += UInt32(Get(v, c)) * w;
            weights += w;
        }
        for (int c = 0; c < Channels; ++c)
            mean[c] = Sample(sum[c] / weights);
    }

    void CountEdge(UInt32 x, const UInt8* centre, bool* extreme) const
    {
        const tagFILTER_INFO& shape = m_job.histogram;
        SInt32 below[Channels] = {};
        SInt32 same[Channels] = {};
        UInt32 c8[Channels];
        for (int c = 0; c < Channels; ++c)
            c8[c] = HighByte(Get(centre, c));
        for (UInt16 i = 0; i < shape.all.count; ++i) {
            const tagFILTER_CELL& cell = shape.all.cell[i];
            const UInt8* v = Neighbour(shape, x, centre, cell.offset[m_phase], cell.dx, cell.dy);
            for (int c = 0; c < Channels; ++c) {
                const UInt32 bin = HighByte(Get(v, c));
                below[c] += bin < c8[c];
                same[c] += bin == c8[c];
            }
        }
        const SInt32 n = shape.count;
        for (int c = 0; c < Channels; ++c) {
            const SInt32 above = n - (same[c] + below[c]);
            extreme[c] = below[c] < m_threshold || above < m_threshold;
        }
    }

    static void Write(UInt8* out, UInt32 x, const UInt8* centre, const Sample* mean,
                      const bool* extreme)
    {
        UInt8* to = out + size_t(x) * kPixelBytes;
        for (int c = 0; c < Channels; ++c) {
            const Sample v = extreme[c] ? mean[c] : Get(centre, c);
            std::memcpy(to + c * sizeof(Sample), &v, sizeof v);
        }
    }

    const tagVUVUR_JOB& m_job;
    const UInt32 m_row;
    const UInt32 m_phase;
    const UInt8* const m_base;
    const SInt32 m_threshold;
    Offsets m_seepAll;
};

// The shapes' cells for the row being made: where each neighbour of column 0 lies in the
// planes, per sample position.
void MakeInteriorRow(const tagVUVUR_JOB& job, tagINTERIOR_ROW* row)
{
    const UInt32 phase = job.raster.outputSlot;
    const SInt32 rows = SInt32(job.raster.rows);
    const tagPLANE_INFO& planes = job.planes;
    const bool wide = job.image.bitsPerChannel == 16;
    auto slotOf = [&](SInt32 dy) {
        SInt32 slot = SInt32(phase) + dy;
        return slot < 0 ? slot + rows : slot >= rows ? slot - rows : slot;
    };
    row->ringRow = job.raster.rowAddress[phase];
    row->weight = job.param.weight;
    row->shortWeights = std::all_of(job.param.weight + 127, job.param.weight + 766,
                                    [](UInt8 w) { return w == 0; });
    row->threshold = SInt32(std::trunc(job.param.histRatio * job.histogram.count));
    row->countCells = job.histogram.all.count;
    row->meanCells = job.seep.all.count;
    for (int c = 0; c < job.image.channels; ++c) {
        row->centreLevel[c] = planes.level[phase][c];
        row->centreValue[c] = wide ? static_cast<const void*>(planes.value[phase][c])
                                   : planes.level[phase][c];
        for (UInt16 i = 0; i < row->countCells; ++i) {
            const tagFILTER_CELL& cell = job.histogram.all.cell[i];
            row->countLevel[c][i] = planes.level[slotOf(cell.dy)][c] + cell.dx;
        }
        for (UInt16 i = 0; i < row->meanCells; ++i) {
            const tagFILTER_CELL& cell = job.seep.all.cell[i];
            const SInt32 slot = slotOf(cell.dy);
            row->meanLevel[c][i] = planes.level[slot][c] + cell.dx;
            row->meanValue[c][i] = wide ? static_cast<const void*>(planes.value[slot][c] + cell.dx)
                                        : planes.level[slot][c] + cell.dx;
        }
    }
}

template <typename Sample, int Channels>
int LineWorker(tagVUVUR_LINE_INFO* line)
{
    if (int err = CheckLine(line))
        return err;
    tagVUVUR_JOB& job = ActiveJob();
    tagZONE_INFO& zone = job.zone;
    const UInt32 height = job.image.height;
    const bool tookRow = line->input != nullptr;
    // The row just taken in into its planes first, over the threads too: every part of the
    // row to make reads its neighbours' columns.
    if (tookRow)
        parallel::ForRanges(job.image.width, kColumnsPerThread, [&](size_t from, size_t to) {
            PlanesTakeRow(job.planes, job.raster, job.raster.inputSlot, UInt32(from), UInt32(to));
        });
    if (zone.takenIn < job.maxScope[kScopeDown] && zone.takenIn + 1 < height) {
        line->produced = 0;
    } else {
        const UInt32 r = zone.produced;
        const bool edgeRow = r < zone.y1 || r >= zone.y2;
        UInt8* out = line->output;
        static tagINTERIOR_ROW interior;  // one job at a time, like the rest of the state
        if (!edgeRow && zone.x1 < zone.x2)
            MakeInteriorRow(job, &interior);
        // The row's columns over the call's threads, each part with a row maker of its own:
        // a pixel's result depends only on the ring, so the parts can end anywhere.
        parallel::ForRanges(job.image.width, kColumnsPerThread, [&](size_t from, size_t to) {
            RowMaker<Sample, Channels> maker(job, r);
            const UInt32 a = UInt32(from), b = UInt32(to);
            if (edgeRow) {
                maker.Edge(a, b, out);
            } else {
                maker.Edge(a, std::min(b, zone.x1), out);
                InteriorRow<Sample, Channels>(interior, std::max(a, zone.x1),
                                              std::min(b, zone.x2), out);
                maker.Edge(std::max(a, zone.x2), b, out);
            }
        });
        ++zone.produced;
        job.raster.outputSlot = zone.produced % job.raster.rows;
        line->produced = 1;
    }
    FinishLine(line, tookRow);
    return kVuvuRNoError;
}

} // namespace

int VuvuRLine8(tagVUVUR_LINE_INFO* line) { return LineWorker<UInt8, 1>(line); }
int VuvuRLine16(tagVUVUR_LINE_INFO* line) { return LineWorker<UInt16, 1>(line); }
int VuvuRLine24(tagVUVUR_LINE_INFO* line) { return LineWorker<UInt8, 3>(line); }
int VuvuRLine48(tagVUVUR_LINE_INFO* line) { return LineWorker<UInt16, 3>(line); }

} // namespace vuvur
