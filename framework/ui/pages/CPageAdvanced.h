// The page of the scanning window in the advanced mode: a container that makes and owns the
// three sections of the advanced settings (input and output, image corrections, tone), stacks
// their collapsible views in the window's scrolling area 'imaP', hides the views that do not
// apply to the light path and colour mode, and opens the tone windows. Panel 2 of the window's
// multi-panel view.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LView.h"

#include <vector>

class CAdvImage;
class CAdvMain;
class CAdvTone;
class CLumivastUI;

class CPageAdvanced : public LView, public LListener, public CMessageHandler {
public:
    static constexpr ClassIDT class_ID = 'PgAd';
    static constexpr SInt32 kSectionCount = 10;
    static constexpr SInt32 kFloatingWindowCount = 6;
    // Section views by window resource, in page order.
    static const ResIDT sSectionIDs[kSectionCount];
    // The tone windows by window resource: 1003, 1004, 1005, 1006, 1008, 1007.
    static const short sFloatingWindows[kFloatingWindowCount];

    explicit CPageAdvanced(LStream* inStream);
    ~CPageAdvanced() override;

    static CLumivastUI* sMainUI;

    virtual void Initialize();
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;

    // The main section (input, output size and crop), owned by the page.
    CAdvMain* GetAdvMain() const { return mAdvMain; }
    // The image-correction and tone sections, owned by the page.
    CAdvImage* GetAdvImage() const { return mAdvImage; }
    CAdvTone* GetAdvTone() const { return mAdvTone; }

    static SInt32 GetFloatingWindowID(const short** outTable);

    // ---- The sections (CPageAdvancedSections.cpp).
    // One section from its window resource, at the end of the page.
    LView* AppendView(LView* inContainer, ResIDT inResourceID);
    // The shown sections one under the other from the container's top; the container's image
    // takes their size.
    void AdjustViews(LView* inContainer);
    // 1 expands, 0 collapses, -1 toggles.
    void OnExpandView(LView* inSection, long inState);
    void ShowHideView(LView* inContainer, PaneIDT inPaneID, unsigned char inShow, unsigned char inAdjust);
    // The sections that apply to the light path, colour mode and colour setting.
    void HandleShowHideView();
    void ShowToneWindow(short inWindowID);
    LView* FindSection(PaneIDT inPaneID) const;
    UInt32 GetVisibilityMask() const { return mVisibilityMask; }
    const std::vector<LView*>& GetSections() const { return mSections; }

protected:
    void FinishCreateSelf() override;

    CAdvMain* mAdvMain = nullptr;
    CAdvImage* mAdvImage = nullptr;
    CAdvTone* mAdvTone = nullptr;
    std::vector<LView*> mSections;
    UInt32 mVisibilityMask = 0;
    LPane* mHiddenSeparator = nullptr;
};

// The scrolling area the sections stack in: always redrawn whole.
class CAdvScrollView : public LView {
public:
    static constexpr ClassIDT class_ID = 'AdSV';
    explicit CAdvScrollView(LStream* inStream) : LView(inStream) {}
    // Refreshes the whole view, then updates the window's port.
    void UpdatePort();
};
