// The line chain: grain reduction, faded-colour restoration and unsharp mask, each stage
// writing its output line straight into the next stage's input buffer and the last into the
// band itself. The filters hold lines back, so early bands come out shorter; the last band
// takes every line still inside the chain.
#include "framework/image/FImage.h"

#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/LineFlush.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/UException.h"

#include <algorithm>
#include <cstring>

namespace {

// Pushes the rows of a band one by one through a chain of filters that call each other, and counts
// what comes out at the end. BeginImageProcessing comes first, then the Init methods of the wanted
// filters, then ImageProcessing for the bands in order, and EndImageProcessing last. Band 0 builds
// the chain from the class-wide flags the Init methods set; later bands reuse it. Each line
// routine opens a cursor to find the next stage and calls it through NextCall_, except that the
// unsharp mask first gathers a band's lines and filters them together. m_writePointer and
// m_linesDelivered record the progress of the output.
constexpr SInt32 kNoMemory = memFullErr;
constexpr SInt32 kImageProcessingFailed = -20005;

// The setting must be at least 1, since 0 would wrap to 65535.
UInt16 LibraryLevel(UInt16 setting) { return UInt16(setting - 1); }

} // namespace

void FImage::BeginImageProcessing(const char* productId, UInt8 film, UInt8 filmType, UInt16 documentType,
                                  UInt32 totalLines)
{
    // Closes filters left open by an earlier image; otherwise their flags would make the Init
    // methods return without setting anything up.
    EndImageProcessing();
    std::memset(m_productId, 0, sizeof m_productId);
    m_grainLine = {};
    m_grainLinesToGo = 0;
    m_derodLine = {};
    std::memset(m_derodRecord, 0, sizeof m_derodRecord);
    m_derodLinesToGo = 0;
    m_ausmLine = {};
    m_ausmInputToGo = m_ausmOutputToGo = 0;
    m_linesDelivered = 0;
    // At most 255 characters are copied, so the last byte stays 0 from the memset and the text is
    // always terminated.
    if (productId)
        std::strncpy(m_productId, productId, sizeof m_productId - 1);
    m_film = film;
    m_filmType = filmType;
    m_documentType = documentType;
    m_totalLines = totalLines;
}

SInt32 FImage::InitVuvuR(EVuvuR level)
{
    // Answers -1 for a filter that is off or already running, where the other two Init methods
    // answer 0; the caller has to tell this from a library error.
    if (sVuvuRInitialized || level == kVuvuROff)
        return -1;
    vuvur::tagVUVUR_DOCUMENT_INFO document{UInt16(m_film ? 1 : 0), UInt16(m_filmType ? 1 : 0), m_documentType};
    vuvur::tagVUVUR_IMAGE_INFO image{m_width,
                                     m_totalLines,
                                     UInt32(Reso_(SInt32(m_xResolution))),
                                     UInt32(Reso_(SInt32(m_yResolution))),
                                     UInt16(LibraryChannels()),
                                     UInt16(LibraryBits())};
    // Counts the lines this filter still has to give out, not those it still takes in.
    m_grainLinesToGo = m_totalLines;
    const SInt32 status = vuvur::VuvuRInit(m_paramData, m_paramSize, m_productId, &document, &image,
                                           LibraryLevel(level), &m_grainLine);
    if (status == 0)
        sVuvuRInitialized = 1;
    return status;
}

SInt32 FImage::InitDeroD(const void* record)
{
    // Without a record the stage is left out of the chain and this is no error.
    if (sDeroDInitialized || !record)
        return noErr;
    m_derodLine.dwPixels = m_width;
    m_derodLine.dwBytes = m_rowBytes;
    m_derodLine.bColors = 3;
    m_derodLine.bBits = UInt8(m_pixelType == kPixelGray8 || m_pixelType == kPixelRGB24  ? 8
                              : m_pixelType == kPixelGray16 || m_pixelType == kPixelRGB48 ? 16
                                                                                           : 0);
    // record must point to kDerodRecordSize bytes, that is both the 8-bit and the 16-bit record.
    std::memcpy(m_derodRecord, record, kDerodRecordSize);
    m_derodLinesToGo = m_totalLines;
    kDisposePtr(reinterpret_cast<char*>(m_derodInput));
    m_derodInput = reinterpret_cast<UInt8*>(kNewPtr(SInt32(m_rowBytes ? m_rowBytes : 1)));
    if (!m_derodInput)
        return kNoMemory;
    sDeroDInitialized = 1;
    return noErr;
}

SInt32 FImage::InitAdvUSM(UInt8 flag)
{
    if (sAdvUSMInitialized)
        return noErr;
    ausm::tagAUSM_PARAM options{UInt8(m_film ? 1 : 0), 0, UInt8(m_filmType ? 1 : 0), 0, m_documentType, flag, 1};
    m_ausmLine = ausm::tagAUSM_IMAGE_INFO{m_width,
                                          m_rowBytes,
                                          m_totalLines,
                                          UInt32(Reso_(SInt32(m_xResolution))),
                                          UInt32(Reso_(SInt32(m_yResolution))),
                                          UInt8(LibraryChannels()),
                                          UInt8(LibraryBits())};
    m_ausmInputToGo = m_ausmOutputToGo = m_totalLines;
    m_ausmGathered = 0;
    m_ausmGathering = false;
    // With 0 rows this only provides a one-line buffer and leaves gathering off.
    if (SInt32 err = PrepareAdvUSMBand(0))
        return err;
    // m_ausmLine is passed as input and output record alike, so the library may change it here.
    const SInt32 status = ausm::AusmInit(m_paramData, m_paramSize, m_productId, &options, &m_ausmLine, &m_ausmLine);
    if (status == 0)
        sAdvUSMInitialized = 1;
    return status;
}

void FImage::EndImageProcessing()
{
    if (sVuvuRInitialized) {
        vuvur::VuvuREnd();
        sVuvuRInitialized = 0;
    }
    sDeroDInitialized = 0;
    if (sAdvUSMInitialized) {
        ausm::AusmEnd();
        sAdvUSMInitialized = 0;
    }
    kDisposePtr(reinterpret_cast<char*>(m_ausmBand));
    // m_ausmInput points into m_ausmBand and is not a block of its own, so it is cleared but not
    // released.
    m_ausmBand = m_ausmInput = nullptr;
    m_ausmBandRows = m_ausmGathered = 0;
    m_ausmGathering = false;
    kDisposePtr(reinterpret_cast<char*>(m_derodInput));
    m_derodInput = nullptr;
}

SInt32 FImage::ImageProcessing(UInt32 bandCount, UInt32 bandIndex)
{
    // Forces the chain to be rebuilt for a new image, whose set of filters may differ.
    if (bandIndex == 0)
        sSetupLineProcessing = 0;
    if (!sVuvuRInitialized && !sDeroDInitialized && !sAdvUSMInitialized)
        return noErr;
    try {
        return BuildOrRunChain(bandCount, bandIndex);
    } catch (const LException& e) {
        const SInt32 err = SInt32(e.GetErrorCode());
        ShowMessage(short(err));
        return err;
    }
}

SInt32 FImage::BuildOrRunChain(UInt32 bandCount, UInt32 bandIndex)
{
    // Each stage stores the address of its input pointer, not its value, because the pointers move
    // while lines pass. With grain reduction and unsharp mask set up, stage 1 is grain, stage 2
    // unsharp and stage 3 the sink.
    if (!sSetupLineProcessing) {
        m_lineChain.depth = 0;
        m_lineChain.stages.RemoveAllItems();
        if (sVuvuRInitialized)
            m_lineChain.stages.AddItem({&FImage::ExecVUVURLine, &m_grainLine.input});
        if (sDeroDInitialized)
            m_lineChain.stages.AddItem({&FImage::ExecDERODLine, &m_derodInput});
        if (sAdvUSMInitialized)
            m_lineChain.stages.AddItem({&FImage::ExecAdvUSMLine, &m_ausmInput});
        m_lineChain.stages.AddItem({nullptr, &m_writePointer});
        sSetupLineProcessing = 1;
    }
    // Opened at depth 0, this cursor gets depth 1 and so leads to the first filter. Its destructor
    // restores the depth even when an error is thrown.
    StCurFunc cursor(m_lineChain);
    // Output overwrites the band being read. Each row is copied into the chain before the filters
    // run on it.
    m_writePointer = m_image;
    const UInt32 before = m_linesDelivered;
    if (sAdvUSMInitialized)
        if (SInt32 err = PrepareAdvUSMBand(m_height))
            Throw_(err);
    for (UInt32 row = 0; row < m_height; ++row) {
        // Read anew for each row, as the stages move their input pointers.
        UInt8* input = *m_lineChain.stages[1].input;
        // A filter that wants no more input has had every line of the image.
        if (!input)
            Throw_(kImageProcessingFailed);
        std::memcpy(input, m_image + size_t(row) * m_rowBytes, m_rowBytes);
        if (SInt32 err = NextCall_(cursor))
            Throw_(err);
    }
    // Must come before the flush test, which relies on m_linesDelivered including the gathered
    // lines. Without an unsharp stage it does nothing.
    if (SInt32 err = RunAdvUSMBand())
        Throw_(err);
    if (bandIndex + 1 == bandCount && m_linesDelivered < m_totalLines)
        if (SInt32 err = Flush(cursor, m_linesDelivered - before))
            Throw_(err);
    // With 200 lines in two bands of 100 and a filter holding 8 back, the first band ends with 92
    // rows and the last with 100 + 8 = 108.
    m_height = m_linesDelivered - before;
    return noErr;
}

// The lines the filters still hold, into a band grown to take them all.
SInt32 FImage::Flush(StCurFunc& cursor, UInt32 delivered)
{
    const UInt32 missing = m_totalLines - m_linesDelivered;
    const uint64_t size = (uint64_t(delivered) + missing) * m_rowBytes;
    if (size > uint64_t(INT32_MAX))
        return kNoMemory;
    UInt8* grown = reinterpret_cast<UInt8*>(kNewPtr(SInt32(size ? size : 1)));
    if (!grown)
        return kNoMemory;
    std::memcpy(grown, m_image, size_t(delivered) * m_rowBytes);
    // The sink and the last filter write through this pointer, so it must move to the new block
    // before the chain is called again.
    m_writePointer = grown + size_t(delivered) * m_rowBytes;
    // No new rows are fed in here; each call starts at the first filter, and a filter that has
    // given out its lines passes the call on to the next.
    SInt32 err = CallUntilDelivered(m_linesDelivered, m_totalLines, [&] { return NextCall_(cursor); });
    if (!err)
        err = SetImage(grown, UInt32(size));
    kDisposePtr(reinterpret_cast<char*>(grown));
    return err;
}

SInt32 FImage::NextCall_(StCurFunc& cursor)
{
    // The sink has no routine: its line was already written at m_writePointer by the stage before,
    // so it only needs counting.
    const SLPRec& stage = m_lineChain.stages[cursor.Depth()];
    if (stage.routine)
        return (this->*stage.routine)(cursor);
    Deliver(1);
    return noErr;
}

void FImage::Deliver(UInt32 lines)
{
    // Surplus lines are dropped: with 198 of 200 delivered, a count of 5 becomes 2. The inner min
    // keeps the subtraction from wrapping below zero.
    lines = std::min(lines, m_totalLines - std::min(m_linesDelivered, m_totalLines));
    m_writePointer += size_t(lines) * m_rowBytes;
    m_linesDelivered += lines;
}

SInt32 FImage::ExecVUVURLine(StCurFunc&)
{
    StCurFunc cursor(m_lineChain);
    // A finished filter hands the call on untouched, which lets the later stages empty themselves
    // during the flush.
    if (m_grainLinesToGo == 0)
        return NextCall_(cursor);
    m_grainLine.output = cursor.NextBuffer();
    if (SInt32 err = vuvur::VuvuRLine(&m_grainLine))
        return err;
    // The library kept the line for later, so the next stage has nothing to work on; this is a
    // normal result.
    if (m_grainLine.produced != 1)
        return noErr;
    --m_grainLinesToGo;
    return NextCall_(cursor);
}

SInt32 FImage::ExecDERODLine(StCurFunc&)
{
    StCurFunc cursor(m_lineChain);
    if (m_derodLinesToGo == 0)
        return NextCall_(cursor);
    if (SInt32 err = SInt32(DERODExecute(m_derodRecord, &m_derodLine, m_derodInput, cursor.NextBuffer()) & 0xFF))
        return err;
    // This filter holds no lines back: each successful call gives one line out, so input and
    // output share one counter.
    --m_derodLinesToGo;
    return NextCall_(cursor);
}

SInt32 FImage::PrepareAdvUSMBand(UInt32 rows)
{
    // The buffer only grows, and its old content is not carried over because gathering starts
    // again at row 0. The old block is released after the new one is obtained, so a failure leaves
    // it in place.
    if (rows + 1 > m_ausmBandRows) {
        const uint64_t size = (uint64_t(rows) + 1) * (m_rowBytes ? m_rowBytes : 1);
        if (size > uint64_t(INT32_MAX))
            return kNoMemory;
        UInt8* grown = reinterpret_cast<UInt8*>(kNewPtr(SInt32(size)));
        if (!grown)
            return kNoMemory;
        kDisposePtr(reinterpret_cast<char*>(m_ausmBand));
        m_ausmBand = grown;
        m_ausmBandRows = rows + 1;
    }
    m_ausmInput = m_ausmBand;
    m_ausmGathered = 0;
    m_ausmGathering = rows > 0;
    return noErr;
}

SInt32 FImage::RunAdvUSMBand()
{
    const bool gathering = m_ausmGathering;
    // Switched off before the work, so that later calls, such as those of the flush, go line by
    // line.
    m_ausmGathering = false;
    if (!gathering || m_ausmGathered == 0)
        return noErr;
    // The unsharp mask is the chain's last filter, so its output goes where the band's rows
    // were read from, behind the reading; what does not fit (the image's end) the flush gives
    // out. The band's last row stays out of the filter's reach (it may write its pre-filtered
    // rows back into its input): ExecAdvUSMLine keeps a line there.
    const UInt32 written = UInt32((m_writePointer - m_image) / (m_rowBytes ? m_rowBytes : 1));
    // With 100 rows in the band, none written and 50 lines still to give out, the room is 50.
    const UInt32 room = std::min(m_height > written ? m_height - written : 0, m_ausmOutputToGo);
    m_ausmLine.height = m_ausmGathered;
    const SInt32 err = ausm::AusmExec(m_ausmBand, size_t(m_ausmBandRows - 1) * m_rowBytes, &m_ausmLine,
                                      m_writePointer, size_t(room) * m_rowBytes, &m_ausmLine);
    // Uses the gathered count because m_ausmLine.height now holds the number of output lines.
    // ExecAdvUSMLine gathers no more than m_ausmInputToGo, so this cannot wrap.
    m_ausmInputToGo -= m_ausmGathered;
    m_ausmGathered = 0;
    m_ausmInput = m_ausmBand;
    if (err)
        return err == 224 ? kNoMemory : err;
    m_ausmOutputToGo -= m_ausmLine.height;
    Deliver(m_ausmLine.height);
    return noErr;
}

SInt32 FImage::ExecAdvUSMLine(StCurFunc&)
{
    if (m_ausmGathering) {
        // The stage before has already written the line, so keeping it means moving the pointer
        // one row on. A band of 100 rows in a buffer of 101 can gather 100 lines, with the last
        // row left free.
        if (m_ausmGathered < m_ausmInputToGo && m_ausmGathered + 1 < m_ausmBandRows) {
            ++m_ausmGathered;
            m_ausmInput += m_rowBytes;
            return noErr;
        }
        // A line past the image's promised end: the gathered ones go first, this one alone.
        std::memmove(m_ausmBand + size_t(m_ausmBandRows - 1) * m_rowBytes, m_ausmInput, m_rowBytes);
        if (SInt32 err = RunAdvUSMBand())
            return err;
        // RunAdvUSMBand has set m_ausmInput back to row 0, so the parked line is moved there for
        // the single call below.
        std::memmove(m_ausmBand, m_ausmBand + size_t(m_ausmBandRows - 1) * m_rowBytes, m_rowBytes);
    }
    StCurFunc cursor(m_lineChain);
    if (m_ausmOutputToGo == 0)
        return NextCall_(cursor);
    // A height of 0 tells the library that no input is left and it should give out a line it
    // holds. On return the same field says whether a line came out.
    m_ausmLine.height = m_ausmInputToGo ? 1 : 0;
    if (SInt32 err = ausm::AusmExec(m_ausmInput, m_rowBytes, &m_ausmLine, cursor.NextBuffer(), m_rowBytes, &m_ausmLine))
        return err == 224 ? kNoMemory : err;
    if (m_ausmInputToGo)
        --m_ausmInputToGo;
    if (m_ausmLine.height == 0)
        return noErr;
    --m_ausmOutputToGo;
    return NextCall_(cursor);
}
