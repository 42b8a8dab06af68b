// The window's settings file: the window's record ('uInf' 0) and the simple page's ('uInf' 1)
// read at start-up and written when the window closes or scans, the saved swap mode and scale,
// and the reserve data the preview cache keeps. The Resource Manager writes the settings file
// whole to a temporary name and renames it, so every other resource of its fork (the locale
// mark, the information window's state, the custom icon) is carried across and a failed write
// leaves the file as it was.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/FileResources.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/MainWindowCaps.h"
#include "framework/ui/main/SUiInfo.h"
#include "framework/ui/pages/BigEndianFields.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/windows/CBriContWindow.h"
#include "framework/ui/windows/CGammaWindow.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "framework/ui/windows/CToneWindow.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LControl.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace settingsfile {

constexpr ResType kUiInfoType = 'uInf';
constexpr SInt16 kWindowRecordID = 0;
constexpr SInt16 kSimpleRecordID = 1;
constexpr SInt16 kSettingsFileIcon = 18000;
constexpr OSType kAnyType = 0x3F3F3F3F;  // '????'
constexpr UInt32 kSettingsCapUIOff = 0x800A;
constexpr UInt32 kSettingsCapFilmType = 0x8067;
constexpr UInt32 kSettingsCapRemoveDust = 0x8012;
constexpr UInt32 kSettingsCapLampOff = 0x806C;
constexpr SInt16 kLocaleStrings = 17000;
// The simple page reads the first 20 bytes of its record.
constexpr Size kSimpleRecordRead = 20;
constexpr UInt32 kDefaultPurposeID = 0xA0000001;
constexpr UInt32 kDefaultOutputSizeID = 0x4B000001;
constexpr SInt16 kToneWindowCascade = 16;

// The current resource file again at the end of the scope.
class StSavedResFile {
public:
    StSavedResFile() : mSaved(CurResFile()) {}
    ~StSavedResFile() { UseResFile(mSaved); }

private:
    SInt16 mSaved;
};

// A handle freed at the end of the scope.
struct HandleDeleter {
    void operator()(char** h) const { DisposeHandle(h); }
};
using UniqueHandle = std::unique_ptr<char*, HandleDeleter>;

void LocaleWord(Str255 outWord)
{
    outWord[0] = 0;
    StCurResAndSetLVResFile driverResources;
    GetIndString(outWord, kLocaleStrings, 1);
}

// The settings file's fork open read-write and current; made (with its icon) when missing.
SInt16 OpenSettingsFork(const FSSpec& inSpec)
{
    SInt16 file = FSpOpenResFile(&inSpec, fsRdWrPerm);
    if (file != -1)
        return file;
    SetCustomIcon(inSpec, kSettingsFileIcon);
    file = FSpOpenResFile(&inSpec, fsRdWrPerm);
    if (file != -1)
        return file;
    FSpCreateResFile(&inSpec, kAnyType, kAnyType, smCurrentScript);
    return FSpOpenResFile(&inSpec, fsRdWrPerm);
}

// The file's own resource replaced by the handle's bytes (none when the handle is empty).
bool ReplaceResource(ResType inType, SInt16 inID, Handle inData)
{
    if (Handle old = Get1Resource(inType, inID)) {
        RemoveResource(old);
        if (ResError() != noErr)
            return false;
        DisposeHandle(old);
    }
    const Size size = inData ? GetHandleSize(inData) : 0;
    if (size <= 0)
        return true;
    Handle copy = NewHandle(size);
    if (!copy)
        return false;
    std::memcpy(*copy, *inData, size_t(size));
    const unsigned char noName[1] = {0};
    AddResource(copy, inType, inID, noName);
    if (ResError() != noErr) {
        DisposeHandle(copy);
        return false;
    }
    return true;
}

bool IsButtonOn(LView* inSection)
{
    auto* control = inSection ? dynamic_cast<LControl*>(inSection->FindPaneByID('vExp')) : nullptr;
    return control && control->GetValue() != 0;
}

}  // namespace settingsfile

using namespace settingsfile;
using mainwindow::Film;
using mainwindow::ThumbnailMode;

SUiInfoPresence CLumivastUI::UiInfoPresence() const
{
    SUiInfoPresence present;
    for (int i = 0; i < kUiToneWindowSlots; ++i)
        present.toneWindows[i] = mToneWindows[i] != nullptr;
    for (int i = 0; i < kUiSectionCount; ++i)
        present.sections[i] = mSectionViews[i] != nullptr;
    return present;
}

UInt8 CLumivastUI::LoadUiInfo(Handle h, SInt16 inResID, UInt32 inExpectedSize)
{
    if (!h)
        return 0;
    StSavedResFile savedFile;
    FSSpec spec{};
    if (GetPrefFileSpec(spec, false) != noErr)
        return 0;
    const SInt16 file = FSpOpenResFile(&spec, fsRdWrPerm);
    if (file == -1)
        return 0;
    UInt8 read = 0;
    // The settings file's own record: one further down the chain belongs to another file.
    if (Handle resource = Get1Resource(kUiInfoType, inResID)) {
        const Size size = GetHandleSize(resource);
        if (inExpectedSize == 0 || size == Size(inExpectedSize)) {
            SetHandleSize(h, size);
            if (MemError() == noErr && GetHandleSize(h) == size) {
                std::memcpy(*h, *resource, size_t(size));
                read = 1;
            }
        }
        ReleaseResource(resource);
    }
    CloseResFile(file);
    return read;
}

void CLumivastUI::LoadSettingFile()
{
    UniqueHandle h(NewHandle(0));
    SUiInfo info{};
    bool applied = false;
    if (h && LoadUiInfo(h.get(), kWindowRecordID, kUiInfoSize) &&
        UiInfoFromResource(reinterpret_cast<const UInt8*>(*h), size_t(GetHandleSize(h.get())), info, UiInfoPresence()))
        applied = SetUIInfo(&info) != 0;
    if (!applied) {
        SetDefaultUiInfo(&info);
        SetUIInfo(&info);
    }
    if (!mPageSimple)
        return;
    if (h && applied) {
        // A record too short for the page leaves it as it is.
        if (LoadUiInfo(h.get(), kSimpleRecordID, 0) && GetHandleSize(h.get()) >= kSimpleRecordRead) {
            CPageSimple::SetUIInfoSwapBigToHost(*h);
            mPageSimple->SetUIInfo(*h);
        }
    } else {
        mPageSimple->SetUIInfo(nullptr);
    }
}

void CLumivastUI::SaveSettingUIFile(unsigned char inResetMultiCrop)
{
    if (mainwindow::Cap(kSettingsCapUIOff) != 0)
        return;
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    if (inResetMultiCrop && main && mImageView && mImageView->GetMultiCropMode() && mPreviewImage)
        main->OnResetMultipleCrop();
    SaveUiInfo();
    if (CIop* iop = CIop::GetIop())
        iop->SaveLocalizeInfoRes();
    SavePreviewImage(0);
}

void CLumivastUI::SaveUiInfo()
{
    try {
        if (CIop* iop = CIop::GetIop())
            iop->SaveCapabilities();
        UniqueHandle simple(NewHandle(0));
        UniqueHandle record(NewHandle(0));
        if (!simple || !record)
            return;
        if (mPageSimple && mPageSimple->GetUIInfo(simple.get()))
            CPageSimple::GetUIInfoSwapHostToBig(simple.get());
        else
            SetHandleSize(simple.get(), 0);
        GetUIInfo(record.get());
        if (GetHandleSize(record.get()) == Size(kUiInfoSize))
            GetUIInfoSwapHostToBig(record.get());
        else
            SetHandleSize(record.get(), 0);

        StSavedResFile savedFile;
        FSSpec spec{};
        const OSErr err = GetPrefFileSpec(spec, false);
        if (err != noErr && err != fnfErr)
            return;
        const SInt16 file = OpenSettingsFork(spec);
        if (file == -1)
            return;
        UseResFile(file);
        if (ReplaceResource(kUiInfoType, kWindowRecordID, record.get()))
            ReplaceResource(kUiInfoType, kSimpleRecordID, simple.get());
        CloseResFile(file);
    } catch (...) {
        // The window closes or scans as if the save had worked.
    }
}

UInt8 CLumivastUI::GetUIInfo(Handle h)
{
    if (!h)
        return 0;
    try {
        if (GetHandleSize(h) < Size(kUiInfoSize)) {
            const Size old = GetHandleSize(h);
            SetHandleSize(h, kUiInfoSize);
            if (MemError() != noErr || GetHandleSize(h) < Size(kUiInfoSize))
                return 0;
            std::memset(*h + old, 0, size_t(kUiInfoSize - old));
        }
        SUiInfo info;
        std::memcpy(&info, *h, sizeof info);
        FillUiInfo(info);
        std::memcpy(*h, &info, sizeof info);
        return 1;
    } catch (...) {
        return 0;
    }
}

void CLumivastUI::FillUiInfo(SUiInfo& info)
{
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    info.version = kUiInfoVersion;
    info.pageMode = mAdvancedMode ? 1 : 0;
    Str255 locale{};
    LocaleWord(locale);
    std::memset(info.locale, 0, sizeof info.locale);
    std::memcpy(info.locale, locale, std::min<size_t>(locale[0], sizeof info.locale - 1) + 1);
    info.locale[0] = UInt8(std::min<size_t>(locale[0], sizeof info.locale - 1));
    info.rulers = mAdvancedMode ? mRulersShown : mRulersSaved;

    const FSSpec last = tone ? tone->GetLastAccSpec() : FSSpec{};
    info.toneFile.vRefNum = last.vRefNum;
    info.toneFile.parID = last.parID;
    std::memset(info.toneFile.name, 0, sizeof info.toneFile.name);
    std::memcpy(info.toneFile.name, last.name, std::min<size_t>(last.name[0], 63) + 1);
    info.toneFile.name[0] = UInt8(std::min<size_t>(last.name[0], 63));
    if (main) {
        main->GetAdvPurposeItemID(info.purposeIDs);
        main->GetAdvOutPutItemID(info.outputSizeIDs);
    }
    GetSavedSwapMode();
    info.swapItemID = mSavedSwapMode[0];
    info.swapMode = UInt8(mSavedSwapMode[1]);
    for (UInt32 slot = 0; slot < 3 && main; ++slot) {
        info.removeDust[slot] = UInt32(main->GetReMoveDustItem(slot));
        info.deroD[slot] = UInt32(main->GetDeroDItem(slot));
        info.vuvuR[slot] = UInt32(main->GetVuvuRItem(slot));
        info.backLight[slot] = UInt32(main->GetBackLightItem(slot));
    }
    info.previewTypeTwo = mainwindow::Cap(mainwindow::kCapPreviewType) == 2 ? 1 : 0;
    CImageView* view = GetImageView(0);
    const bool previewPresent = (view && view->GetImage()) || mBlankZoomPreview;
    TRect<double> crop;
    if (view) {
        if (mZoomIn && mainwindow::Cap(mainwindow::kCapPreviewType) != 1 && previewPresent)
            GetCropAfterUndoZoom(crop);
        else if (view->GetMultiCropMode() && mPreviewImage && main && !main->GetSavedCrop().IsEmpty())
            crop = main->GetSavedCrop();
        else
            view->GetCropRect(crop);
        std::memset(info.aspect, 0, sizeof info.aspect);
        if (!(mainwindow::Cap(mainwindow::kCapPreviewType) == 2 && previewPresent)) {
            SAspectStatus entries[kAspectEntryCount];
            GainKeepAspectRatio(entries);
            for (int i = 0; i < kAspectEntryCount; ++i)
                info.aspect[i] = SUiAspectEntry{entries[i].set, {0, 0, 0}, entries[i].rotatedRatio, entries[i].ratio};
        }
    }
    info.crop[0] = crop.top, info.crop[1] = crop.left, info.crop[2] = crop.bottom, info.crop[3] = crop.right;

    SToneInfo toneInfo;
    if (tone)
        tone->GetToneInfo(toneInfo);
    else
        CAdvTone::GetDefaultToneInfo(toneInfo);
    SetUiToneInfo(info, toneInfo);
    Rect bounds{};
    GetGlobalBounds(bounds);
    info.bounds[0] = bounds.top, info.bounds[1] = bounds.left, info.bounds[2] = bounds.bottom,
    info.bounds[3] = bounds.right;
    for (int i = 0; i < kToneWindowCount; ++i)
        if (CToneWindow* window = mToneWindows[i]) {
            Rect place{};
            window->GetGlobalBounds(place);
            info.tonePositions[i][0] = place.left;
            info.tonePositions[i][1] = place.top;
            info.toneVisible[i] = window->GetLatentVisible() || window->IsVisible() ? 1 : 0;
        }
    if (mBriContWindow && mGammaWindow) {
        info.briContExpanded = mBriContWindow->IsViewExpanded() ? 1 : 0;
        info.gammaExpanded = mGammaWindow->IsViewExpanded() ? 1 : 0;
    }
    if (mInfoWindow) {
        Rect place{};
        mInfoWindow->GetGlobalBounds(place);
        info.infoPosition[0] = place.left;
        info.infoPosition[1] = place.top;
    }
    for (int i = 0; i < kUiSectionCount; ++i)
        if (mSectionViews[i])
            info.sectionExpanded[i] = IsButtonOn(mSectionViews[i]) ? CToneWindow::Button_On : CToneWindow::Button_Off;
    if (mInfoWindow)
        info.infoOnTop = mInfoWindow->GetAlwaysOnTop();
    info.savedScale = (UInt32(mSavedScale[1]) << 16) | mSavedScale[0];
    info.lightPath = mainwindow::Cap(ICAP_LIGHTPATH);
    info.filmType = mainwindow::Cap(kSettingsCapFilmType);
    info.capsCrop[0] = mCapsCropArea.top, info.capsCrop[1] = mCapsCropArea.left;
    info.capsCrop[2] = mCapsCropArea.bottom, info.capsCrop[3] = mCapsCropArea.right;
}

void CLumivastUI::GetUIInfoSwapHostToBig(Handle h)
{
    if (!h || GetHandleSize(h) < Size(kUiInfoSize))
        return;
    SUiInfo info;
    std::memcpy(&info, *h, sizeof info);
    SwapUiInfoFields(info, UiInfoPresence());
    std::memcpy(*h, &info, sizeof info);
}

void CLumivastUI::SetUIInfoSwapBigToHost(SUiInfo* ioInfo)
{
    if (ioInfo)
        SwapUiInfoFields(*ioInfo, UiInfoPresence());
}

UInt8 CLumivastUI::SetUIInfo(SUiInfo* inInfo)
{
    if (!inInfo || inInfo->version != kUiInfoVersion)
        return 0;
    SUiInfo& info = *inInfo;
    // The stored light path and film type are never used: the current ones stand in.
    info.lightPath = mainwindow::Cap(ICAP_LIGHTPATH);
    info.filmType = mainwindow::Cap(kSettingsCapFilmType);
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    if (tone) {
        FSSpec last{};
        last.vRefNum = info.toneFile.vRefNum;
        last.parID = info.toneFile.parID;
        std::memcpy(last.name, info.toneFile.name, std::min<size_t>(info.toneFile.name[0], 63) + 1);
        last.name[0] = UInt8(std::min<size_t>(info.toneFile.name[0], 63));
        tone->SetLastAccSpec(last);
    }
    mAdvancedMode = info.pageMode != 0 ? 1 : 0;
    if (mainwindow::Cap(mainwindow::kCapPreviewType) == 1 || mainwindow::Cap(mainwindow::kCapPreviewType) == 2) {
        if (mAdvancedMode) {
            if (auto* ruler = dynamic_cast<LControl*>(FindPaneByID('tRlr')))
                ruler->SetValue(info.rulers ? 1 : 0);
        } else {
            mRulersSaved = info.rulers ? 1 : 0;
        }
    }
    if (main) {
        // The page keeps a choice per light path: slots 0 and 1 (the record's third slot is
        // written as the page answers for it, and not read back over slot 0).
        for (UInt32 slot = 0; slot < 2; ++slot) {
            main->SetReMoveDustItem(slot, ERemoveDust(info.removeDust[slot]));
            main->SetDeroDItem(slot, EDeroD(info.deroD[slot]));
            main->SetVuvuRItem(slot, EVuvuR(info.vuvuR[slot]));
            main->SetBackLightItem(slot, EBackLight(info.backLight[slot]));
        }
    }
    const bool filmUnit = mScanner && mScanner->IsEnableFAU();
    if (info.lightPath != mainwindow::Cap(ICAP_LIGHTPATH) && !filmUnit) {
        ResetScanSettings();
    } else {
        if (main && mImageView) {
            const TRect<double> crop(info.crop[0], info.crop[1], info.crop[2], info.crop[3]);
            main->SetSavedCrop(crop);
        }
        mSavedScale[0] = UInt16(info.savedScale & 0xFFFF);
        mSavedScale[1] = UInt16(info.savedScale >> 16);
        if (Film())
            mCapsCropArea = TRect<UInt32>(info.capsCrop[0], info.capsCrop[1], info.capsCrop[2], info.capsCrop[3]);
        else
            mCapsCropArea = TRect<UInt32>();
        if (main) {
            main->SetAdvPurposeItemID(info.purposeIDs);
            main->SetAdvOutPutItemID(info.outputSizeIDs);
        }
        mSavedSwapMode[0] = info.swapItemID;
        mSavedSwapMode[1] = info.swapMode;
        mResetUnits = info.previewTypeTwo;
        if (tone) {
            SToneInfo record = UiToneInfo(info);
            for (int c = 0; c < kToneChannels; ++c)
                record.reciprocalGamma[c] = 1.0 / record.gamma[c];
            // A damaged tone record leaves the windows as they are.
            if (IsToneInfoSound(record))
                tone->SetToneInfo(record, 0, 1);
        }
    }
    const Rect bounds{info.bounds[0], info.bounds[1], info.bounds[2], info.bounds[3]};
    Rect current{};
    GetGlobalBounds(current);
    if (!EqualRect(&bounds, &current)) {
        ResizeWindowTo(SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top));
        MoveWindowInScreen(this, bounds.left, bounds.top, true);
    }
    for (int i = 0; i < kToneWindowCount; ++i)
        if (CToneWindow* window = mToneWindows[i]) {
            MoveWindowInScreen(window, SInt16(info.tonePositions[i][0]), SInt16(info.tonePositions[i][1]), false);
            if (info.toneVisible[i])
                window->SetLatentVisible(true);
        }
    if (mBriContWindow)
        mBriContWindow->ExpandView(info.briContExpanded != 0);
    if (mGammaWindow)
        mGammaWindow->ExpandView(info.gammaExpanded != 0);
    for (int i = 0; i < kUiSectionCount; ++i)
        if (mSectionViews[i] && mPageAdvanced)
            mPageAdvanced->OnExpandView(mSectionViews[i], info.sectionExpanded[i] == CToneWindow::Button_On ? 1 : 0);
    if (mInfoWindow) {
        const SInt16 left = info.infoPosition[0], top = info.infoPosition[1];
        if (left == kInfoWindowNotPlaced && top == kInfoWindowNotPlaced)
            mInfoWindow->MoveWindowTo(kInfoWindowNotPlaced, kInfoWindowNotPlaced);
        else
            MoveWindowInScreen(mInfoWindow, left, top, true);
        SetInfoWindowOnTop(info.infoOnTop != 0);
    }
    return 1;
}

void CLumivastUI::ResetScanSettings()
{
    if (mAdvancedMode)
        CCapMgr::SetCapValue(ICAP_LIGHTPATH, 0, kCapNoType);
    const struct {
        UInt32 id, value;
    } resets[] = {{mainwindow::kCapDescreen, 0}, {mainwindow::kCapUnsharp, 1},   {kSettingsCapRemoveDust, 3}, {mainwindow::kCapFilmAG, 1}, {mainwindow::kCapFilmAGStored, 0},
                  {mainwindow::kCapHighQuality, 0}, {kSettingsCapLampOff, 12}, {mainwindow::kCapDeroD, 0},     {mainwindow::kCapVuvuR, 0},  {mainwindow::kCapBackLight, 0}};
    for (const auto& reset : resets)
        CCapMgr::SetCapValue(reset.id, CapValue(reset.value), kCapNoType);
    Str255 locale{};
    LocaleWord(locale);
    static const unsigned char kEnglish[] = "\x07" "English";
    const bool english = locale[0] == kEnglish[0] && std::memcmp(locale + 1, kEnglish + 1, kEnglish[0]) == 0;
    CCapMgr::SetCapValue(mainwindow::kCapUnits, english ? 0 : 1, kCapNoType);
    ResetPreviewArea(1, 1, 0);
    ResetOutputSizeItem(1, 1, 1, 0);
}

void CLumivastUI::SetDefaultUiInfo(SUiInfo* ioInfo)
{
    if (!ioInfo)
        return;
    SUiInfo& info = *ioInfo;
    std::memset(&info, 0, sizeof info);
    info.version = kUiInfoVersion;
    Rect bounds{0, 0, 0, 0};
    GetDefaultWindowBounds(bounds);
    info.bounds[0] = bounds.top, info.bounds[1] = bounds.left, info.bounds[2] = bounds.bottom,
    info.bounds[3] = bounds.right;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    const FSSpec last = tone ? tone->GetLastAccSpec() : FSSpec{};
    info.toneFile.vRefNum = last.vRefNum;
    info.toneFile.parID = last.parID;
    std::memcpy(info.toneFile.name, last.name, std::min<size_t>(last.name[0], 63) + 1);
    info.toneFile.name[0] = UInt8(std::min<size_t>(last.name[0], 63));
    info.savedScale = (100u << 16) | 100u;
    info.removeDust[0] = 3, info.removeDust[1] = 3, info.removeDust[2] = 0;
    info.purposeIDs[0] = info.purposeIDs[1] = kDefaultPurposeID;
    info.outputSizeIDs[0] = info.outputSizeIDs[1] = kDefaultOutputSizeID;
    SToneInfo toneInfo;
    CAdvTone::GetDefaultToneInfo(toneInfo);
    SetUiToneInfo(info, toneInfo);
    // The tone windows cascade leftwards and down from the main window's top right corner.
    SInt16 h = bounds.right, v = bounds.top;
    for (int i = 0; i < kToneWindowCount; ++i)
        if (CToneWindow* window = mToneWindows[i]) {
            Rect place{};
            window->GetGlobalBounds(place);
            info.tonePositions[i][0] = h - (place.right - place.left);
            info.tonePositions[i][1] = v;
            h = SInt16(h - kToneWindowCascade);
            v = SInt16(v + kToneWindowCascade);
            info.toneVisible[i] = 0;
        }
    info.infoOnTop = 1;
    info.infoPosition[0] = info.infoPosition[1] = kInfoWindowNotPlaced;
    DeletePreviewImage(0);
    DeletePreviewImage(1);
}

UInt64 CLumivastUI::GetSavedSwapMode()
{
    if (const COutputSizeItem* item = GetOutputSizeItem(nullptr, nullptr)) {
        mSavedSwapMode[0] = item->GetItemID();
        mSavedSwapMode[1] = item->GetSwapMode();
    } else {
        ResetSavedSwapMode();
    }
    return UInt64(mSavedSwapMode[0]) | (UInt64(mSavedSwapMode[1]) << 32);
}

void CLumivastUI::SetSavedSwapMode()
{
    if (mSavedSwapMode[0] == 0)
        return;
    COutputSizeItem* item = GetOutputSizeItem(nullptr, nullptr);
    if (!item || !IsAvailableCropMode() || IsFreeItem(nullptr) || item->GetItemID() == 0)
        return;
    if (UInt32(item->GetSwapMode()) != mSavedSwapMode[1])
        item->SwapWH();
}

void CLumivastUI::ResetSavedSwapMode()
{
    mSavedSwapMode[0] = 0;
    mSavedSwapMode[1] = 0;
}

void CLumivastUI::ResetSavedScale()
{
    mSavedScale[0] = 100;
    mSavedScale[1] = 100;
}

void CLumivastUI::GetReserveData(UInt8* outData)
{
    if (!outData || !Film())
        return;
    UInt32 words[3] = {0, 0, 0};
    std::memcpy(words, outData, sizeof words);
    if (ThumbnailMode()) {
        mThumbnailCheckState = CThumbnailListView::GetThumbnailCheckState();
        words[0] = UInt32(GetThumbnailMaximum());
        words[1] = UInt32(CThumbnailListView::GetFocus());
    } else {
        std::memcpy(&words[0], &mPreviewIncomplete, 1);
    }
    words[2] = mThumbnailCheckState;
    std::memcpy(outData, words, sizeof words);
}

void CLumivastUI::SetReserveData(const UInt8* inData)
{
    if (!inData || !Film())
        return;
    UInt32 words[3];
    std::memcpy(words, inData, sizeof words);
    mThumbnailCheckState = words[2];
    if (ThumbnailMode())
        return;
    mPreviewIncomplete = inData[0];
}

void CLumivastUI::ReserveSwapHostToBig(UInt8* ioData)
{
    if (!ioData)
        return;
    for (int i = 0; i < 3; ++i)
        pagefields::Swap32(ioData + 4 * i);
}

void CLumivastUI::ReserveSwapBigToHost(UInt8* ioData) { ReserveSwapHostToBig(ioData); }

UInt64 CLumivastUI::UInt64_SwapHostToBig(UInt64 inPair)
{
    UInt8 bytes[8];
    std::memcpy(bytes, &inPair, 8);
    pagefields::Swap32(bytes);
    pagefields::Swap32(bytes + 4);
    std::memcpy(&inPair, bytes, 8);
    return inPair;
}

UInt64 CLumivastUI::UInt64_SwapBigToHost(UInt64 inPair) { return UInt64_SwapHostToBig(inPair); }
