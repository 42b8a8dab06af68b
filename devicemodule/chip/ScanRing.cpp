// The scan ring buffer: the pump task fills the raw ring from the device, the consumer copies
// raw bytes out and builds lines through the line ring. The same code serves byte samples
// (8-bit data) and word samples (16-bit data, host order).
#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/LineInterleave.h"
#include "devicemodule/chip/OSLayer.h"
#include "devicemodule/chip/ScanCtrl.h"

#include <algorithm>
#include <cstring>
#include <new>

template <class T>
struct RingSide;

template <>
struct RingSide<UInt8> {
    static UInt8*& start(ScanCtrl& c) { return c.m_pByteStart; }
    static UInt8*& write(ScanCtrl& c) { return c.m_pByteWrite; }
    static UInt8*& read(ScanCtrl& c) { return c.m_pByteRead; }
    static UInt8*& last(ScanCtrl& c) { return c.m_pByteLast; }
    static UInt8**& lines(ScanCtrl& c) { return c.m_ppByteLines; }
};

template <>
struct RingSide<UInt16> {
    static UInt16*& start(ScanCtrl& c) { return c.m_pWordStart; }
    static UInt16*& write(ScanCtrl& c) { return c.m_pWordWrite; }
    static UInt16*& read(ScanCtrl& c) { return c.m_pWordRead; }
    static UInt16*& last(ScanCtrl& c) { return c.m_pWordLast; }
    static UInt16**& lines(ScanCtrl& c) { return c.m_ppWordLines; }
};

namespace {

// Bytes from position to the ring's end.
template <class T>
UInt32 BytesToEnd(const T* position, const T* last)
{
    return UInt32(last - position) * sizeof(T) + sizeof(T);
}

// Copies bytes out of the ring at the read position, wrapping at its end.
template <class T>
void CopyOut(ScanCtrl& c, UInt8* out, UInt32 bytes)
{
    T*& read = RingSide<T>::read(c);
    const UInt32 tail = BytesToEnd(read, RingSide<T>::last(c));
    if (tail <= bytes) {
        std::memcpy(out, read, tail);
        read = RingSide<T>::start(c);
        c.m_FillCount.fetch_sub(SInt32(tail));
        out += tail;
        bytes -= tail;
    }
    std::memcpy(out, read, bytes);
    c.m_FillCount.fetch_sub(SInt32(bytes));
    read += bytes / sizeof(T);
}

template <class T>
int GetRaw(ScanCtrl& c, T* out, UInt32 len)
{
    if (!c.m_bRun.load() || !out || len % sizeof(T) || !RingSide<T>::start(c))
        return 0;
    auto* bytesOut = reinterpret_cast<UInt8*>(out);
    SInt32 seen = c.m_FillCount.load();
    int passes = 0;
    for (;;) {
        // The pump adds to the fill before it lowers what is owed: nothing owed, and the fill
        // is all there will be.
        const bool ended = c.m_RemainBytes.load() == 0;
        const SInt32 fill = c.m_FillCount.load();
        if (UInt32(std::max<SInt32>(fill, 0)) >= len)
            break;
        if (ended) {
            // After the end of the scan's data the rest of the line is zeros.
            const UInt32 have = UInt32(std::max<SInt32>(fill, 0)) / sizeof(T) * sizeof(T);
            CopyOut<T>(c, bytesOut, have);
            std::memset(bytesOut + have, 0, len - have);
            return 1;
        }
        if (c.m_bUsePump && !c.m_bRun.load())
            return 0;
        SetEvent(nullptr);
        ::delay_mini_second(10);
        const SInt32 now = c.m_FillCount.load();
        if (now != seen) {
            seen = now;
            passes = 0;
        } else if (++passes > ScanCtrl::kConsumerPatience) {
            return 0;
        }
    }
    CopyOut<T>(c, bytesOut, len);
    return 1;
}

// Slots of one output row: red, green, blue lines of the line ring.
struct Slots {
    int red, green, blue;
};

Slots ColourSlots(const ScanCtrl& c)
{
    const int n = c.m_LineCount;
    const int d = c.m_LineDiff;
    const int first = c.m_CurLine % n;
    const int second = (first + d) % n;
    const int third = (second + d) % n;
    return c.m_bBGROrder ? Slots{third, second, first} : Slots{first, second, third};
}

template <class T>
bool LineRingReady(ScanCtrl& c, UInt32 len)
{
    return RingSide<T>::lines(c) && c.m_LineCount > 0 && c.m_LineDiff >= 0 && c.m_StgDiff >= 0 &&
           len <= c.m_LineBytes && len % sizeof(T) == 0;
}

// The next raw line into the oldest slot, which becomes the newest.
template <class T>
int ReadIntoRing(ScanCtrl& c, UInt32 len)
{
    T** lines = RingSide<T>::lines(c);
    const int slot = c.m_CurLine % c.m_LineCount;
    if (!GetRaw<T>(c, lines[slot], len))
        return 0;
    c.m_CurLine = slot + 1 == c.m_LineCount ? 0 : slot + 1;
    return 1;
}

template <class T>
int BuildLine(ScanCtrl& c, T* out, UInt32 len)
{
    if (!c.m_bRun.load() || !out)
        return 0;
    if (c.m_LineDiff == 0)
        return GetRaw<T>(c, out, len);
    if (!LineRingReady<T>(c, len))
        return 0;
    T** lines = RingSide<T>::lines(c);
    const Slots s = ColourSlots(c);
    const T* const colours[3] = {lines[s.red], lines[s.green], lines[s.blue]};
    line_interleave::Interleave<3, T>(out, colours, len / sizeof(T));
    return ReadIntoRing<T>(c, len);
}

template <class T>
int BuildStaggeredLine(ScanCtrl& c, T* out, UInt32 len)
{
    if (!c.m_bRun.load() || !out || !LineRingReady<T>(c, len))
        return 0;
    T** lines = RingSide<T>::lines(c);
    const int n = c.m_LineCount;
    const int stagger = c.m_StgDiff;
    const bool oddFirst = c.m_bStgOddFirst != 0;
    const UInt32 samples = len / sizeof(T);
    if (c.m_LineDiff != 0) {
        const Slots s = ColourSlots(c);
        const T* base[3] = {lines[s.red], lines[s.green], lines[s.blue]};
        const T* partner[3] = {lines[(s.red + stagger) % n], lines[(s.green + stagger) % n],
                               lines[(s.blue + stagger) % n]};
        const T* const* first = oddFirst ? partner : base;
        const T* const* second = oddFirst ? base : partner;
        const T* const halves[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
        line_interleave::Interleave<6, T>(out, halves, samples);
    } else {
        const int slot = c.m_CurLine % n;
        const T* base = lines[slot];
        const T* partner = lines[(slot + stagger) % n];
        const T* const halves[2] = {oddFirst ? partner : base, oddFirst ? base : partner};
        line_interleave::Interleave<2, T>(out, halves, samples);
    }
    return ReadIntoRing<T>(c, len);
}

template <class T>
int PumpRing(ScanCtrl& c)
{
    T*& write = RingSide<T>::write(c);
    for (;;) {
        if (!c.m_bRun.load() || ThreadStopRequested())
            return 0;
        const UInt32 remain = c.m_RemainBytes.load();
        const SInt64 room = SInt64(c.m_RingSize) - c.m_FillCount.load();
        if (remain > 0 && room > SInt64(c.m_Threshold)) {
            // The optional end is read on its own, so that its absence loses nothing before it.
            const UInt32 optional = c.m_OptionalTailBytes;
            UInt32 chunk = std::min(remain > optional ? remain - optional : remain, c.m_Threshold);
            const bool optionalPart = remain <= optional;
            auto failed = [&]() {
                if (optionalPart) {
                    c.m_RemainBytes = 0;  // the device stopped at its count: the data end here
                    SetEvent(nullptr);
                    return 1;
                }
                c.m_bRun = 0;
                return 0;
            };
            const UInt32 tail = BytesToEnd(write, RingSide<T>::last(c));
            if (tail <= chunk) {
                if (!c.ReadChunk(reinterpret_cast<UInt8*>(write), tail))
                    return failed();
                write = RingSide<T>::start(c);
                chunk -= tail;
                c.m_FillCount.fetch_add(SInt32(tail));
                c.m_RemainBytes.fetch_sub(tail);
            }
            if (chunk > 0) {
                if (!c.ReadChunk(reinterpret_cast<UInt8*>(write), chunk))
                    return failed();
                write += chunk / sizeof(T);
                c.m_FillCount.fetch_add(SInt32(chunk));
                c.m_RemainBytes.fetch_sub(chunk);
            }
        } else {
            WaitForSingleObject(nullptr, 3);
            ResetEvent(nullptr);
        }
        if (c.m_RemainBytes.load() == 0)
            return 1;
    }
}

}  // namespace

int ScanCtrl::ReadChunk(UInt8* at, UInt32 bytes)
{
    if (!m_bBulkSetupOnce)
        return ReadRawData(at, bytes);
    if (!ReadDevice(at, bytes))
        return 0;
    if (m_bWordData)  // samples in host order, as ReadRawData gives them
        SwapWordBufferBigToHost(reinterpret_cast<UInt16*>(at), bytes);
    return 1;
}

int ScanCtrl::Pump()
{
    return m_bWordData ? PumpRing<UInt16>(*this) : PumpRing<UInt8>(*this);
}

OSStatus ScanCtrl::BufferHandler(void* param)
{
    // The task returns rather than ending itself: the event it waits on stays until the
    // consumer has joined it.
    return param ? static_cast<ScanCtrl*>(param)->Pump() : 0;
}

int ScanCtrl::OpenThread()
{
    // A read threshold of 0, or of the whole ring, would leave the pump spinning or idle.
    if (!m_pByteStart || m_Threshold == 0 || m_Threshold >= m_RingSize)
        return 0;
    m_hPumpTask = CreateThread(nullptr, kPumpStackSize, BufferHandler, this, 0, nullptr);
    if (!m_hPumpTask)
        return 0;
    SInt32 weight = m_ThreadPriority;
    switch (m_ThreadPriority) {
    case 0: weight = 100; break;
    case 1: weight = -99; break;
    case 2: weight = 1; break;
    default: break;
    }
    SetThreadPriority(m_hPumpTask, weight);  // a refused weight leaves the default
    return 1;
}

int ScanCtrl::TerminateBufferHandler()
{
    m_bRun = 0;
    if (!m_hPumpTask)
        return 0;
    // A bulk read still waiting for data ends now instead of at its time-out.
    if (m_RemainBytes.load() > 0)
        CancelIO();
    // Looked at every millisecond, for 20 s on the chip clock. A read the pump began just after
    // that cancel (it had looked at the run flag before it was cleared) would wait out its own
    // time limit: while data remain, it is cancelled again every 50 ms.
    const UInt32 start = ChipTicks();
    UInt32 lastCancel = start;
    while (StopThread(m_hPumpTask, 1) != noErr) {
        if (ChipElapsedMs(start) > kPumpStopWaitMs)
            return -1;
        if (m_RemainBytes.load() > 0 && ChipElapsedMs(lastCancel) >= 50) {
            CancelIO();
            lastCancel = ChipTicks();
        }
    }
    m_hPumpTask = nullptr;
    return 0;
}

int ScanCtrl::ResetRing(UInt32 totalBytes)
{
    if (!AllocRing())
        return 0;
    m_pByteStart = m_pByteWrite = m_pByteRead = reinterpret_cast<UInt8*>(m_pRingStorage);
    m_pByteLast = m_pByteStart + m_RingSize - 1;
    m_pWordStart = m_pWordWrite = m_pWordRead = reinterpret_cast<UInt16*>(m_pRingStorage);
    m_pWordLast = m_pWordStart + m_RingSize / 2 - 1;
    m_FillCount = 0;
    m_RemainBytes = totalBytes;
    m_OptionalTailBytes = 0;
    m_CurLine = 0;
    m_bRun = 1;
    return 1;
}

int ScanCtrl::FetchRawImage(UInt32 bytes)
{
    if (!m_pByteStart || bytes > m_RingSize)
        return 0;
    m_FillCount = SInt32(bytes);
    const UInt32 remain = m_RemainBytes.load();
    m_RemainBytes = remain > bytes ? remain - bytes : 0;
    m_pByteWrite = m_pByteRead = m_pByteStart;
    m_pWordWrite = m_pWordRead = m_pWordStart;
    return ReadRawData(m_pByteStart, bytes);
}

int ScanCtrl::GetRawImageB(UInt8* out, UInt32 len, char**)
{
    return GetRaw<UInt8>(*this, out, len);
}

int ScanCtrl::GetRawImageW(UInt16* out, UInt32 len, char**)
{
    return GetRaw<UInt16>(*this, out, len);
}

int ScanCtrl::GetImageDataB(UInt8* out, UInt32 len)
{
    return BuildLine<UInt8>(*this, out, len);
}

int ScanCtrl::GetImageDataW(UInt16* out, UInt32 len)
{
    return BuildLine<UInt16>(*this, out, len);
}

int ScanCtrl::GetStgImageDataB(UInt8* out, UInt32 len)
{
    return BuildStaggeredLine<UInt8>(*this, out, len);
}

int ScanCtrl::GetStgImageDataW(UInt16* out, UInt32 len)
{
    return BuildStaggeredLine<UInt16>(*this, out, len);
}

int ScanCtrl::SetStgCCDParam(int stagger, int difference)
{
    m_bStaggered = stagger != 0;
    m_StgDiff = difference;
    return 1;
}

int ScanCtrl::AllocDiffBuf(UInt32 lineBytes)
{
    FreeDiffBuf();
    if (m_LineCount <= 0 || lineBytes == 0)
        return 0;
    const UInt32 slot = m_bWordData ? (lineBytes + 1) & ~1u : lineBytes;
    const UInt64 total = UInt64(slot) * UInt32(m_LineCount) + kLineBlockSlack;
    if (total > 0x7FFFFFFF)
        return 0;
    char* block = kNewPtr(SInt32(total));
    if (!block)
        return 0;
    // No memory for the pointers fails the set-up like no memory for the lines: the chip
    // driver's callers are C entry points, which no exception may cross.
    if (m_bWordData) {
        m_ppWordLines = new (std::nothrow) UInt16*[m_LineCount];
        for (int i = 0; m_ppWordLines && i < m_LineCount; ++i)
            m_ppWordLines[i] = reinterpret_cast<UInt16*>(block + size_t(i) * slot);
    } else {
        m_ppByteLines = new (std::nothrow) UInt8*[m_LineCount];
        for (int i = 0; m_ppByteLines && i < m_LineCount; ++i)
            m_ppByteLines[i] = reinterpret_cast<UInt8*>(block + size_t(i) * slot);
    }
    if (!m_ppWordLines && !m_ppByteLines) {
        kDisposePtr(block);
        return 0;
    }
    m_LineBytes = slot;
    m_CurLine = 0;
    return 1;
}

int ScanCtrl::FreeDiffBuf()
{
    if (m_ppByteLines) {
        kDisposePtr(reinterpret_cast<char*>(m_ppByteLines[0]));
        delete[] m_ppByteLines;
        m_ppByteLines = nullptr;
    }
    if (m_ppWordLines) {
        kDisposePtr(reinterpret_cast<char*>(m_ppWordLines[0]));
        delete[] m_ppWordLines;
        m_ppWordLines = nullptr;
    }
    m_LineBytes = 0;
    return 1;
}
