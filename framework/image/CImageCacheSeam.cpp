// The image object, until it is built: nothing is cached, an image has no pixels and its
// settings change nothing.
#include "framework/image/CImage.h"

CImage::~CImage() = default;

void CImage::InitializeImageCache(SInt16, SInt32) {}
void CImage::ReleaseImageCache() {}
void CImage::SetDeviceName(char*) {}

Rect CImage::GetBounds() const { return Rect{}; }
SInt32 CImage::GetHeight() const { return 0; }
TRect<double> CImage::GetSelectInfo() const { return {}; }
void CImage::ConvertColor(EColorMode, bool) {}
void CImage::MirrorImage(bool, bool, SInt32*) {}
void CImage::NegaPosiImage(bool, bool) {}
void CImage::SetThreshold(UInt32, bool) {}
void CImage::SetColorSetting(SInt32, bool, const SCMMProfInfo*, const SCMMProfInfo*) {}
void CImage::SetUnsharp(bool, bool) {}
void CImage::DisableRefresh() {}
