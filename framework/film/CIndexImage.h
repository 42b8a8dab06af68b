// The index sheet of a film holder: the thumbnails of all its frames on one page of 1590 x 1992
// pixels at 200 dpi, each frame in a cell of its own with its number written below it. The sheet
// is never held whole: each cell is drawn into a cell-sized offscreen, turned into raw 8-bit
// rows and appended to spool file 2 of the multi-scan file table, and the delivery puts each
// row of the sheet together from the stored cells. With a window the cells are also drawn into
// an offscreen of the window's image pane, so the sheet can be watched while it is built.
//
// Whoever holds it through an SIndexData owns it and deletes it; its destruction removes the
// spool file it wrote (never a later run's file of the same row).
//
// Files: CIndexImage.cpp (building, the cells' pictures and labels, the spool file, delivery),
// CIndexImageLayout.cpp (the grid of cells on the sheet and in the window).
#pragma once

#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/PPTypes.h"
#include "platform/powerplant/TArray.h"
#include "platform/quickdraw/QDTypes.h"

#include <cstdint>

class CImage;
class CIndexImage;
class LGWorld;
class LWindow;

// What the builders of a sheet share: the window's image pane, the progress dialog's title
// (STR# 17001 item 13) and the key message its Command-W attachment takes.
namespace indexsheet {
inline constexpr PaneIDT kImagePane = 'ImgX';
inline constexpr SInt16 kCaptions = 17001;
inline constexpr SInt16 kItemProgressTitle = 13;
inline constexpr MessageT kCommandKeys = 814;
} // namespace indexsheet

// One cell of the sheet or of the window.
struct SCellData {
    UInt32 number = 0;       // 1-based, row by row from the top left; its label
    SInt32 fileStart = 0;    // the cell's next unread row in spool file 2
    SInt32 fileEnd = 0;      // just after the cell's data
    TRect<UInt32> cellRect;  // on the sheet (or in the window area)
    TRect<UInt32> pictureRect;
    TRect<UInt32> labelRect;
};

// A finished sheet as its holder receives it.
struct SIndexData {
    UInt32 resolution = 0;  // 200
    UInt32 width = 0;
    UInt32 height = 0;
    UInt32 colorMode = 0;   // EColorMode: 3 colour or 1 grey, 8 bits
    CIndexImage* indexImage = nullptr;  // owned by the holder; a holder that takes it clears this
};

class CIndexImage {
public:
    // The building's progress: frames done of total; true asks it to stop.
    using ProgressProc = UInt8 (*)(UInt32 done, UInt32 total);

    static constexpr UInt32 kResolution = 200;
    static constexpr UInt32 kSheetWidth = 1590;
    static constexpr UInt32 kSheetHeight = 1992;
    // The font, style and justification of the frame numbers.
    static constexpr SInt16 kLabelTraits = 16013;

    CIndexImage() = default;
    ~CIndexImage();
    CIndexImage(const CIndexImage&) = delete;
    CIndexImage& operator=(const CIndexImage&) = delete;

    // Builds the sheet of the images (at least one, in frame order) into spool file 2, and with
    // a window its on-screen copy in the window's pane 'ImgX'. 0, -128 when the progress asked
    // to stop (the cells stored so far stay), or the first error.
    SInt16 CreateIndexImage(const TArray<CImage*>& images, ProgressProc progress, LWindow* window);
    // {200, the sheet's size, its colour mode, this object}.
    void GetIndexInfo(SIndexData& data);
    // The next rows of the sheet, rowBytes apart, from the top; rows past the sheet and parts
    // of a row without a stored cell are white. Spool file 2 must be open. paramErr when a row
    // of rowBytes cannot hold the sheet's width; fnfErr when the file is no longer this sheet's.
    SInt16 ReadIndexFile(UInt32 rows, UInt32 rowBytes, UInt8* buffer);

    // The window's offscreen and its area.
    LGWorld* GetOffScreen() const { return mViewWorld; }
    Rect GetOffBounds() const { return Rect(mViewArea); }
    // Window cell n (1-based, of those stored once building has begun); the whole window area
    // for any other n.
    Rect GetCellRect(long n) const;

    UInt32 GetColorMode() const { return mColorMode; }
    UInt32 GetCellCount() const { return mCellCount; }
    UInt32 GetColumns() const { return mColumns; }
    const TRect<UInt32>& GetSheetArea() const { return mSheetArea; }
    const TArray<SCellData>& GetSheetCells() const { return mSheetCells; }
    // Bytes a sheet pixel takes: 3 in colour, 1 in grey.
    UInt32 BytesPerPixel() const;

    // The spool-file wrappers (file 2 of the multi-scan file table).
    static SInt16 CreateIndexFile(unsigned char create);
    static SInt16 DeleteIndexFile(unsigned char remove);
    static SInt16 GetFposIndexFile(long& position);
    static SInt16 WriteIndexFile(UInt32 count, const UInt8* data);

    // The largest label size of the font that fits a box: (the box's smaller side) x 3 / 4 at
    // most; the limit itself when the font has no size that small.
    short GetFitFontSize(const TRect<UInt32>& box) const;
    // The offscreen's 32-bit pixels (pad, R, G, B) as raw rows: R, G, B in colour, G in grey.
    void XRGBToCellRawData(const LGWorld& world, UInt32 width, UInt32 height, UInt32 rowBytes, UInt8* out) const;

private:
    void MakeFontSizeTable();
    void CalculateImageSize(LWindow* window);
    // The grid of n cells: the sheet's when cellUnion is given (the largest cell's size at
    // (0, 0) comes back there), the window's otherwise.
    void InitializeCellData(UInt32 n, TArray<SCellData>& cells, TRect<UInt32>* cellUnion);
    SInt16 CreateOffscreen(const TRect<UInt32>& cellUnion, LWindow* window);
    SInt16 SetImages(const TArray<CImage*>& images, unsigned char toWindow);
    // A processed copy of a frame's thumbnail for drawing, or null.
    CImage* CreateAndCopyNewImage(CImage* source);
    SInt16 CopyToOffscreen(CImage* image, SCellData* cell, unsigned char toWindow);
    SInt16 CopyOffAndWriteFile(CImage* image, SCellData* cell);
    // Closes spool file 2 and, when it is still the one this sheet wrote, removes it.
    void DeleteOwnFile();
    bool OwnsFile() const;

    ProgressProc mProgressProc = nullptr;
    UInt32 mColorMode = 3;
    TArray<short> mFontSizes;
    TRect<UInt32> mViewArea;
    TRect<UInt32> mViewFrame;
    LGWorld* mViewWorld = nullptr;
    TArray<SCellData> mViewCells;
    TRect<UInt32> mSheetArea;
    TRect<UInt32> mSheetBounds;
    LGWorld* mCellWorld = nullptr;
    TArray<SCellData> mSheetCells;
    UInt32 mReadRow = 0;
    UInt32 mColumns = 0;
    UInt32 mCellCount = 0;
    // The spool table's generation of file 2 when this sheet made it; 0 before.
    UInt32 mFileGeneration = 0;
};
