// The four entries: the work area holds the request and its tuning between them; the buffers
// of one correction live only inside MIREL_Correction.
#include "libs/backlight/Mirel.h"
#include "libs/backlight/MirelTone.h"

#include <cstring>
#include <new>

namespace {

using namespace mirel;

constexpr uint32_t kReady = 0x4D49524C;  // "MIRL"

// Lives in the caller's memory between the entries. MIREL_Initialize fills it, MIREL_Correction
// only reads it, and MIREL_Terminate clears the mark.
struct Work {
    uint32_t mark;
    uint16_t kind, level;
    int32_t status;  // of the initialisation
    Tuning tuning;
    MIREL_IMAGEINFO image;
};

// Null for a null pointer or an area whose mark is not set, which callers turn into
// kMirelBadArgument or ignore.
Work* WorkOf(void* work)
{
    Work* w = static_cast<Work*>(work);
    return w && w->mark == kReady ? w : nullptr;
}

// Comparing bytes works because the 16 bytes of the struct are all fields, with no padding.
bool SameImage(const MIREL_IMAGEINFO& a, const MIREL_IMAGEINFO& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Calls the callback every rowsPerCall rows of the two passes.
class Progress {
public:
    // An interval of 0 becomes 1, since Step divides by it.
    Progress(MIREL_CALLBACK callback, void* data, uint32_t rowsPerCall, uint32_t height)
        : m_callback(callback), m_data(data), m_every(rowsPerCall ? rowsPerCall : 1), m_hint{0, 2 * height}
    {
    }
    // Counts a row and returns false when the callback asks to stop. The last row reports even off
    // the interval: with 360 rows and an interval of 500, the calls come at 500 and 720.
    bool Step()
    {
        ++m_hint.done;
        if (!m_callback || (m_hint.done % m_every && m_hint.done != m_hint.total))
            return true;
        return m_callback(m_data, &m_hint) == 0;
    }

private:
    MIREL_CALLBACK m_callback;
    void* m_data;
    uint32_t m_every;
    MIREL_PROGHINT m_hint;
};

// Makes both passes with one row buffer. The first fills the analysis and the second corrects each
// row and writes it. Every early return leaves the closing of files to the destructors.
int32_t Run(const Work& w, const Geometry& g, const MIREL_BUFFER& source, const MIREL_BUFFER& destination,
            Progress& progress)
{
    std::vector<uint8_t> row;
    try {
        row.resize(g.rowBytes);
        RowSource in(g, source);
        Analysis analysis(g, w.tuning);
        if (!in.Start())
            return kMirelFileError;
        for (uint32_t y = 0; y < g.height; ++y) {
            if (!in.Next(row.data()))
                return kMirelFileError;
            analysis.AddRow(y, row.data());
            if (!progress.Step())
                return kMirelStopped;
        }
        // This comes before the sink starts, so a picture that is not back-lit leaves the
        // destination untouched.
        if (!analysis.Finish())
            return kMirelNotBacklit;
        Correction correction(g, w.tuning, analysis);
        RowSink out(g, destination);
        // Starting the source again takes it back to row 0 for the second pass. The destination is
        // started only if that worked.
        if (!in.Start() || !out.Start())
            return kMirelFileError;
        for (uint32_t y = 0; y < g.height; ++y) {
            if (!in.Next(row.data()))
                return kMirelFileError;
            correction.Row(y, row.data());
            if (!out.Put(row.data()))
                return kMirelFileError;
            if (!progress.Step())
                return kMirelStopped;
        }
        return out.Finish() ? kMirelNoError : kMirelFileError;
    } catch (const std::bad_alloc&) {
        // The row and the map are vectors; running out of memory becomes a result code here
        // instead of an exception leaving a C entry.
        return kMirelNoMemory;
    }
}

} // namespace

MIREL_EXPORT uint32_t MIREL_WORK_SIZE(void)
{
    return sizeof(Work);
}

MIREL_EXPORT int32_t MIREL_Initialize(void* work, uint16_t kind, uint16_t level, uint16_t, const char* productId,
                                      const MIREL_IMAGEINFO* image, uint32_t paramSize, const void* paramData)
{
    if (!work || !productId || !image)
        return kMirelBadArgument;
    Work* w = static_cast<Work*>(work);
    *w = Work{};
    // The mark is set even if the request is refused below, so that MIREL_Correction can repeat
    // the stored status instead of reporting a bad argument.
    w->mark = kReady;
    w->kind = kind;
    w->level = level;
    w->image = *image;
    Geometry g;
    // The tuning is looked up only once kind, level and image have passed.
    if (kind > kMirelPrint || level > 2 || !MakeGeometry(*image, g) ||
        ReadTuning(paramData, paramSize, productId, kind, level, w->tuning) != 0)
        w->status = kMirelNotApplied;
    return w->status;
}

MIREL_EXPORT int32_t MIREL_Correction(void* work, uint16_t kind, uint16_t level, uint16_t, const char*,
                                      MIREL_BUFFER* source, MIREL_BUFFER* destination, const MIREL_IMAGEINFO* image,
                                      MIREL_CALLBACK callback, void* callbackData, uint32_t rowsPerCall, uint32_t,
                                      const void*)
{
    Work* w = WorkOf(work);
    if (!w || !source || !destination || !image || !source->data || !destination->data)
        return kMirelBadArgument;
    // A refused request gets its refusal again, before the arguments are compared with it.
    if (w->status)
        return w->status;
    // The request is the one the work area was made for, and both buffers are of the image's
    // storage.
    const bool files = image->storage == kMirelInFiles;
    if (kind != w->kind || level != w->level || !SameImage(*image, w->image) ||
        (source->kind == kMirelInFiles) != files || (destination->kind == kMirelInFiles) != files)
        return kMirelBadArgument;
    Geometry g;
    // The result needs no check: a status of 0 means this same image already passed in
    // MIREL_Initialize.
    MakeGeometry(*image, g);
    Progress progress(callback, callbackData, rowsPerCall, g.height);
    return Run(*w, g, *source, *destination, progress);
}

MIREL_EXPORT int32_t MIREL_Terminate(void* work)
{
    // With the mark gone, a later MIREL_Correction is refused until the area is initialised again.
    if (Work* w = WorkOf(work))
        w->mark = 0;
    return kMirelNoError;
}
