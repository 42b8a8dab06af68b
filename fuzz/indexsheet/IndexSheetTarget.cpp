// The index sheet's delivery from spool file 2: a sheet of 1 to 26 small frames is built, its
// file is left as it is, cut short or overwritten in places (or replaced by another run's file),
// and the sheet is read in bands of any height at row lengths around the sheet's own.
//
// Input: frame count, grey flag, damage kind and its fields, then one band per 3 bytes (rows,
// row-length offset).
#include "../support/FuzzInput.h"

#include "framework/engine/DriverFolders.h"
#include "framework/film/CFImage.h"
#include "framework/film/CFIop.h"
#include "framework/film/CIndexImage.h"
#include "framework/film/CMultiMode.h"
#include "framework/image/CImage.h"
#include "framework/image/UImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapabilityTable.h"
#include "testsupport/TempRoot.h"

#include <memory>
#include <unistd.h>
#include <vector>

namespace {

std::unique_ptr<testsupport::TempRoot> gRoot;
std::unique_ptr<CCapMgr> gStore;
// The source controller the spool files find their folder through (never opened).
CFIop* gIop = nullptr;

void NoNotify(uint32_t, void*) {}

constexpr size_t kMaxBands = 40;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gRoot = std::make_unique<testsupport::TempRoot>();
    gStore = std::make_unique<CCapMgr>();
    gStore->MakeCapability(sCapDesc, sNumOfCapDesc);
    gIop = new CFIop(&NoNotify);
    UImage::Initialize();
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (kFindPrefDriverFolder(&volume, &folder, false) == noErr)
        CImage::InitializeImageCache(volume, folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!gRoot)
        LLVMFuzzerInitialize(nullptr, nullptr);
    fuzz::Input in(data, size);
    const size_t frames = 1 + in.U8() % 26;
    const bool grey = in.Bool();

    std::vector<std::unique_ptr<CFImage>> owned;
    TArray<CImage*> images;
    for (size_t i = 0; i < frames; ++i) {
        const long samples = grey && i == 0 ? 1 : 3;
        auto frame = std::make_unique<CFImage>(0, Rect{0, 0, 8, 12}, 100, 8, samples, long(i % 4), kImageFilm, 0, 0, 0, 0);
        std::vector<UInt8> raw(size_t(12 * 8 * samples), UInt8(40 + 9 * i));
        frame->SetRawData(0, 8, raw.data());
        frame->ConvertColor(samples == 3 ? kColorModeColor24 : kColorModeGray8, false);
        images.AddItem(frame.get());
        owned.push_back(std::move(frame));
    }
    auto sheet = std::make_unique<CIndexImage>();
    if (sheet->CreateIndexImage(images, nullptr, nullptr) != noErr)
        return 0;

    // The file as the delivery finds it.
    bool replaced = false;
    if (CMultiMode::MultiCreateFile(kMultiFileCorrected, false) == noErr) {
        const int fd = CMultiMode::GetFileParam(kMultiFileCorrected)->fd;
        switch (in.U8() % 4) {
        case 1:
            if (ftruncate(fd, off_t(in.U32() % (16u << 20))) != 0)
                break;
            break;
        case 2:
            for (int k = in.U8() % 16; k > 0; --k) {
                const uint8_t byte = in.U8();
                if (pwrite(fd, &byte, 1, off_t(in.U32() % (16u << 20))) != 1)
                    break;
            }
            break;
        case 3:
            replaced = CMultiMode::MultiCreateFile(kMultiFileCorrected, true) == noErr;
            break;
        default:
            break;
        }
    }
    const UInt32 width = CIndexImage::kSheetWidth * sheet->BytesPerPixel();
    std::vector<UInt8> band;
    for (size_t i = 0; i < kMaxBands && !in.Empty(); ++i) {
        const UInt32 rows = 1 + in.U16() % 512;
        const UInt32 rowBytes = UInt32(SInt32(width) + SInt8(in.U8()));
        band.resize(size_t(rows) * rowBytes);
        sheet->ReadIndexFile(rows, rowBytes, band.data());
    }
    sheet.reset();
    // Another run's file outlives the sheet; it is removed here, as its run would.
    if (replaced)
        CMultiMode::MultiDeleteFile(kMultiFileCorrected, true);
    return 0;
}
