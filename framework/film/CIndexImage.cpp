// Building an index sheet and reading it back: each frame's thumbnail is copied and processed,
// drawn with its number into a cell-sized offscreen (and into the window's offscreen), and the
// cell's pixels are appended to spool file 2 as raw rows; the delivery reads one row of each
// cell of the current cell row into each row of the sheet.
#include "framework/film/CIndexImage.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/ColorModes.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/film/CFImage.h"
#include "framework/film/CMultiMode.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/image/CImage.h"
#include "framework/image/UImage.h"
#include "framework/twain/CIop.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LGWorld.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UTextDrawing.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/quickdraw/QDDrawing.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using multicaps::MemoryError;

namespace {

void ThrowIf(SInt16 e)
{
    if (e != noErr)
        throw LException(e);
}

// A failure inside a step as its code.
template <class Work> SInt16 Guarded(Work work)
{
    // LException and bad_alloc become codes; an exception of another type passes through to the
    // caller.
    try {
        work();
        return noErr;
    } catch (const LException& e) {
        return SInt16(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// Draws into the world while it lives.
class StDrawing {
public:
    // The result of BeginDrawing is kept so that the destructor ends just a drawing that really
    // began. Callers test IsDrawing() before they draw.
    explicit StDrawing(LGWorld& world) : mWorld(world), mDrawing(world.BeginDrawing()) {}
    ~StDrawing()
    {
        if (mDrawing)
            mWorld.EndDrawing();
    }
    bool IsDrawing() const { return mDrawing; }

private:
    LGWorld& mWorld;
    bool mDrawing;
};

} // namespace

CIndexImage::~CIndexImage()
{
    delete mViewWorld;
    mViewWorld = nullptr;
    delete mCellWorld;
    mCellWorld = nullptr;
    DeleteOwnFile();
}

UInt32 CIndexImage::BytesPerPixel() const { return IsColorMode(EColorMode(mColorMode)) ? 3 : 1; }

// ---- The spool file ----

SInt16 CIndexImage::CreateIndexFile(unsigned char create) { return CMultiMode::MultiCreateFile(kMultiFileCorrected, create); }

SInt16 CIndexImage::DeleteIndexFile(unsigned char remove) { return CMultiMode::MultiDeleteFile(kMultiFileCorrected, remove); }

SInt16 CIndexImage::GetFposIndexFile(long& position)
{
    // Starts at 0, so position has a defined value even when the call fails and leaves it unset.
    UInt64 at = 0;
    const SInt16 e = CMultiMode::MultiGetFPos(kMultiFileCorrected, at);
    position = long(at);
    return e;
}

SInt16 CIndexImage::WriteIndexFile(UInt32 count, const UInt8* data)
{
    return CMultiMode::MultiWriteFile(kMultiFileCorrected, count, data);
}

// A matching row number is not enough, because a later run can create file 2 again. The generation
// noted in SetImages has to match the table's present one, and 0 means that this sheet has made no
// file.
bool CIndexImage::OwnsFile() const
{
    const SMultiFileParam* row = CMultiMode::GetFileParam(kMultiFileCorrected);
    return mFileGeneration != 0 && row->type == kMultiFileCorrected && row->created &&
           row->generation == mFileGeneration;
}

void CIndexImage::DeleteOwnFile()
{
    // The file table is the process's: a file 2 made after this sheet's belongs to another run.
    if (OwnsFile())
        DeleteIndexFile(true);
    mFileGeneration = 0;
}

// ---- Building ----

SInt16 CIndexImage::CreateIndexImage(const TArray<CImage*>& images, ProgressProc progress, LWindow* window)
{
    // The order matters: the colour mode fixes the bytes per pixel, the cells are laid out before
    // the offscreens are sized from them, and SetImages needs both. TArray counts from 1, so
    // images[1] is the first frame.
    return Guarded([&] {
        if (images.GetCount() == 0 || !images[1])
            throw LException(paramErr);
        mProgressProc = progress;
        // The first frame decides for the whole sheet. One grey first frame makes every cell one
        // byte per pixel, even if later frames are in colour.
        mColorMode = IsColorMode(images[1]->GetColorMode()) ? kColorModeColor24 : kColorModeGray8;
        MakeFontSizeTable();
        CalculateImageSize(window);
        const UInt32 n = images.GetCount();
        if (window)
            InitializeCellData(n, mViewCells, nullptr);
        TRect<UInt32> cellUnion;
        InitializeCellData(n, mSheetCells, &cellUnion);
        ThrowIf(CreateOffscreen(cellUnion, window));
        ThrowIf(SetImages(images, window ? 1 : 0));
    });
}

void CIndexImage::GetIndexInfo(SIndexData& data)
{
    data.resolution = kResolution;
    data.width = mSheetBounds.Width();
    data.height = mSheetBounds.Height();
    data.colorMode = mColorMode;
    data.indexImage = this;
}

SInt16 CIndexImage::CreateOffscreen(const TRect<UInt32>& cellUnion, LWindow* window)
{
    return Guarded([&] {
        delete mCellWorld;
        mCellWorld = nullptr;
        // One offscreen of the largest cell's size serves all the cells in turn. It is 32 bits
        // deep because XRGBToCellRawData steps through it four bytes at a time.
        const Rect cell{0, 0, SInt16(cellUnion.Height()), SInt16(cellUnion.Width())};
        mCellWorld = UImage::CreateOffscreen(cell, 32, nullptr, nullptr);
        if (!mCellWorld)
            throw LException(MemoryError());
        if (!window)
            return;
        delete mViewWorld;
        mViewWorld = nullptr;
        const Rect view{0, 0, SInt16(mViewArea.Height()), SInt16(mViewArea.Width())};
        if (view.right <= 0 || view.bottom <= 0)
            return;
        mViewWorld = UImage::CreateOffscreen(view, 32, nullptr, nullptr);
        if (!mViewWorld)
            throw LException(MemoryError());
        StDrawing drawing(*mViewWorld);
        if (drawing.IsDrawing()) {
            window->ApplyForeAndBackColors();
            EraseRect(&view);
        }
    });
}

// Works through the frames one by one, so a single processed copy exists at a time. The file is
// closed and the window's cells are dropped on failure too, while the sheet's cells stay for
// ReadIndexFile.
SInt16 CIndexImage::SetImages(const TArray<CImage*>& images, unsigned char toWindow)
{
    std::unique_ptr<CImage> copy;
    const UInt32 n = images.GetCount();
    const SInt16 e = Guarded([&] {
        ThrowIf(CreateIndexFile(true));
        // Noted directly after the file is created, so that OwnsFile() holds and a sheet that
        // fails halfway still removes its file when it is deleted.
        mFileGeneration = CMultiMode::GetFileParam(kMultiFileCorrected)->generation;
        if (mProgressProc)
            mProgressProc(0, n);
        bool stop = false;
        for (UInt32 i = 1; i <= n; ++i) {
            // A request to stop is acted on at the start of the next round. Stopping after frame 2
            // of 3 leaves mCellCount at 2 and gives userCanceledErr; a request made after frame 3
            // comes too late and the sheet counts as finished.
            if (stop) {
                mCellCount = i - 1;
                throw LException(userCanceledErr);
            }
            copy.reset(CreateAndCopyNewImage(images[ArrayIndexT(i)]));
            if (!copy)
                throw LException(MemoryError());
            ThrowIf(CopyOffAndWriteFile(copy.get(), &mSheetCells[ArrayIndexT(i)]));
            if (toWindow && i <= mViewCells.GetCount())
                ThrowIf(CopyToOffscreen(copy.get(), &mViewCells[ArrayIndexT(i)], 1));
            copy.reset();
            if (mProgressProc)
                stop = mProgressProc(i, n) != 0;
        }
        mCellCount = n;
    });
    // The file stays on disk, closed, for the delivery.
    DeleteIndexFile(false);
    mViewCells.RemoveAllItems();
    return e;
}

// Rebuilds the frame from its raw data so that the tone and colour steps work on the copy. The
// caller owns the result; a source that is not a CFImage, or a failure in a step, gives null.
CImage* CIndexImage::CreateAndCopyNewImage(CImage* source)
{
    auto* film = dynamic_cast<CFImage*>(source);
    if (!film)
        return nullptr;
    std::unique_ptr<CFImage> image;
    const SInt16 e = Guarded([&] {
        UInt32 base1 = 0, base2 = 0, base3 = 0;
        film->GetNegaBase(base1, base2, base3);
        image = std::make_unique<CFImage>(film->IsNegativeFilm() ? 1 : 0, film->GetBounds(), film->GetResolution(),
                                          long(film->GetRawBPP()), long(film->GetRawSPP()), film->GetDefaultRotate(),
                                          film->GetImageClass(), base1, base2, base3, 0);
        const UInt32 size = film->GetRawDataSize(0, 0);
        if (size == 0)
            throw LException(paramErr);
        std::vector<UInt8> raw(size);
        film->GetRawData(raw.data(), 0, 0, 0, 0);
        film->Purge();
        ThrowIf(image->SetRawData(0, film->GetHeight(), raw.data()));
        // Assigning an empty vector frees the raw buffer before the processing starts; clear()
        // would keep its memory.
        raw = std::vector<UInt8>();

        image->ConvertColor(film->GetColorMode(), false);
        CScanner* scanner = CIop::GetIop() ? CIop::GetIop()->GetScanner() : nullptr;
        image->SetColorSetting(film->GetColorSetting(), false, scanner ? scanner->GetCMProf(kInputProfile, 1) : nullptr,
                               scanner ? scanner->GetCMProf(kOutputProfile, 0) : nullptr);
        image->SetUnsharp(false, false);
        // The curve belongs to this function once it is returned, so it is disposed of after use.
        // The same curve is given for all three channels.
        if (UInt16* gamma = CMultiMode::GetDefaultUserGamma(0)) {
            image->SetToneCurve(gamma, gamma, gamma, false);
            kDisposePtr(reinterpret_cast<char*>(gamma));
        }
        image->SetAGMode(1);
        image->SetMERatio(100);
        image->LivePreview(Rect{0, 0, 0, 0}, 0, nullptr, 0);

        // The frame's own automatic tone when it was made over the whole frame.
        const Rect& b = image->GetBounds();
        // The bounds are moved to the origin before comparing: top 10, left 20, bottom 110, right
        // 220 become 0, 0, 100, 200. If the frame's last tone was made over another area, a new
        // one is generated over the whole copy; otherwise the frame's is copied.
        const Rect whole{0, 0, SInt16(b.bottom - b.top), SInt16(b.right - b.left)};
        const Rect& last = film->GetLastStadRect();
        UInt8 tone = 0;
        if (!film->IsStadMode() || last.top != whole.top || last.left != whole.left || last.bottom != whole.bottom ||
            last.right != whole.right) {
            TRect<double> area(whole);
            tone = image->AdaptiveGammaGenerate(&area, 0, 0);
        } else {
            film->CopyStadGamma(image.get());
            tone = 1;
        }
        image->ApplySTADGamma(tone, 1);
    });
    // Ownership is given up on success alone; after a failure the unique_ptr deletes the half-made
    // copy.
    return e == noErr ? image.release() : nullptr;
}

// Clears the shared offscreen, draws the cell, converts its pixels and appends them to the file.
// The position before and after the write becomes the cell's range, which ReadIndexFile later
// consumes.
SInt16 CIndexImage::CopyOffAndWriteFile(CImage* image, SCellData* cell)
{
    return Guarded([&] {
        if (!mCellWorld)
            throw LException(MemoryError());
        {
            // The previous cell's picture and number are still in the offscreen and would show
            // around a smaller picture. The block ends this drawing before CopyToOffscreen begins
            // its own on the same world.
            StDrawing drawing(*mCellWorld);
            if (drawing.IsDrawing()) {
                StColorState saved;
                StColorState::Normalize();
                Rect all;
                mCellWorld->GetBounds(all);
                EraseRect(&all);
            }
        }
        ThrowIf(CopyToOffscreen(image, cell, 0));
        const UInt32 w = cell->cellRect.Width(), h = cell->cellRect.Height();
        // Rows are stored without padding: a cell 300 pixels wide takes 900 bytes a row in colour
        // and 300 in grey. ReadIndexFile works out the same figure from cellRect, which must
        // therefore stay as it was when the cell was written.
        const UInt32 rowBytes = w * BytesPerPixel();
        std::vector<UInt8> raw(size_t(rowBytes) * h);
        XRGBToCellRawData(*mCellWorld, w, h, rowBytes, raw.data());
        long start = 0, end = 0;
        ThrowIf(GetFposIndexFile(start));
        ThrowIf(WriteIndexFile(UInt32(raw.size()), raw.data()));
        ThrowIf(GetFposIndexFile(end));
        cell->fileStart = SInt32(start);
        cell->fileEnd = SInt32(end);
    });
}

// Draws picture and number into the cell's offscreen or the window's. The cell's picture and label
// rectangles are changed in place, so a cell may pass through here once; a second call would shift
// them again.
SInt16 CIndexImage::CopyToOffscreen(CImage* image, SCellData* cell, unsigned char toWindow)
{
    return Guarded([&] {
        LGWorld* source = image ? image->GetImage() : nullptr;
        LGWorld* target = toWindow ? mViewWorld : mCellWorld;
        if (!source || !target)
            throw LException(MemoryError());
        // A sheet cell is drawn relative to its own corner, because its offscreen holds one cell.
        // A window cell is drawn relative to the frame all window cells share.
        const TRect<UInt32>& origin = toWindow ? mViewFrame : cell->cellRect;

        UInt32 w = UInt32(std::max<SInt32>(0, image->GetWidth())), h = UInt32(std::max<SInt32>(0, image->GetHeight()));
        // Rotations 1 and 3 exchange width and height, so the picture is fitted with its sides as
        // they will be seen.
        if (image->GetRotate() == 1 || image->GetRotate() == 3)
            std::swap(w, h);
        const TRect<UInt32> s(0, 0, w, h);
        cell->pictureRect = s.ExpandRect(cell->pictureRect, true);
        // The negative offset is written in unsigned arithmetic: with an origin of 300, 0 - 300 is
        // 4294966996, and adding that to 350 wraps round to 50.
        cell->pictureRect.OffsetRect(UInt32(0) - origin.left, UInt32(0) - origin.top);
        cell->labelRect.OffsetRect(UInt32(0) - origin.left, UInt32(0) - origin.top);

        StDrawing drawing(*target);
        if (!drawing.IsDrawing())
            throw LException(MemoryError());
        StColorState saved;
        // CopyImage colours its result with the port's fore and back colours, so they are set to
        // black and white first; the saved state puts the old ones back at the end.
        StColorState::Normalize();
        if (!cell->pictureRect.IsEmpty())
            source->CopyImage(target->GetMacGWorld(), Rect(cell->pictureRect), srcCopy, nullptr);

        TextTraitsRecord traits{};
        UTextTraits::LoadTextTraits(kLabelTraits, traits);
        traits.size = GetFitFontSize(cell->labelRect);
        const SInt16 justification = UTextTraits::SetPortTextTraits(traits);
        // Sixteen characters hold the longest 32-bit number, ten digits, and its closing zero.
        char number[16];
        const int length = std::snprintf(number, sizeof number, "%u", unsigned(cell->number));
        UTextDrawing::DrawWithJustification(number, length, Rect(cell->labelRect), justification, false);
    });
}

void CIndexImage::XRGBToCellRawData(const LGWorld& world, UInt32 width, UInt32 height, UInt32 rowBytes, UInt8* out) const
{
    PixMapHandle pm = world.GetPixMap();
    Rect bounds;
    GetPixBounds(pm, &bounds);
    const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
    // The row bytes of a pixel map carry flags in their top bits; the mask leaves the plain
    // distance between rows.
    const UInt32 stride = UInt32(GetPixRowBytes(pm)) & kRowBytesMask;
    // Width and height are limited to what the offscreen holds, so a larger request does not read
    // past it. The part of the output beyond that limit is not written.
    const UInt32 w = std::min<UInt32>(width, UInt32(std::max(0, bounds.right - bounds.left)));
    const UInt32 h = std::min<UInt32>(height, UInt32(std::max(0, bounds.bottom - bounds.top)));
    const bool colour = BytesPerPixel() == 3;
    for (UInt32 y = 0; y < h; ++y) {
        const UInt8* in = base + size_t(y) * stride;
        UInt8* row = out + size_t(y) * rowBytes;
        for (UInt32 x = 0; x < w; ++x, in += 4) {
            if (colour) {
                // Byte 0 of each pixel is padding and is skipped. In grey the G byte alone stands
                // for the pixel.
                row[3 * size_t(x)] = in[1];
                row[3 * size_t(x) + 1] = in[2];
                row[3 * size_t(x) + 2] = in[3];
            } else {
                row[x] = in[2];
            }
        }
    }
}

// ---- Delivery ----

SInt16 CIndexImage::ReadIndexFile(UInt32 rows, UInt32 rowBytes, UInt8* buffer)
{
    // Asking for no rows succeeds before the buffer is looked at, so a null buffer is accepted
    // then.
    if (rows == 0)
        return noErr;
    const UInt32 b = BytesPerPixel();
    // Computed in 64 bits so that the product cannot wrap. A colour sheet 1590 pixels wide needs
    // rowBytes of at least 4770.
    if (!buffer || UInt64(rowBytes) < UInt64(mSheetBounds.Width()) * b)
        return paramErr;
    if (!OwnsFile())
        return fnfErr;
    return Guarded([&] {
        for (UInt32 row = 0; row < rows; ++row) {
            UInt8* d = buffer + size_t(row) * rowBytes;
            // The row starts out white, and that is what remains to the right of the last cell and
            // in rows after the last cell.
            std::memset(d, 0xFF, rowBytes);
            if (mColumns == 0)
                continue;
            // mReadRow counts rows of cells from 1. With 5 columns, row 3 begins at cell (3 - 1) *
            // 5 + 1 = 11.
            UInt64 first = UInt64(mReadRow - 1) * mColumns + 1;
            // When the first cell of the row has been read to its end, the next row of cells
            // begins. Just that cell is tested, so the cells of one row must all have the same
            // height.
            if (first <= mCellCount && mSheetCells[ArrayIndexT(first)].fileStart >= mSheetCells[ArrayIndexT(first)].fileEnd) {
                ++mReadRow;
                first = UInt64(mReadRow - 1) * mColumns + 1;
            }
            if (first > mCellCount)
                continue;
            // The last row of cells may be short: with 12 cells in 5 columns, row 3 covers cells
            // 11 and 12.
            const UInt64 last = std::min<UInt64>(UInt64(mReadRow) * mColumns, mCellCount);
            UInt8* const rowEnd = d + rowBytes;
            for (UInt64 j = first; j <= last; ++j) {
                SCellData& cell = mSheetCells[ArrayIndexT(j)];
                const UInt32 bytes = cell.cellRect.Width() * b;
                // The cells of a row tile the sheet's width; anything else is not this sheet.
                if (bytes > UInt32(rowEnd - d) || cell.fileStart >= cell.fileEnd)
                    throw LException(paramErr);
                // Each cell lies in the file as one block, so the pieces of a sheet row are not
                // next to each other and every one needs its own seek.
                ThrowIf(CMultiMode::MultiSetFPos(kMultiFileCorrected, UInt64(cell.fileStart), fsFromStart));
                ThrowIf(CMultiMode::MultiReadFile(kMultiFileCorrected, 1, bytes, d));
                // The cell's start doubles as its reading position and moves on by one row.
                // Reading therefore uses the cells up: successive calls continue down the sheet,
                // and it cannot be read a second time from the top.
                cell.fileStart += SInt32(bytes);
                d += bytes;
            }
        }
    });
}
