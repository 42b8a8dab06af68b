// The page of the scanning window in the simple mode: pop-up menus for the image source, the
// purpose and the output size, a button that swaps the output size's proportions, the
// multiple-photo button and the Preview and Scan buttons. Panel 1 of the window's multi-panel
// view; it reaches the window through its sMainUI.
//
// The page keeps no scan setting of its own: every choice goes through the advanced page's
// main section and image-correction section, which keep them in the capability store. While
// the simple mode is on it remembers the switches, colour mode and light path the advanced
// mode had, to give them back when the mode is left. Its files: CPageSimple.cpp (making, the
// controls' messages), PageSimpleModes.cpp (entering and leaving the mode, settings from
// outside), PageSimpleChoices.cpp (the three menus), PageSimpleItems.cpp (what the window asks
// about an image's items), PageSimpleSettings.cpp (its record in the settings file).
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/engine/ColorModes.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LView.h"
#include "platform/ui/Menus.h"

class CAdvImage;
class CAdvMain;
class CImage;
class CImageSourceItem;
class CLumivastUI;
class COutputSizeItem;
class CPurposeItem;
class CSimItem;
class LPopupButton;

// What the multiple-photo wizard reports: the light path (0 glass, 1 film), the film type and
// the colour mode.
struct SMultiParam {
    UInt32 lightPath;
    UInt32 filmType;
    UInt32 colorMode;
};

// The page's record in the settings file ('uInf' 1): 72 bytes, big-endian, version 5. The four
// saved fields hold 0xFFFF and 0xFFFFFFFF when it was written in the advanced mode.
inline constexpr UInt32 kSimpleUIInfoSize = 72;
inline constexpr UInt32 kSimpleUIInfoVersion = 5;

class CPageSimple : public LView, public LListener, public CMessageHandler {
public:
    static constexpr ClassIDT class_ID = 'PgSm';
    static constexpr UInt32 kImageSourcePhoto = 0x11000001;       // a colour photo on the glass
    static constexpr UInt32 kImageSourceBlackWhite = 0x11000004;
    static constexpr UInt32 kImageSourceGray = 0x11000008;
    static constexpr UInt32 kImageSourceNegative = 0x16000010;
    static constexpr UInt32 kImageSourcePositive = 0x1A000020;

    explicit CPageSimple(LStream* inStream);
    // Ends every item of the tree.
    ~CPageSimple() override;

    static CLumivastUI* sMainUI;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;

    // Builds the image-source menu; called once by the window after it is made.
    void Initialize();

    // ---- The mode (PageSimpleModes.cpp).
    void EnterSimpleMode(unsigned char inFromAdvanced, UInt32 inIndex);
    UInt8 LeaveSimpleMode();
    // The image-source id that matches the advanced settings.
    static UInt32 GetSourceItemFromAdvToSim();
    // The position in the advanced page's image-source menu of a simple image-source item.
    void SimpleToAdvanceIndex(long inIndex, long& outAdvancedIndex) const;
    static UInt32 GetDefaultPurposeItemID();
    static UInt32 GetDefaultOutputSizeItemID();
    void DoApplyMultiSetting(const SMultiParam& inParam);
    // Brings the image source in line with a colour mode set from outside.
    void InitializeSetting();
    void AdjustItemAplAppoint(CImageSourceItem* inItem, UInt32& ioID) const;

    // ---- The menus (PageSimpleChoices.cpp); indices are 1-based menu items.
    void OnImageSource(long inIndex, unsigned char inForced, unsigned char inRefresh);
    void OnPurposeItem(long inIndex, unsigned char inResetCrop, unsigned char inKeepFreeCrop,
                       unsigned char inUseDefaultOutput, unsigned char inRefresh, unsigned char inAppendCustom);
    void OnOutputSizeItem(long inIndex, unsigned char inResetCrop, unsigned char inRefresh);
    void OnSwapAspectRatio();
    void OnMultiplePhoto();
    // Appends the custom-size entry (STR# 17083 item 1) to a menu that is not empty.
    static void AppendCustomMenuItem(MenuRef inMenu);

    // ---- An image's items (PageSimpleItems.cpp).
    void ResetSimplePurposeItem(UInt32 inPurposeID);
    void RefrectOutputSize(CImage* inImage);
    CPurposeItem* ReturnSimPurposeSizeItem(CImage* inImage) const;
    COutputSizeItem* ReturnSimOutputSizeItem() const;
    bool UseFreeCropItem() const;
    UInt32 GetSimItemResolution(CImage* inImage) const;
    LPopupButton* GetSimPurposeMenuPtr() const { return mPurposePopup; }
    LPopupButton* GetSimOutputSizeMenuPtr() const { return mOutputSizePopup; }
    LPopupButton* GetSimImageSourceMenuPtr() const { return mImageSourcePopup; }
    UInt8 IsImageSourceChanging() const { return mImageSourceChanging; }
    UInt32 GetImageSourceItemID() const { return mImageSourceID; }

    // ---- The settings record (PageSimpleSettings.cpp).
    UInt8 GetUIInfo(Handle ioRecord);
    static void GetUIInfoSwapHostToBig(Handle ioRecord);
    static void SetUIInfoSwapBigToHost(char* ioRecord);
    // Null, or a record of another version, counts as none.
    void SetUIInfo(char* inRecord);

    // The switches, colour mode and light path remembered for the advanced mode.
    UInt8 GetSavedDescreen() const { return mDescreen; }
    UInt8 GetSavedUnsharp() const { return mUnsharp; }
    UInt32 GetSavedColorMode() const { return mColorMode; }
    UInt32 GetSavedLightPath() const { return mLightPath; }

protected:
    void FinishCreateSelf() override;

    // The item behind a pop-up's current value, or null.
    static CSimItem* CurrentItem(LPopupButton* inPopup);
    static CSimItem* ItemAt(LPopupButton* inPopup, long inIndex);
    // The position of an image source in the whole image-source category (0 when none).
    static SInt32 ImageSourcePosition(UInt32 inID);
    // The advanced page's main and image-correction sections, when the window has them.
    static CAdvMain* AdvMain();
    static CAdvImage* AdvImage();
    // The values of the advanced page's image-source and colour-mode menus.
    static long AdvancedImageSourceValue();
    static long AdvancedColorModeValue();
    // The colour mode an image source scans in.
    static EColorMode SourceColorMode(const CImageSourceItem& inSource);

    UInt8 mDescreen = 0;
    UInt8 mUnsharp = 0;
    UInt32 mColorMode = 0;
    UInt32 mLightPath = 0;
    LPopupButton* mImageSourcePopup = nullptr;
    LPopupButton* mPurposePopup = nullptr;
    LPopupButton* mOutputSizePopup = nullptr;
    UInt32 mImageSourceID = 0;
    UInt8 mImageSourceChanging = 0;
};
