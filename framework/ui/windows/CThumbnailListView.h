// The pages of thumbnails: each page a grid of rows x columns cells, each cell holding one image
// (a film frame found on the film preview, or a photo found on the glass) in an image view of its
// own, inside a rounded frame, with a numbered check box under it. The scanning window keeps one
// page per tab and adds a page when the current one is full.
//
// Pages made bound are listed class-wide in the order they were made, and the class functions
// treat all bound pages as one numbered list: numbers run on from page to page, one thumbnail of
// the whole list has the focus, and check states are read and written for the whole list (also
// as a 32-bit mask for the settings file, which holds the first 32 thumbnails).
//
// Files: CThumbnailListView.cpp (life, layout, filling), CThumbnailListViewList.cpp (focus,
// checks and look-ups over the pages), CThumbnailListViewClick.cpp (the frame shape and
// clicks), CThumbnailListViewDrawing.cpp (the page and its frames).
#pragma once

#include "framework/ui/toolkit/CImageValue.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/TArray.h"

class CImage;
class CImageView;
class LCheckBox;

// One cell. An empty cell has no image, view or check box, is not focused and has number 0.
struct SThumbnail {
    CImage* image = nullptr;      // not owned (Cleanup(true) deletes the images)
    CImageView* view = nullptr;   // a sub-pane of the page
    Rect frame{0, 0, 0, 0};       // the cell in the page's local coordinates
    LCheckBox* checkBox = nullptr; // a sub-pane of the page
    UInt8 focused = 0;
    SInt16 number = 0;            // the thumbnail's number in the whole list, the box's title
    CImageValue widthValue;       // the crop's width and height as the advanced page keeps them
    CImageValue heightValue;
};

// Broadcasts of a page; a check box broadcasts 'TCBx' with its new value itself.
inline constexpr MessageT kMsgThumbnailFocusChanging = 'TFCi'; // SThumbnail*: the focus moved here
inline constexpr MessageT kMsgThumbnailFocusChanged = 'TFCd';  // SThumbnail*: after 'TFCi'
inline constexpr MessageT kMsgThumbnailDoubleClick = 'TFDc';   // null
inline constexpr MessageT kMsgThumbnailCheckBox = 'TCBx';      // SInt32*: the box's value

class CThumbnailListView : public LView, public LBroadcaster {
public:
    // firstNumber 0 continues the numbers of the bound pages; a page made without check boxes
    // and focus turns both off for every page.
    CThumbnailListView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, UInt32 inRows, UInt32 inColumns,
                       UInt32 inFirstNumber, UInt8 inBind, UInt8 inShowCheckAndFocus);
    // Image views and check boxes go with the sub-panes; images stay.
    ~CThumbnailListView() override;

    // ---- Layout.
    void SetBounds(UInt32 inRows, UInt32 inColumns, bool inRefresh);
    void CalcThumbnailFrames();
    // The block of cells the layout would make in that area (for sizing the panel).
    static void CalcBestThumbnailViewFrameSize(UInt32 inRows, UInt32 inColumns, SInt16& ioWidth, SInt16& ioHeight);
    // The margins the windows leave around a page of that many cells inside its panel.
    static void GetViewMargin(long& outTop, long& outLeft, long& outBottom, long& outRight, long inCellCount);
    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;
    // Re-places every image view and check box in its cell.
    void AdjustItems();

    // ---- Filling.
    // 0 for a null image or a full page; else the thumbnail's index on this page.
    UInt32 AddThumbnail(CImage* inImage, UInt8 inRefresh);
    CImageView* CreateImageView(CImage* inImage, const Rect& inFrame);
    LCheckBox* CreateCheckBoxControl(const Rect& inFrame, long inNumber);
    // Fits the image view into its cell by the image's proportions and rotation.
    void AdjustThumbnailView(const SThumbnail& inCell, UInt8 inRefresh);

    // ---- Focus of this page (cells from 1).
    void Focus(long inIndex, UInt8 inOn);
    bool IsFocus(long inIndex) const;
    ArrayIndexT FindFocus() const;
    bool GetFocusedThumbnailInfo(SThumbnail& outCell) const;

    // ---- Focus of the whole list (thumbnail numbers).
    static SInt32 GetFocus();
    static void SetFocus(long inNumber, UInt8 inOn);
    static bool GetFocusedThumbnail(SThumbnail& outCell, CThumbnailListView** outPage);
    static void UpdateFocusedThumbnail(UInt8 inRedraw, CThumbnailListView* inPage);

    // ---- Check boxes: of this page (cells), of the whole list (positions from 1).
    void SetCheck(long inIndex, UInt8 inOn);
    bool GetCheck(long inIndex) const;
    void SetCheckAll(UInt8 inOn);
    static void SetSelect(long inPosition, UInt8 inOn);
    static SInt32 IsSelect(long inPosition);
    static void SetSelectAll(UInt8 inOn);
    static bool IsSelectAll(UInt8 inOn);
    static bool IsAllSelected() { return IsSelectAll(true); }
    static bool IsNonSelected() { return IsSelectAll(false); }
    // Bit n - 1 for thumbnail n; thumbnails past the 32nd have no bit (they are not read, and a
    // mask leaves them as they are).
    static UInt32 GetThumbnailCheckState();
    static void SetThumbnailCheckState(UInt32 inMask);

    // ---- Look-up.
    bool GetThumbnailInfo(long inIndex, SThumbnail& outCell) const;
    UInt32 GetThumbnailCount() const { return mCount; }
    bool IsFull() const { return mCount >= mRows * mColumns; }
    void GetDimension(UInt32& outRows, UInt32& outColumns) const
    {
        outRows = mRows;
        outColumns = mColumns;
    }
    bool IsBind() const { return mBind != 0; }
    static SInt32 GetImageCount();
    static bool GetIndThumbnail(long inPosition, SThumbnail& outCell, CThumbnailListView** outPage);
    static CThumbnailListView* GetCurrentListView();
    static SInt32 GetThumbnailViewToIndex(CImageView* inView);
    static const TArray<CThumbnailListView*>& GetListViews() { return sThumbnailListViews; }

    // ---- Per-thumbnail values (position 0: the focused thumbnail).
    static void SetImageValue(const CImageValue& inWidth, const CImageValue& inHeight, long inPosition);
    static bool GetImageValue(CImageValue& outWidth, CImageValue& outHeight, long inPosition);
    // Every image of the bound pages, its view's crop stored in it; checked ones only on request.
    static void GetAllImage(TArray<CImage*>& outImages, UInt8 inCheckedOnly);
    static void SetCurrentItemID(UInt32 inPurposeID, UInt32 inOutputID, CImage* inImage);
    static bool GetCurrentItemID(UInt32* outPurposeID, UInt32* outOutputID, CImage* inImage);

    // ---- Frame shape, clicks, drawing.
    // The filled, round-cornered shape of a cell's frame; the caller disposes it.
    RgnHandle CalcThumbnailFrameRegion(const Rect& inCell);
    void Click(SMouseDownEvent& inMouseDown) override;
    void ApplyForeAndBackColors() const override;
    void DrawThumbnailFrame(const SThumbnail& inCell);
    void RefreshThumbnail(const SThumbnail& inCell);
    static void UpdateAllThumbnail();

    // ---- Class-wide modes and the page's lock on focus changes.
    static void SetFocusOffMode(unsigned char inMode);
    // On, the check boxes are hidden and every thumbnail counts as checked: the boxes are set
    // on once here and as thumbnails come, never while drawing.
    static void SetCheckButtonOffMode(unsigned char inMode);
    static bool IsFocusOffMode() { return sFocusOffMode != 0; }
    static bool IsCheckButtonOffMode() { return sCheckButtonOffMode != 0; }
    static bool WasViewClicked() { return sClickInView != 0; }
    void DisableSelChange() { ++mSelChangeLock; }
    void EnableSelChange()
    {
        if (mSelChangeLock > 0)
            --mSelChangeLock;
    }

    // Deletes every bound page, and first every image on them when asked.
    static void Cleanup(unsigned char inDeleteImages);

    // The frame colours.
    static const RGBColor sFrameColor;
    static const RGBColor sFocusColor;

protected:
    void DrawSelf() override;

private:
    // The cell of this page, or of the whole list by position (null when none); the focused one.
    SThumbnail* Cell(long inIndex);
    static SThumbnail* FindIndThumbnail(long inPosition, CThumbnailListView** outPage);
    static SThumbnail* FindFocusedThumbnail(CThumbnailListView** outPage);
    // A sub-pane's frame in the page's local coordinates.
    Rect FrameInPage(const LPane* inPane) const;
    // The cell hit by a point of the page, 0 when none.
    ArrayIndexT FindHitCell(Point inLocal);
    void RefreshCell(const SThumbnail& inCell);
    static void SetBoxValue(LCheckBox* inBox, SInt32 inValue);
    // Drawing one frame's pieces.
    void DrawFrameCorners(const Rect& inInset, const RGBColor& inColor, bool inDimmed);
    void DrawFrameShadow(const Rect& inInset, const Rect& inShapeBounds);

    UInt32 mRows = 0;
    UInt32 mColumns = 0;
    TArray<SThumbnail> mThumbnails;
    UInt8 mBind = 0;
    Rect mFrameRgnRect{0, 0, 0, 0};
    RgnHandle mFrameRgn = nullptr;
    UInt32 mNextNumber = 1;
    UInt32 mCount = 0;
    SInt32 mSelChangeLock = 0;

    static TArray<CThumbnailListView*> sThumbnailListViews;
    static UInt8 sCheckButtonOffMode;
    static UInt8 sFocusOffMode;
    static UInt8 sClickInView;
};
