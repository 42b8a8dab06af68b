// The flattened film image: the image's own stream with the class id 'FImg', then an 88-byte
// big-endian film part (its mark, the negative flag, the automatic-gain state, the film scan's
// automatic-gain record, the last live preview and the film bases). The reader checks the image's
// header, then the film part's length and mark, before it reads either; the byte-order routines
// of the automatic-gain file are here too.
#include "framework/film/CFImage.h"

#include "framework/image/FlattenLayout.h"

#include <cstring>

using flatten::SField;
using flatten::SwapFields;

namespace {

// Offsets in the film part.
enum : UInt32 {
    kTailMark = 0,
    kTailNegative = 4,
    kTailAGMode = 8,
    kTailMERatio = 12,
    kTailRatio2 = 16,
    kTailPreviewRatio = 20,
    kTailAgData = 24,
    kTailPreviewRect = 68,  // 4 x i16 top, left, bottom, right
    kTailBase1 = 76,
    kTailBase2 = 80,
    kTailBase3 = 84,
};
static_assert(kTailBase3 + 4 == kFilmTailSize);

// The record's last two bytes are carried as they are.
constexpr UInt32 kAgSwappedWords = 21;

const SField kTailMap[] = {
    {kTailMark, 4, 1}, {kTailAGMode, 4, 4}, {kTailAgData, 2, kAgSwappedWords}, {kTailPreviewRect, 2, 4},
    {kTailBase1, 4, 3},
};
const SField kAgMap[] = {{0, 2, kAgSwappedWords}};
const SField kTableMap[] = {{0, 2, 65536}};

template <class T> void Put(unsigned char* p, UInt32 offset, T value) { std::memcpy(p + offset, &value, sizeof value); }

template <class T> T Get(const unsigned char* p, UInt32 offset)
{
    T value;
    std::memcpy(&value, p + offset, sizeof value);
    return value;
}

} // namespace

void CFImage::FlattenSwapHostToBig(unsigned char* tail) { SwapFields(tail, kTailMap, std::size(kTailMap)); }
void CFImage::FlattenSwapBigToHost(unsigned char* tail) { SwapFields(tail, kTailMap, std::size(kTailMap)); }

void CFImage::SetAGDataSwapBigToHost(tagsAgData& record)
{
    SwapFields(reinterpret_cast<UInt8*>(record.words), kAgMap, std::size(kAgMap));
}

void CFImage::GetAGDataSwapHostToBig(tagsAgData& record)
{
    SwapFields(reinterpret_cast<UInt8*>(record.words), kAgMap, std::size(kAgMap));
}

void CFImage::SetFGSwapBigToHost(unsigned short* r, unsigned short* g, unsigned short* b)
{
    for (unsigned short* table : {r, g, b})
        if (table)
            SwapFields(reinterpret_cast<UInt8*>(table), kTableMap, std::size(kTableMap));
}

void CFImage::GetFGSwapHostToBig(unsigned short* table)
{
    if (table)
        SwapFields(reinterpret_cast<UInt8*>(table), kTableMap, std::size(kTableMap));
}

UInt32 CFImage::Flatten(unsigned char* stream)
{
    // The image's part is sized before writing it: writing may run work put off, not resize it.
    const UInt32 imageSize = CImage::Flatten(nullptr);
    if (!stream)
        return imageSize + kFilmTailSize;
    CImage::Flatten(stream);
    std::memcpy(stream, "FImg", 4);
    unsigned char* tail = stream + imageSize;
    std::memset(tail, 0, kFilmTailSize);
    Put<UInt32>(tail, kTailMark, kFilmTailMark);
    tail[kTailNegative] = mIsNegative;
    Put<UInt32>(tail, kTailAGMode, mAGMode);
    Put<SInt32>(tail, kTailMERatio, mMERatio);
    Put<UInt32>(tail, kTailRatio2, mRatio2);
    Put<UInt32>(tail, kTailPreviewRatio, mLivePreviewRatio);
    std::memcpy(tail + kTailAgData, &sAgData, sizeof sAgData);
    Put<SInt16>(tail, kTailPreviewRect, mLivePreviewRect.top);
    Put<SInt16>(tail, kTailPreviewRect + 2, mLivePreviewRect.left);
    Put<SInt16>(tail, kTailPreviewRect + 4, mLivePreviewRect.bottom);
    Put<SInt16>(tail, kTailPreviewRect + 6, mLivePreviewRect.right);
    Put<UInt32>(tail, kTailBase1, mFilmBase1);
    Put<UInt32>(tail, kTailBase2, mFilmBase2);
    Put<UInt32>(tail, kTailBase3, mFilmBase3);
    FlattenSwapHostToBig(tail);
    return 0;
}

CImage* CFImage::CreateImage(unsigned char* stream, UInt32 length)
{
    using namespace flatten;
    if (!CImage::HoldsWholeImage(stream, length))
        return nullptr;
    const Rect bounds{Get<SInt16>(stream, kBounds), Get<SInt16>(stream, kBounds + 2),
                      Get<SInt16>(stream, kBounds + 4), Get<SInt16>(stream, kBounds + 6)};
    auto* image = new CFImage(1, bounds, long(Get<UInt32>(stream, kResolution)),
                              long(Get<UInt32>(stream, kBitsPerSample)), long(Get<UInt32>(stream, kSamplesPerPixel)),
                              long(Get<UInt32>(stream, kRotation)), EImageClass(Get<UInt32>(stream, kImageClass)), 0,
                              0, 0, 0);
    if (!image->CreateImageSelf(stream, length)) {
        delete image;
        return nullptr;
    }
    return image;
}

bool CFImage::CreateImageSelf(unsigned char* stream, UInt32 length)
{
    if (!CImage::CreateImageSelf(stream, length))
        return false;
    // The film part follows the image's own data; a stream cut short has none to read.
    const UInt32 at = FlattenedEnd();
    if (at > length || length - at < kFilmTailSize)
        return false;
    unsigned char* tail = stream + at;
    FlattenSwapBigToHost(tail);
    if (Get<UInt32>(tail, kTailMark) != kFilmTailMark)
        return false;
    mIsNegative = tail[kTailNegative] ? 1 : 0;
    mAGMode = UInt8(Get<UInt32>(tail, kTailAGMode));
    mMERatio = Get<SInt32>(tail, kTailMERatio);
    mRatio2 = Get<UInt32>(tail, kTailRatio2);
    mLivePreviewRatio = Get<UInt32>(tail, kTailPreviewRatio);
    std::memcpy(&sAgData, tail + kTailAgData, sizeof sAgData);
    mLivePreviewRect = Rect{Get<SInt16>(tail, kTailPreviewRect), Get<SInt16>(tail, kTailPreviewRect + 2),
                            Get<SInt16>(tail, kTailPreviewRect + 4), Get<SInt16>(tail, kTailPreviewRect + 6)};
    mFilmBase1 = Get<UInt32>(tail, kTailBase1);
    mFilmBase2 = Get<UInt32>(tail, kTailBase2);
    mFilmBase3 = Get<UInt32>(tail, kTailBase3);
    return true;
}
