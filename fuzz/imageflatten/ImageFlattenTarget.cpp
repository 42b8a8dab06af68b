// The flattened image stream: the preview cache and the film modes keep it in files a user can
// change, and the reader rebuilds an image from it, a film image ('FImg') with its film part.
// Every input is read once as a stream of its own length; an image that comes back is processed,
// measured and flattened again, a film image's live preview run over it first.
#include "FlattenInput.h"

#include "framework/engine/DriverFolders.h"
#include "framework/film/CFImage.h"
#include "framework/image/CImage.h"
#include "framework/image/UImage.h"
#include "testsupport/TempRoot.h"

#include <memory>
#include <vector>

namespace {

std::unique_ptr<testsupport::TempRoot> gRoot;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gRoot = std::make_unique<testsupport::TempRoot>();
    UImage::Initialize();
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (kFindPrefDriverFolder(&volume, &folder, false) != noErr)
        return 0;
    CImage::InitializeImageCache(volume, folder);
    CImage::Register(kImageClassId, CImage::CreateImage);
    CImage::Register(kFilmImageClassId, CFImage::CreateImage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!gRoot)
        LLVMFuzzerInitialize(nullptr, nullptr);
    std::vector<unsigned char> stream = flattenfuzz::StreamOf(data, size);
    std::unique_ptr<CImage> image(CImage::UnflattenImage(stream.data(), UInt32(stream.size())));
    if (!image)
        return 0;
    if (auto* film = dynamic_cast<CFImage*>(image.get())) {
        std::vector<unsigned short> tables(3 * 65536);
        film->LivePreview(film->GetLivePreviewRect(), tables.data());
        film->LivePreview(Rect{0, 0, 0, 0}, true, nullptr, false);
    }
    image->ImageProcessing(0, image->GetHeight(), 1, 1);
    unsigned long counts[4][256];
    image->GetHistogram(image->GetBounds(), counts[0], counts[1], counts[2], counts[3]);
    image->GetPixel(0, 0, 2, 2);
    std::vector<unsigned char> again(image->Flatten(nullptr));
    image->Flatten(again.data());
    return 0;
}
