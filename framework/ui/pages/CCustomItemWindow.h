// The custom-size editor: a small window in which the user keeps the custom output sizes of a
// purpose, print sizes (centimetres or inches) and screen sizes (pixels), ten of each. It works
// on copies; Save or Close hides it and broadcasts 'ROsm' with the result (SCustomItemData),
// then closes it. Window 138 (the advanced page: a destination pop-up chooses print or screen)
// or 139 (the simple page: the units the purpose is in decide).
#pragma once

#include "framework/ui/pages/SCustomItemData.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LTableView.h"
#include "platform/powerplant/TArray.h"

#include <string>

class CBalloon;
class CLVEditText;
class CSimItem;
class CSimpleList;
class COutputSizeItem;
class LPopupButton;
struct SConfParam;

// What the opener hands Setup: the purpose, its units (0 inches, 1 centimetres, 5 pixels) and
// the resolution it scans at (dpi).
struct SUISettingInfo {
    CSimItem* purpose = nullptr;
    UInt32 units = 0;
    UInt32 resolution = 0;
};

class CCustomItemWindow : public CLVWindow, public LListener, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 'CSwi';
    static constexpr ResIDT kAdvancedWindowID = 138;
    static constexpr ResIDT kSimpleWindowID = 139;
    static constexpr ResIDT kControlsID = 138;  // RidL
    static constexpr MessageT msg_Result = 'ROsm';

    static constexpr PaneIDT kNameField = 'Taru', kWidthField = 'Haba', kHeightField = 'Taka';
    static constexpr PaneIDT kUnitsPopup = 'Cont', kDestinationPopup = 'CusY', kSizeList = 'Seru';
    static constexpr PaneIDT kSaveButton = 'Hozo', kDeleteButton = 'Saku', kAddButton = 'Tuka', kCloseButton = 'Toji';

    static constexpr UInt32 kPrintDestination = 1, kScreenDestination = 2;
    // The units menus of a window without a destination pop-up.
    static constexpr ResIDT kPrintUnitsMenu = 17003, kScreenUnitsMenu = 17004;

    // The messages (the driver's codes for the output-size texts).
    static constexpr SInt16 kValueOutOfRange = -20062;   // with SCropErrorParam
    static constexpr SInt16 kConfirmDelete = -20061;     // with the name
    static constexpr SInt16 kRatioOutOfRange = -20060;
    static constexpr SInt16 kNameRefused = -20056;       // with the name
    static constexpr SInt16 kConfirmReplace = -20055;    // with the name
    static constexpr SInt16 kTooManySizes = -20054;
    static constexpr SInt16 kLoneDecimalPoint = -20011;

    explicit CCustomItemWindow(LStream* inStream);
    ~CCustomItemWindow() override;

    void Setup(const SUISettingInfo& inInfo);

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;

    // What the editor holds now (for its opener and its tests).
    const SCustomItemData& GetResult() const { return mResult; }
    const TArray<COutputSizeItem*>& GetPrintItems() const { return mPrintItems; }
    const TArray<COutputSizeItem*>& GetScreenItems() const { return mScreenItems; }
    UInt32 GetDestination() const { return mDestination; }

protected:
    void FinishCreateSelf() override;

private:
    // One size as the fields show it.
    struct SCellData {
        std::string name;
        UInt32 units = 0;
        CImageValue width, height;
        std::string widthText, heightText;
    };

    UInt32 WorkingResolution() const;
    UInt32 PourTypeOfDestination() const;
    TArray<COutputSizeItem*>& ListOf(UInt32 inDestination);
    UInt32 CurrentUnits() const;
    void CustomDestination(SInt32 inPosition);
    void BuildUnitsMenu();
    void ResetUnitsMenu();
    void OnUnitsControl(SInt32 inPosition);
    void SetValueToEditText(PaneIDT inField, const CImageValue& inValue, UInt32 inUnits);
    bool GetSelectedCellData(const COutputSizeItem* inItem, SCellData& outData) const;
    void ShowCellData(const SCellData& inData);
    void OnConfirmDescriptor(SConfParam& ioParam);
    void CheckRegisterEntry();
    void ResetItemScreen();
    std::string GetDefaultName() const;
    void FillRows();
    void SelectRow(TableIndexT inRow);
    COutputSizeItem* SelectedItem() const;
    void AddB();
    bool Savearia();
    void DeleteB();
    void FlungB();
    void Finish(UInt8 inSaved);

    CSimItem* mPurpose = nullptr;
    TArray<COutputSizeItem*> mPrintItems;
    TArray<COutputSizeItem*> mScreenItems;
    CBalloon* mBalloon = nullptr;
    CSimpleList* mList = nullptr;
    CImageValue mWidth, mHeight;
    CLVEditText* mNameField = nullptr;
    CLVEditText* mWidthField = nullptr;
    CLVEditText* mHeightField = nullptr;
    SCustomItemData mResult;
    LPopupButton* mDestinationPopup = nullptr;
    LPopupButton* mUnitsPopup = nullptr;
    UInt32 mUnitsPosition = 1;
    UInt32 mDestination = kPrintDestination;
    UInt32 mResolution = 0;
    int mIgnoreMessages = 0;
};
