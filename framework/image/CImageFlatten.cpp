// The flattened image: one big-endian stream ('Imge', version 0x800006) that the preview cache
// and the film modes keep, written by Flatten and read back by CreateImage. A stream read from
// disk is checked against its length before anything of it is trusted.
#include "framework/image/CImage.h"

#include "framework/engine/MemoryBlocks.h"
#include "framework/image/FlattenLayout.h"
#include "framework/image/UImage.h"
#include "libs/restoration/Tamrel.h"
#include "platform/powerplant/LGWorld.h"

#include <algorithm>
#include <cstring>

using namespace flatten;

namespace {

// Turns an image into a flat block of bytes and builds an image from such a block. Flatten fills
// the header in host order, appends tone info, restoration records, raw pixels and offscreen
// picture, and swaps the header last. Reading needs the header already in host order: ReadLayout
// checks it and works out the offsets, CreateImage constructs the object, and CreateImageSelf
// restores the settings and parts. Gamma tables and pixels go to the image's cache file where
// possible and are loaded from there on demand. Reading converts 16-bit samples inside the
// caller's buffer, so a stream should be read into an image only once.
template <class T> void Put(unsigned char* stream, uint32_t offset, T value)
{
    std::memcpy(stream + offset, &value, sizeof value);
}

// Copying bytes avoids an unaligned access, as an offset in the stream need not suit the alignment
// of T.
template <class T> T Get(const unsigned char* stream, uint32_t offset)
{
    T value;
    std::memcpy(&value, stream + offset, sizeof value);
    return value;
}

// Writes top, left, bottom and right as four 16-bit values in host order; FlattenSwapHostToBig
// converts the header afterwards.
void PutRect(unsigned char* stream, uint32_t offset, const Rect& r)
{
    Put<SInt16>(stream, offset, r.top);
    Put<SInt16>(stream, offset + 2, r.left);
    Put<SInt16>(stream, offset + 4, r.bottom);
    Put<SInt16>(stream, offset + 6, r.right);
}

Rect GetRect(const unsigned char* stream, uint32_t offset)
{
    return Rect{Get<SInt16>(stream, offset), Get<SInt16>(stream, offset + 2), Get<SInt16>(stream, offset + 4),
                Get<SInt16>(stream, offset + 6)};
}

// Stores each sample high byte first, so 0x1234 becomes 12 34. Because it works by shifts, the
// result is the same on any host, and an odd last byte is left alone.
void SwapSamples16(unsigned char* data, size_t bytes)
{
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        UInt16 v;
        std::memcpy(&v, data + i, 2);
        const UInt8 be[2] = {UInt8(v >> 8), UInt8(v)};
        std::memcpy(data + i, be, 2);
    }
}

// The reverse of SwapSamples16: bytes 12 34 become the host value 0x1234, in place.
void Samples16FromBig(unsigned char* data, size_t bytes)
{
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const UInt16 v = UInt16(data[i] << 8 | data[i + 1]);
        std::memcpy(data + i, &v, 2);
    }
}

// What a header in host order says the stream holds, once its values are checked.
struct SStreamLayout {
    // Sizes are in bytes except width and height, which are in pixels, and offsets count from the
    // start of the stream. Rows are taken as packed, without padding.
    UInt32 width = 0, height = 0;
    UInt32 rowBytes = 0;
    UInt32 toneSize = 0;
    bool hasRaw = false, hasOffscreen = false;
    UInt32 rawOffset = 0, offscreenOffset = 0, end = 0;
};

bool ReadLayout(const unsigned char* s, UInt32 length, SStreamLayout& layout)
{
    // The length is checked before any field is read, so the reads of the fixed header stay inside
    // the buffer.
    if (!s || length < kToneInfo)
        return false;
    if (Get<UInt32>(s, kVersion) != kFlattenVersion)
        return false;
    const Rect b = GetRect(s, kBounds);
    const UInt32 bits = Get<UInt32>(s, kBitsPerSample), samples = Get<UInt32>(s, kSamplesPerPixel);
    const UInt32 rotation = Get<UInt32>(s, kRotation), defaultRotation = Get<UInt32>(s, kDefaultRotation);
    // These fields are later cast to enums or passed to the constructor, so values out of range
    // are refused here. An empty rectangle passes, an inverted one does not.
    if (b.bottom < b.top || b.right < b.left || (bits != 8 && bits != 16) || (samples != 1 && samples != 3) ||
        Get<UInt32>(s, kImageClass) > 2 || Get<UInt32>(s, kColorMode) > 5 || Get<UInt32>(s, kColorSetting) > 2 ||
        rotation > 3 || defaultRotation > 3 || Get<UInt32>(s, kDerodSetting) > 3 ||
        Get<UInt32>(s, kBackLightSetting) > 3 || s[kHasRaw] > 1 || s[kHasOffscreen] > 1)
        return false;
    const UInt32 scaleIndex = Get<UInt32>(s, kScaleIndex);
    if (scaleIndex != 1 && scaleIndex != 2)
        return false;
    // This limit protects the copy into a fixed scratch record in CreateImageSelf.
    layout.toneSize = Get<UInt32>(s, kToneInfoSizeField);
    if (layout.toneSize > ::kToneInfoSize)
        return false;
    // Edges are 16-bit, so a side is at most 32767 + 32768 = 65535 and the row length fits in 32
    // bits.
    layout.width = UInt32(b.right - b.left);
    layout.height = UInt32(b.bottom - b.top);
    layout.rowBytes = bits / 8 * samples * layout.width;
    layout.hasRaw = s[kHasRaw] == 1;
    layout.hasOffscreen = s[kHasOffscreen] == 1;
    // The products need 64 bits: 65535 rows of 393210 bytes come to over 25 billion, which would
    // wrap in 32 bits and could slip past the length check. For 1000 by 500 pixels with 3 samples
    // of 16 bits, raw takes 3000000 bytes and the offscreen 1500000.
    const uint64_t raw = layout.hasRaw ? uint64_t(layout.rowBytes) * layout.height : 0;
    const uint64_t offscreen = layout.hasOffscreen ? uint64_t(layout.width) * layout.height * 3 : 0;
    const uint64_t rawOffset = uint64_t(kToneInfo) + layout.toneSize + kDerodAreaSize;
    const uint64_t end = rawOffset + raw + offscreen;
    if (end > length)
        return false;
    // Since the end is no greater than the 32-bit length, these casts lose nothing.
    layout.rawOffset = UInt32(rawOffset);
    layout.offscreenOffset = UInt32(rawOffset + raw);
    layout.end = UInt32(end);
    return true;
}

bool AllZero(const unsigned char* p, size_t n)
{
    return std::all_of(p, p + n, [](unsigned char c) { return c == 0; });
}

} // namespace

// Both directions of each pair make the same call, since reversing a field's bytes twice restores
// it. A record must therefore be swapped exactly once each way.
void CImage::FlattenSwapHostToBig(unsigned char* header) { SwapFields(header, kHeaderMap, kHeaderFields); }
void CImage::FlattenSwapBigToHost(unsigned char* header) { SwapFields(header, kHeaderMap, kHeaderFields); }
void CImage::GetToneInfoSwapHostToBig(unsigned char* record) { SwapFields(record, kToneInfoMap, kToneInfoFields); }
void CImage::SetToneInfoSwapBigToHost(unsigned char* record) { SwapFields(record, kToneInfoMap, kToneInfoFields); }
void CImage::DeroDInfoSwapHostToBig(unsigned char* record) { SwapFields(record, kDerodMap, kDerodFields); }
void CImage::DeroDInfoSwapBigToHost(unsigned char* record) { SwapFields(record, kDerodMap, kDerodFields); }

// Has to add up the same parts that Flatten writes and ReadLayout expects. The restoration area is
// counted even when no record is in use.
UInt32 CImage::FlattenedSize() const
{
    const UInt32 height = UInt32(std::max<SInt32>(0, GetHeight()));
    UInt32 size = kToneInfo + m_toneInfoSize + kDerodAreaSize;
    if (HasRawData())
        size += m_rowBytes * height;
    // The offscreen is stored as three bytes a pixel whatever the raw depth.
    if (m_offscreen)
        size += UInt32(std::max<SInt32>(0, GetWidth())) * height * 3;
    return size;
}

// With a null stream it only returns the size needed, so a caller asks first, allocates, then
// calls again. After writing it returns 0.
UInt32 CImage::Flatten(unsigned char* stream)
{
    const UInt32 size = FlattenedSize();
    if (!stream)
        return size;
    // Reserved bytes and parts not written are zeros.
    std::memset(stream, 0, size);
    // Both flags are taken once, so the header and the parts that follow are laid out from the
    // same answer.
    const bool hasRaw = HasRawData();
    const bool hasOffscreen = m_offscreen != nullptr;
    Put<UInt32>(stream, kClassId, kImageClassId);
    Put<UInt32>(stream, kVersion, kFlattenVersion);
    PutRect(stream, kBounds, m_bounds);
    Put<UInt32>(stream, kBitsPerSample, m_bitsPerSample);
    Put<UInt32>(stream, kSamplesPerPixel, m_samplesPerPixel);
    Put<UInt32>(stream, kResolution, UInt32(m_resolution));
    Put<UInt32>(stream, kImageClass, UInt32(m_imageClass));
    stream[kHasRaw] = hasRaw ? 1 : 0;
    stream[kHasOffscreen] = hasOffscreen ? 1 : 0;
    Put<UInt32>(stream, kImageState, m_imageState);
    Put<UInt32>(stream, kHeightOverride, m_heightOverride);
    Put<UInt32>(stream, kColorMode, UInt32(m_colorMode));
    Put<UInt32>(stream, kThreshold, m_threshold);
    Put<UInt32>(stream, kRotation, UInt32(m_rotation));
    Put<UInt32>(stream, kDefaultRotation, UInt32(m_defaultRotation));
    Put<UInt32>(stream, kColorSetting, UInt32(m_colorSetting));
    stream[kUnsharp] = m_unsharp;
    stream[kNegaPosi] = m_negaPosi;
    stream[kMirror] = m_mirror;
    stream[kStadMode] = m_stadMode;
    stream[kAnalysisPending] = m_analysisPending;
    Put<UInt16>(stream, kDocumentType, m_documentType);
    PutRect(stream, kLastStadRect, m_lastStadRect);
    Put<UInt32>(stream, kDerodSetting, UInt32(m_derod));
    Put<UInt32>(stream, kBackLightSetting, UInt32(m_backLight));
    PutRect(stream, kReservedRect, m_reservedRect);
    Put<UInt32>(stream, kToneInfoSizeField, m_toneInfoSize);
    Put<UInt32>(stream, kScaleIndex, m_scaleIndex);
    Put<UInt32>(stream, kScale1, m_scale1);
    Put<UInt32>(stream, kScale2, m_scale2);
    Put<double>(stream, kSelection, m_selection.top);
    Put<double>(stream, kSelection + 8, m_selection.left);
    Put<double>(stream, kSelection + 16, m_selection.bottom);
    Put<double>(stream, kSelection + 24, m_selection.right);
    Put<UInt32>(stream, kPurposeItem, m_purposeItem);
    Put<UInt32>(stream, kOutputItem, m_outputItem);
    Put<UInt32>(stream, kInputResolution, m_inputResolution);
    stream[kOutputSwap] = m_outputSwap;
    Put<UInt32>(stream, kUnits, m_units);

    // Deferred processing and analysis are done before the picture and the tables are taken.
    if (!m_visible)
        SetVisible(true);
    // The shared buffer may hold another image's tables, so this image takes the set over and
    // loads its own before the copy. Without a buffer the area stays zero.
    if (sSTADGamma) {
        UseSTADGamma(true);
        std::memcpy(stream + kStadGamma, sSTADGamma, kGammaSetBytes);
    }
    if (s1stGamma) {
        Use1stGamma(true);
        std::memcpy(stream + kFirstGamma, s1stGamma, kGammaSetBytes);
    }

    // From here a running offset follows the order ReadLayout assumes: tone info, restoration
    // area, raw pixels, offscreen.
    UInt32 at = kToneInfo;
    if (m_toneInfo && m_toneInfoSize) {
        // The swap is done on a zero-filled copy of full record size, so the image's own record
        // stays in host order and a shorter one leaves defined bytes behind it. The stored size
        // must not exceed the scratch record.
        unsigned char scratch[::kToneInfoSize] = {0};
        std::memcpy(scratch, m_toneInfo, m_toneInfoSize);
        GetToneInfoSwapHostToBig(scratch);
        std::memcpy(stream + at, scratch, m_toneInfoSize);
    }
    at += m_toneInfoSize;
    if (m_derod != kDeroDOff && m_derodInfo) {
        // The two records lie kDerodRecordBytes apart in memory but kDerodStreamRecord apart in
        // the stream, so each is copied on its own and the remainder is zero.
        for (int k = 0; k < 2; ++k) {
            unsigned char scratch[kDerodStreamRecord] = {0};
            std::memcpy(scratch, reinterpret_cast<const unsigned char*>(m_derodInfo) + k * kDerodRecordBytes,
                        kDerodRecordBytes);
            DeroDInfoSwapHostToBig(scratch);
            std::memcpy(stream + at + k * kDerodStreamRecord, scratch, kDerodStreamRecord);
        }
    }
    // The area takes its space even when nothing was written to it, which keeps the raw offset
    // independent of the restoration setting.
    at += kDerodAreaSize;
    const UInt32 height = UInt32(std::max<SInt32>(0, GetHeight()));
    if (hasRaw) {
        const UInt32 rawSize = m_rowBytes * height;
        // Zero width and height ask for the whole image. The call also loads purged pixels and
        // resolves a view into its base.
        GetRawData(stream + at, 0, 0, 0, 0);
        // Samples are converted in the stream, so the image's own pixels keep host order.
        if (m_bitsPerSample == 16)
            SwapSamples16(stream + at, rawSize);
        at += rawSize;
    }
    // SetVisible has run since the flag was taken, so the pointer is tested again before it is
    // used.
    if (hasOffscreen && m_offscreen)
        GetOffscreenImage(stream + at);
    // This comes last because the header fields above were all stored in host order.
    FlattenSwapHostToBig(stream);
    return 0;
}

// Expects the header in host order. Extra bytes after the image do not matter; only a stream that
// is too short or has invalid fields fails.
bool CImage::HoldsWholeImage(const unsigned char* stream, UInt32 length)
{
    SStreamLayout layout;
    return ReadLayout(stream, length, layout);
}

CImage* CImage::CreateImage(unsigned char* stream, UInt32 length)
{
    SStreamLayout layout;
    // The header is checked before construction because the bounds, depth and image class given to
    // the constructor come from it.
    if (!ReadLayout(stream, length, layout))
        return nullptr;
    const Rect bounds = GetRect(stream, kBounds);
    CImage* image = new CImage(bounds, long(Get<UInt32>(stream, kResolution)), long(Get<UInt32>(stream, kBitsPerSample)),
                               long(Get<UInt32>(stream, kSamplesPerPixel)), long(Get<UInt32>(stream, kRotation)),
                               EImageClass(Get<UInt32>(stream, kImageClass)), 0);
    // A partly restored image is deleted here, so the caller receives either a complete object,
    // which it then owns, or null.
    if (!image->CreateImageSelf(stream, length)) {
        delete image;
        return nullptr;
    }
    return image;
}

bool CImage::CreateImageSelf(unsigned char* s, UInt32 length)
{
    SStreamLayout layout;
    // The layout must also match the constructed object, since the raw data below is sized by
    // m_rowBytes. A difference in row length would shift the rows or read past the part.
    if (!ReadLayout(s, length, layout) || layout.width != UInt32(std::max<SInt32>(0, GetWidth())) ||
        layout.height != UInt32(std::max<SInt32>(0, GetHeight())) || layout.rowBytes != m_rowBytes)
        return false;
    m_imageState = Get<UInt32>(s, kImageState);
    m_heightOverride = Get<UInt32>(s, kHeightOverride);
    m_colorMode = EColorMode(Get<UInt32>(s, kColorMode));
    m_threshold = Get<UInt32>(s, kThreshold);
    m_rotation = long(Get<UInt32>(s, kRotation));
    m_defaultRotation = long(Get<UInt32>(s, kDefaultRotation));
    m_colorSetting = EColorSetting(Get<UInt32>(s, kColorSetting));
    // Flag bytes are reduced to 0 or 1, whatever nonzero value the stream holds.
    m_unsharp = s[kUnsharp] ? 1 : 0;
    m_negaPosi = s[kNegaPosi] ? 1 : 0;
    m_mirror = s[kMirror] ? 1 : 0;
    m_stadMode = s[kStadMode] ? 1 : 0;
    m_analysisPending = s[kAnalysisPending] ? 1 : 0;
    m_documentType = Get<UInt16>(s, kDocumentType);
    m_lastStadRect = GetRect(s, kLastStadRect);
    m_selection.top = Get<double>(s, kSelection);
    m_selection.left = Get<double>(s, kSelection + 8);
    m_selection.bottom = Get<double>(s, kSelection + 16);
    m_selection.right = Get<double>(s, kSelection + 24);
    m_derod = EDeroD(Get<UInt32>(s, kDerodSetting));
    m_backLight = EBackLight(Get<UInt32>(s, kBackLightSetting));
    m_reservedRect = GetRect(s, kReservedRect);
    m_purposeItem = Get<UInt32>(s, kPurposeItem);
    m_outputItem = Get<UInt32>(s, kOutputItem);
    m_inputResolution = Get<UInt32>(s, kInputResolution);
    m_outputSwap = s[kOutputSwap] ? 1 : 0;
    m_units = Get<UInt32>(s, kUnits);
    m_scaleIndex = Get<UInt32>(s, kScaleIndex);
    m_scale1 = Get<UInt32>(s, kScale1);
    m_scale2 = Get<UInt32>(s, kScale2);

    // The tables wait in the cache file until the image first takes the sets over.
    m_gammaSaved[2] = SetImageData(m_cacheFile, kStadGammaData, s + kStadGamma, kGammaSetBytes) ? 1 : 0;
    // Index 0 is the first gamma set and 2 the STAD set, as numbered in CImageCache.cpp. If the
    // write fails the flag is 0, and UseGammaSet rebuilds the tables instead of loading them.
    m_gammaSaved[0] = SetImageData(m_cacheFile, kFirstGammaData, s + kFirstGamma, kGammaSetBytes) ? 1 : 0;

    UInt32 at = kToneInfo;
    if (layout.toneSize) {
        // The record is swapped in a copy padded with zeros, so the stream keeps its big-endian
        // bytes and a short record is not read past its end.
        unsigned char scratch[::kToneInfoSize] = {0};
        std::memcpy(scratch, s + at, layout.toneSize);
        SetToneInfoSwapBigToHost(scratch);
        SetToneInfo(scratch, long(layout.toneSize));
    }
    at += layout.toneSize;
    // A restoration area left empty by its writer is no record.
    if (m_derod != kDeroDOff && !AllZero(s + at, kDerodAreaSize)) {
        // An existing record buffer is reused. If the allocation fails, the records are skipped
        // and the image is still created.
        if (!m_derodInfo)
            m_derodInfo = reinterpret_cast<tagDEROD_RC_BIT_INFO_DAT*>(kNewPtr(kDerodAreaSize));
        if (m_derodInfo) {
            for (int k = 0; k < 2; ++k) {
                unsigned char scratch[kDerodStreamRecord];
                std::memcpy(scratch, s + at + k * kDerodStreamRecord, kDerodStreamRecord);
                DeroDInfoSwapBigToHost(scratch);
                std::memcpy(reinterpret_cast<unsigned char*>(m_derodInfo) + k * kDerodRecordBytes, scratch,
                            kDerodRecordBytes);
            }
        }
    }
    const UInt32 rawSize = m_rowBytes * layout.height;
    if (rawSize != 0) {
        if (layout.hasRaw) {
            unsigned char* raw = s + layout.rawOffset;
            // This changes the caller's buffer, so reading the same stream again would swap the
            // samples back on a little-endian host.
            if (m_bitsPerSample == 16)
                Samples16FromBig(raw, rawSize);
            // Any pixels already held are dropped first. Normally the new ones go straight to the
            // cache file and the image starts out purged, so LoadRawImage brings them in at first
            // use.
            kDisposePtr(reinterpret_cast<char*>(m_rawData));
            m_rawData = nullptr;
            if (SetImageData(m_cacheFile, kRawImageData, raw, long(rawSize))) {
                m_purged = 1;
            } else {
                // Without a cache file the data stays in memory.
                m_rawData = reinterpret_cast<UInt8*>(kNewPtr(SInt32(rawSize)));
                // With neither a file nor memory the pixels would be lost, so the whole image is
                // given up and CreateImage deletes it.
                if (!m_rawData)
                    return false;
                std::memcpy(m_rawData, raw, rawSize);
                m_purged = 0;
            }
        }
        if (layout.hasOffscreen) {
            // Preparing may leave no offscreen, in which case the stored picture is skipped
            // without failing the image.
            PrepareOffscreen();
            if (m_offscreen)
                UImage::RawDataToXRGB(s + layout.offscreenOffset, m_offscreen->GetPixMap());
        }
        SetScanFlow(nullptr);
    }
    // Records where this image's data ends, which can be before length when more bytes follow.
    m_flattenedEnd = layout.end;
    // Cleared after the setters above have run, so a freshly read image does not count as changed.
    m_dirty = 0;
    return true;
}
