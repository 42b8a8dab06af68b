// A pane with an image of its own that may be larger than its frame and scroll within it, and
// with sub-panes kept in drawing order (later ones drawn on top, clicked first). Local
// coordinates of a view are its image coordinates; focusing a view sets the port origin so
// that they apply, and clips to the part of the frame its super views reveal.
#pragma once

#include "platform/powerplant/LPane.h"
#include "platform/powerplant/TArray.h"

// In a stream: image width and height, scroll position h and v, scroll unit h and v (32-bit
// each), reconcile overhang (16-bit; non-zero: a frame grown past the image scrolls back).
struct SViewInfo {
    SDimension32 imageSize;
    SPoint32 scrollPos;
    SPoint32 scrollUnit;
    SInt16 reconcileOverhang;
};

class LView : public LPane {
public:
    static constexpr ClassIDT class_ID = 'view';

    LView();
    LView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo);
    // Reads SPaneInfo, then SViewInfo.
    explicit LView(LStream* inStream);
    static void ReadViewInfo(LStream* inStream, SViewInfo& outViewInfo);
    // Deletes the sub-panes.
    ~LView() override;

    LPane* FindPaneByID(PaneIDT inPaneID) override;
    const TArray<LPane*>& GetSubPanes() const { return m_subPanes; }
    virtual void AddSubPane(LPane* inSub);
    virtual void RemoveSubPane(LPane* inSub);
    void DeleteAllSubPanes();
    // Puts a sub-pane at a place in the drawing order (1 first drawn; past the end: last).
    void MoveSubPaneTo(LPane* inSub, ArrayIndexT inIndex);
    virtual void OrientSubPane(LPane* inSub);
    // Within the view's image; nil when no sub-pane there is visible.
    LPane* FindSubPaneHitBy(SInt32 inHorizPort, SInt32 inVertPort) const override;
    LPane* FindDeepSubPaneContaining(SInt32 inHorizPort, SInt32 inVertPort) const override;

    // Image and scrolling.
    void GetImageSize(SDimension32& outSize) const { outSize = m_imageSize; }
    void GetImageLocation(SPoint32& outLocation) const { outLocation = m_imageLocation; }
    // How far the image's top left lies above and left of the frame's.
    void GetScrollPosition(SPoint32& outPosition) const;
    void GetScrollUnit(SPoint32& outUnit) const { outUnit = m_scrollUnit; }
    void SetScrollUnit(const SPoint32& inUnit) { m_scrollUnit = inUnit; }
    virtual void ResizeImageTo(SInt32 inWidth, SInt32 inHeight, Boolean inRefresh);
    virtual void ResizeImageBy(SInt32 inWidthDelta, SInt32 inHeightDelta, Boolean inRefresh);
    virtual void ScrollImageTo(SInt32 inLeftLocation, SInt32 inTopLocation, Boolean inRefresh);
    virtual void ScrollImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh);
    // Scrolls as far as the image still covers the frame; false when it could not move.
    virtual Boolean ScrollPinnedImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh);
    // With reconciling on, scrolls the image back over a frame that grew past its far edge.
    virtual void ReconcileFrameAndImage(Boolean inRefresh);
    // Whether a frame that grew past the image's edge scrolls the image back (a view zoomed
    // out to fit its frame switches it off for the change).
    Boolean GetReconcileOverhang() const { return m_reconcileOverhang != 0; }
    void SetReconcileOverhang(Boolean inReconcile) { m_reconcileOverhang = inReconcile ? 1 : 0; }
    // Scrolls the least so that the image rectangle is revealed; false when it already was.
    virtual Boolean ScrollToPanel(SInt32 inLeft, SInt32 inTop, SInt32 inRight, SInt32 inBottom,
                                  Boolean inRefresh);
    Boolean ImagePointIsInFrame(SInt32 inHorizImage, SInt32 inVertImage) const;
    void ImageToLocalPoint(const SPoint32& inImagePt, Point& outLocalPt) const;
    void LocalToImagePoint(const Point& inLocalPt, SPoint32& outImagePt) const;

    // The frame as revealed by the super views, in port coordinates.
    virtual Boolean GetRevealedRect(Rect& outRect) const;
    Point GetPortOrigin() const;

    void PortToLocalPoint(Point& ioPoint) const override;
    void LocalToPortPoint(Point& ioPoint) const override;

    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;
    void MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh) override;
    void AdaptToSuperScroll(SInt32 inHorizScroll, SInt32 inVertScroll) override;

    // Sets the port, the origin from the image and the clip to the revealed rectangle.
    Boolean FocusDraw(LPane* inSubPane = nullptr) override;
    void Draw(RgnHandle inSuperDrawRgn) override;
    void Click(SMouseDownEvent& inMouseDown) override;
    // The sub-pane under the point adjusts the cursor; with none, the view itself.
    void AdjustMouse(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn) override;

    void SuperShow() override;
    void SuperHide() override;
    void SuperActivate() override;
    void SuperDeactivate() override;
    void SuperEnable() override;
    void SuperDisable() override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void Enable() override;
    void Disable() override;

    static LView* GetInFocusView() { return sInFocusView; }
    static void OutOfFocus(LView* inView);

protected:
    // Applies the state change to the sub-panes.
    template <typename F> void ForEachSub(F f) const
    {
        for (ArrayIndexT i = 1; i <= ArrayIndexT(m_subPanes.GetCount()); ++i)
            f(m_subPanes[i]);
    }
    // Image, scroll unit and overhang; the image starts scrolled by the position.
    void InitView(const SViewInfo& inViewInfo);
    void MoveImageLocation(SInt32 inH, SInt32 inV);
    void FollowVisible() const;
    void FollowActive() const;
    void FollowEnabled() const;
    void FinishCreateSubPanes();

    friend class LPane;

private:
    TArray<LPane*> m_subPanes;
    SDimension32 m_imageSize{0, 0};
    SPoint32 m_imageLocation{0, 0};  // port coordinates of the image's top left
    SPoint32 m_scrollUnit{1, 1};
    SInt16 m_reconcileOverhang = 0;
    bool m_deleting = false;

    static LView* sInFocusView;
};
