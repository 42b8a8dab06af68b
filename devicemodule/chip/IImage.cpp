/*
 * Sets the chip's image registers and builds the shading and gamma tables sent to its memory,
 * using the request methods of UsbScan. SetColorDepth also records the depth that
 * GetLineDifference tests, so the depth has to be set before line differences are asked for. The
 * default shading and the line difference both depend on m_MaxDpi. WriteAreaShadding averages the
 * calibration arrays held by the object down to the scan resolution and switches the result on
 * once it has been sent.
 */
#include "devicemodule/chip/IImage.h"

#include "devicemodule/chip/ChipClock.h"

#include <cstring>
#include <vector>

namespace {

// Low byte first, whatever the byte order of the host.
void PutWord(std::vector<UInt8>& bytes, UInt16 word)
{
    bytes.push_back(UInt8(word));
    bytes.push_back(UInt8(word >> 8));
}

}  // namespace

IImage::IImage()
{
    // The calibration arrays have no initialisers in the class, so without this an early
    // WriteAreaShadding would average indeterminate values.
    std::memset(m_WhiteR, 0, sizeof m_WhiteR);
    std::memset(m_WhiteG, 0, sizeof m_WhiteG);
    std::memset(m_WhiteB, 0, sizeof m_WhiteB);
    std::memset(m_DarkR, 0, sizeof m_DarkR);
    std::memset(m_DarkG, 0, sizeof m_DarkG);
    std::memset(m_DarkB, 0, sizeof m_DarkB);
}

int IImage::SetColorDepth(int depth, UInt8 channel)
{
    // Mask 0x33 drops bits 7, 6, 3 and 2, which carry depth and channel, and keeps the rest. Depth
    // 16 on channel 1 then adds 0x48.
    const UInt8 kept = m_RegShadow[0x04].value & 0x33;
    UInt8 mode = 0;
    switch (depth) {
    case 1: mode = 0x88; m_BitDepth = 1; break;
    case 8: mode = channel == 0 ? 0x04 : channel == 1 ? 0x08 : channel == 2 ? 0x0C : 0; m_BitDepth = 8; break;
    case 9: mode = 0x08; m_BitDepth = 8; break;
    case 11: mode = 0x48; m_BitDepth = 16; break;
    case 16: mode = channel == 0 ? 0x44 : channel == 1 ? 0x48 : channel == 2 ? 0x4C : 0x40; m_BitDepth = 16; break;
    case 24: m_BitDepth = 24; break;
    case 48: mode = 0x40; m_BitDepth = 48; break;
    // An unknown depth rewrites the current register value and leaves m_BitDepth as it was.
    default: return WriteRegister(0x04, m_RegShadow[0x04].value);
    }
    return WriteRegister(0x04, UInt8(kept | mode));
}

UInt32 IImage::CalcImageRawDataLen(UInt32 pixels, int depth)
{
    switch (depth) {
    // Whole bytes are counted: 15 pixels give 1 byte, so a line should be a multiple of 8 pixels
    // wide.
    case 1: return pixels / 8;
    case 8: case 9: case 10: return pixels;
    case 11: case 16: return pixels * 2;
    case 24: return pixels * 3;
    case 48: return pixels * 6;
    default: return 0;
    }
}

int IImage::SetScanMargin(UInt16, UInt16 start, UInt16 end)
{
    // The start is made even after the dummy pixels are added, and the end follows it so that the
    // width is kept. Start 101, end 201 and 16 dummy pixels give 116 and 216.
    const UInt16 first = UInt16((start + m_DummyPixels) & ~1u);
    return WriteTwiRegister(0x30, first) && WriteTwiRegister(0x32, UInt16(first + (end - start)));
}

int IImage::SetDefaultShadding()
{
    // The division comes first and truncates: 1200 dpi gives 2 × 5400 = 10800 pixels, and below
    // 600 dpi there are none.
    const UInt32 pixels = m_MaxDpi / 600 * 5400;
    std::vector<UInt8> bytes;
    bytes.reserve(pixels * 12);
    for (UInt32 p = 0; p < pixels; ++p)
        for (int channel = 0; channel < 3; ++channel) {
            // A pixel is a dark and a white word for each of three channels, 12 bytes, in the same
            // order as WriteAreaShadding.
            PutWord(bytes, 0);
            PutWord(bytes, 8192);
        }
    // The arrays are shorter than the table at high resolutions: 4800 dpi makes 43200 pixels
    // against 28800 entries. The dark arrays are not touched.
    for (UInt32 p = 0; p < pixels && p < UInt32(kShadingPixels); ++p)
        m_WhiteR[p] = m_WhiteG[p] = m_WhiteB[p] = 8192;
    return WriteBuffer(0, bytes.data(), UInt32(bytes.size()));
}

int IImage::SetDefaultGamma()
{
    UInt8 table[512];
    for (int i = 0; i < 256; ++i) {
        table[2 * i] = 0;  // i × 256, least significant byte first
        table[2 * i + 1] = UInt8(i);
    }
    // A table is 512 bytes but the next starts 256 addresses on, so these addresses count two-byte
    // entries.
    if (!WriteSRAM(0, table, sizeof table))
        return 0;
    if (WriteSRAM(256, table, sizeof table))
        WriteSRAM(512, table, sizeof table);
    return 1;
}

int IImage::SetGammaReg(int mode, int channel, int a, int b)
{
    UInt8 value = m_RegShadow[0x08].value;
    value = mode == 1 ? UInt8(value & ~0x40) : UInt8(value | 0x40);
    auto put = [&](UInt8 bit, int on) { value = on ? UInt8(value | bit) : UInt8(value & ~bit); };
    // Channels 1 to 3 own one bit for a and one for b; another channel number changes just the
    // mode bit 0x40.
    switch (channel) {
    case 1: put(0x20, a); put(0x04, b); break;
    case 2: put(0x10, a); put(0x02, b); break;
    case 3: put(0x08, a); put(0x01, b); break;
    default: break;
    }
    return WriteRegister(0x08, value);
}

UInt32 IImage::GetLineDifference(int dpi)
{
    if ((m_BitDepth != 24 && m_BitDepth != 48) || m_LineDiff == 0 || dpi <= 0 || m_MaxDpi == 0)
        return 0;
    // Using a third of 200 instead of 66 matters after truncation: with a distance of 18 at 1200
    // dpi, 18 × 200 / 3600 is 1, while 18 × 66 / 1200 would be 0.
    const UInt64 d = m_LineDiff;
    // The two low resolutions are read at a third of 200 and 400 dpi.
    if (dpi == 66)
        return UInt32(d * 200 / (UInt64(m_MaxDpi) * 3));
    if (dpi == 133)
        return UInt32(d * 400 / (UInt64(m_MaxDpi) * 3));
    return UInt32(d * UInt64(dpi) / m_MaxDpi);
}

int IImage::WriteAreaShadding(int enable, UInt16 ratio, int start, int count)
{
    if (!enable)
        return 1;
    // The upper limit of 800 keeps w at 1 or more, so the divisions by w below are valid.
    if (ratio == 0 || ratio > 800 || count < 0 || start < 0)
        return 0;
    // Example: ratio 200 and count 100 give w = 4, 404 entries, 101 pixels and 606 + 2 × 4 = 614
    // words.
    const int w = 800 / ratio;
    const int p0 = (start / 4) & ~1;
    const int entries = count * w + 4;  // entries the averages reach
    // Pixels written: one per w entries, 42 to each 256-word block.
    const UInt32 pixels = UInt32((entries + w - 1) / w);
    const UInt32 words = pixels * 6 + (pixels / 42) * 4;
    // The last average starts no later than entry p0 + entries - 1 and reads w entries, so this
    // bound keeps the reads inside the arrays.
    if (words > kAreaShadingWords || p0 + entries - 1 + w > kShadingPixels)
        return 0;

    // Status bit 0x01 is also what IMotor::WaitMotorStop watches; the shading buffer is not
    // written until it clears.
    if (!PollUntilClear([this](UInt8* v) { return ReadRegister(kRegStatus, v); }, 0x01, kMotorStopWaitMs))
        return 0;

    std::vector<UInt16> out;
    out.reserve(kAreaShadingWords);
    const UInt16* arrays[3][2] = {{m_DarkR, m_WhiteR}, {m_DarkG, m_WhiteG}, {m_DarkB, m_WhiteB}};
    for (int i = 0; i < entries; ++i) {
        if (i % w)
            continue;
        for (auto& channel : arrays)
            for (const UInt16* array : channel) {
                UInt32 sum = 0;
                for (int k = 0; k < w; ++k)
                    sum += array[p0 + i + k];
                out.push_back(UInt16(sum / UInt32(w)));
            }
        // 42 pixels of 6 words make 252, and four zero words complete the 256-word block.
        if ((out.size() & 0xFF) == 252)
            out.insert(out.end(), 4, 0);
    }
    std::vector<UInt8> bytes;
    bytes.reserve(out.size() * 2);
    for (UInt16 word : out)
        PutWord(bytes, word);
    return WriteBuffer(0, bytes.data(), UInt32(bytes.size())) && WriteRegisterBit(0x01, 0x02, true);
}
