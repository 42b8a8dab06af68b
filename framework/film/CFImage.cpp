// The film image: construction and the film scan shared by every film image, the negative flag,
// visibility and the first gamma around the live preview, and the copy of a part.
#include "framework/film/CFImage.h"

#include "framework/image/CImageSupport.h"

#include <algorithm>

UInt32 CFImage::sScanResolutionX = 600;
UInt32 CFImage::sScanResolutionY = 600;
UInt32 CFImage::sScanBits = 8;
tagsAgData CFImage::sAgData = {};
UInt8 CFImage::sIsHQMode = 0;
CRefCount CFImage::sReference;

CFImage::CFImage(unsigned char negative, const Rect& bounds, long resolution, long bitsPerSample,
                 long samplesPerPixel, long rotate, EImageClass imageClass, UInt32 filmBase1, UInt32 filmBase2,
                 UInt32 filmBase3, long mirror)
    : CImage(bounds, resolution, bitsPerSample, samplesPerPixel, rotate, imageClass, mirror),
      mIsNegative(negative ? 1 : 0), mFilmBase1(filmBase1), mFilmBase2(filmBase2), mFilmBase3(filmBase3)
{
    // The first film image finds no film scan yet.
    if (sReference.AddRef() == 1) {
        sScanResolutionX = sScanResolutionY = 600;
        sScanBits = 8;
        sAgData = tagsAgData{};
    }
}

CFImage::~CFImage()
{
    if (sReference.Release() < 1)
        sReference.Clear();
}

void CFImage::SetFilmScanInfo(long xResolution, long yResolution, long bits, const tagsAgData* record)
{
    sScanResolutionX = UInt32(xResolution);
    sScanResolutionY = UInt32(yResolution);
    sScanBits = UInt32(bits);
    if (record)
        sAgData = *record;
}

void CFImage::SetVisible(unsigned char visible)
{
    // The deferred live preview comes before the deferred tone and processing, which use its
    // tables; it runs as the image it is about to be.
    if (!m_visible && visible && (m_pendingWork & kPendingLivePreview)) {
        m_visible = 1;
        LivePreview(mPendingRect, false, nullptr, false);
        m_visible = 0;
    }
    CImage::SetVisible(visible);
}

void CFImage::SetFirstGamma(unsigned short* tables)
{
    CImage::SetFirstGamma(tables);
    mLivePreviewRect = Rect{0, 0, 0, 0};
    m_pendingWork &= ~kPendingLivePreview;
}

void CFImage::GetFirstGamma(unsigned short** r, unsigned short** g, unsigned short** b)
{
    // Whoever asks for the tables gets the computed ones, hidden or not.
    if (m_pendingWork & kPendingLivePreview)
        LivePreview(mPendingRect, false, nullptr, true);
    CImage::GetFirstGamma(r, g, b);
}

void CFImage::SetIsNegativeFilm(unsigned char negative)
{
    mIsNegative = negative ? 1 : 0;
    m_dirty = 1;
    m_analysisPending = 1;
    mLivePreviewRect = Rect{0, 0, 0, 0};
    mPendingRect = Rect{0, 0, 0, 0};
    // The base gamma is chosen by the negative flag.
    m_baseGammaR = m_baseGammaG = m_baseGammaB = nullptr;
    Get2ndBaseGamma(&m_baseGammaR, &m_baseGammaG, &m_baseGammaB);
}

CFImage* CFImage::CopyImage(const Rect& rect)
{
    const Rect& b = GetBounds();
    Rect part = rect;
    if (part.bottom <= part.top || part.right <= part.left)
        part = b;
    part.top = std::max(part.top, b.top);
    part.left = std::max(part.left, b.left);
    part.bottom = std::min(part.bottom, b.bottom);
    part.right = std::min(part.right, b.right);
    if (part.bottom <= part.top || part.right <= part.left)
        return nullptr;
    const SInt16 width = SInt16(part.right - part.left), height = SInt16(part.bottom - part.top);
    auto* copy = new CFImage(mIsNegative, Rect{0, 0, height, width}, GetResolution(), long(GetRawBPP()),
                             long(GetRawSPP()), GetRotate(), GetImageClass(), mFilmBase1, mFilmBase2, mFilmBase3,
                             GetMirror() ? 1 : 0);
    copy->mMERatio = mMERatio;
    copy->mLivePreviewRatio = mLivePreviewRatio;
    copy->mAGData = mAGData;
    copy->mAGMode = mAGMode;
    // The copy's own buffer, filled straight from this image's rectangle.
    if (copy->SetRawData(0, height, nullptr) != noErr || !copy->m_rawData) {
        delete copy;
        return nullptr;
    }
    GetRawData(copy->m_rawData, UInt32(part.left - b.left), UInt32(part.top - b.top), UInt32(width),
               UInt32(height));
    return copy;
}
