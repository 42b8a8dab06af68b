// The film scan dialog: its settings table filled, fitted and cut to the rows the scan uses,
// folded and unfolded, the fold state in the settings file, and the progress part alone for a
// scan without the user interface.
#include "framework/ui/windows/CScanDialog.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/ScanRecords.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/CIop.h"
#include "framework/twain/DriverWindows.h"
#include "framework/ui/pages/InterfaceLanguage.h"
#include "framework/ui/pages/ValueLists.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/resources/MacResources.h"
#include "platform/twain/TWAIN.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UInt32 kCapUIOffScan = 0x800A;
constexpr UInt32 kCapColorMode = 0x8001;
constexpr UInt32 kCapColorSetting = 0x8013;
constexpr UInt32 kCapFilmType = 0x8067;
constexpr UInt32 kCapRestoration = 0x841D;
constexpr MessageT kCancelMessage = MessageT(-1000);
constexpr MessageT kFoldMessage = 'mExp';
constexpr PaneIDT kFoldControl = 'vExp';
constexpr PaneIDT kSeparator = 'SepL';
constexpr PaneIDT kProgressBottom = 'MlnD';
constexpr SInt32 kUnfoldedIcon = 30100;
constexpr SInt32 kFoldedIcon = 30200;
constexpr ResType kFoldStateType = 'Info';
constexpr ResID kFoldStateID = 210;
constexpr SInt16 kUserCancelled = -128;
constexpr SInt16 kRowGap = 3;
constexpr OSType kUnknownFileType = 0x3F3F3F3F;  // '????'
constexpr unsigned char kNoResourceName[1] = {0};

// The film colour modes the table names (STR# 17021 by position).
constexpr EColorMode sFilmColorModeTable[] = {kColorModeGray8, kColorModeGray16, kColorModeColor24, kColorModeColor48};
constexpr TItem<EColorMode> sFilmColorModeItems = MakeItems(sFilmColorModeTable);

struct SInfoRow {
    PaneIDT text;
    PaneIDT view;
};
constexpr SInfoRow kInfoTags[] = {{'Mimg', 'Mimv'}, {'Mclr', 'Mclv'}, {'Mres', 'Mrev'}, {'Musm', 'Musv'},
                                  {'Mvor', 'Mvov'}, {'Mgec', 'Mgcv'}, {'Mgeg', 'Mggv'}, {'Mlig', 'Mliv'}};

bool Film() { return caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE; }
bool WithUI() { return caps::U32(kCapUIOffScan) == 0; }
bool FilmWithUI() { return Film() && WithUI(); }

CScanDialog* TheDialog() { return dynamic_cast<CScanDialog*>(LWindow::FindWindowByID(CScanDialog::kWindowID)); }

SInt16 Height(const LPane* inPane)
{
    SDimension16 size{};
    inPane->GetFrameSize(size);
    return size.height;
}

SInt32 Top(const LPane* inPane)
{
    SPoint32 at{};
    inPane->GetFrameLocation(at);
    return at.v;
}

SInt16 WindowHeight(LWindow* inWindow)
{
    Rect port{};
    GetWindowPortBounds(inWindow->GetMacWindow(), &port);
    return SInt16(port.bottom - port.top);
}

SInt16 WindowWidth(LWindow* inWindow)
{
    Rect port{};
    GetWindowPortBounds(inWindow->GetMacWindow(), &port);
    return SInt16(port.right - port.left);
}

// Item inIndex (1-based) of a string list; empty when out of range.
void ListText(unsigned char* outText, SInt16 inList, SInt32 inIndex)
{
    outText[0] = 0;
    if (inIndex >= 1 && inIndex <= 255)
        GetIndString(outText, inList, SInt16(inIndex));
}

// The settings file's resource fork open, the current resource file put back at the end.
class StSettingsFork {
public:
    explicit StSettingsFork(bool inCreate) : mSaved(CurResFile())
    {
        FSSpec spec{};
        if (GetPrefFileSpec(spec, inCreate) != noErr)
            return;
        mFile = FSpOpenResFile(&spec, fsRdWrPerm);
        if (mFile == -1 && inCreate) {
            FSpCreateResFile(&spec, kUnknownFileType, kUnknownFileType, smRoman);
            if (ResError() == noErr)
                mFile = FSpOpenResFile(&spec, fsRdWrPerm);
        }
        if (mFile != -1)
            UseResFile(mFile);
    }
    ~StSettingsFork()
    {
        if (mFile != -1)
            CloseResFile(mFile);
        UseResFile(mSaved);
    }
    bool IsOpen() const { return mFile != -1; }
    StSettingsFork(const StSettingsFork&) = delete;
    StSettingsFork& operator=(const StSettingsFork&) = delete;

private:
    SInt16 mSaved;
    SInt16 mFile = -1;
};

}  // namespace

CScanDialog::CScanDialog(LStream* inStream) : LDialogBox(inStream) {}

CScanDialog::~CScanDialog() = default;

void CScanDialog::FinishCreateSelf()
{
    LDialogBox::FinishCreateSelf();
    if (Film() && !WithUI())
        SetUIOffFilmScanDialog();
}

void CScanDialog::SetUIOffFilmScanDialog()
{
    CScanDialog* dialog = TheDialog();
    if (!dialog)
        dialog = this;
    LPane* bottom = dialog->FindPaneByID(kProgressBottom);
    SInt32 height = bottom ? Top(bottom) + Height(bottom) + 2 : 0;
    if (height == 0)
        height = 155;
    dialog->ResizeWindowTo(WindowWidth(dialog), SInt16(height));
    dialog->Refresh();
    dialog->UpdatePort();
}

void CScanDialog::InitialProgressText()
{
    CIop* iop = CIop::GetIop();
    mScanner = iop ? iop->GetScanner() : nullptr;
    if (FilmWithUI())
        DrowProgressText();
}

void CScanDialog::DrowProgressText()
{
    for (const SInfoRow& row : kInfoTags) {
        Str255 text{};
        if (GetFScanprogInfo(long(row.text), text))
            SetFScanprogInfo(long(row.text), text);
    }
}

bool CScanDialog::GetFScanprogInfo(long inPaneID, unsigned char* outText)
{
    outText[0] = 0;
    CIop* iop = CIop::GetIop();
    auto scanParam = [iop] {
        SScanParam param{};
        if (iop)
            iop->GetScanParam(&param);
        return param;
    };
    const auto position = [](auto inItems, auto inValue) { return SInt32(inItems.GetIndex(inValue)); };
    switch (PaneIDT(inPaneID)) {
    case 'Mimg':
        ListText(outText, mAdvancedMode ? 17015 : 17022, position(sFilmTypeItems, caps::U32(kCapFilmType)));
        return true;
    case 'Mclr':
        ListText(outText, 17021, position(sFilmColorModeItems, EColorMode(caps::U32(kCapColorMode))));
        return true;
    case 'Mres': {
        Str255 unit{};
        GetIndString(unit, 17008, 1);
        char line[300];
        const int n = std::snprintf(line, sizeof line, "%u %.*s", unsigned(caps::U32(ICAP_XRESOLUTION)), int(unit[0]),
                                    reinterpret_cast<const char*>(unit + 1));
        const size_t length = n < 0 ? 0 : (size_t(n) > 255 ? 255 : size_t(n));
        outText[0] = UInt8(length);
        std::memcpy(outText + 1, line, length);
        return true;
    }
    case 'Musm':
        ListText(outText, 17012, scanParam().unsharpMask != 0 ? 1 : 2);
        return true;
    case 'Mvor':
        ListText(outText, 17010, position(sRemoveDustItems, ERemoveDust(scanParam().dustRemoval)));
        return true;
    case 'Mgec': {
        const EColorMode mode = EColorMode(caps::U32(kCapColorMode));
        const bool colour = mode == kColorModeColor24 || mode == kColorModeColor48 || mode == kColorModeColor8Extra;
        const bool on = mScanner && mScanner->GetDeroD() && colour && caps::U32(kCapColorSetting) == 0;
        ListText(outText, 17010, on ? position(sDeroDTableItems, EDeroD(caps::U32(kCapRestoration))) : 4);
        return true;
    }
    case 'Mgeg':
        ListText(outText, 17010, mScanner ? position(sVuvuRTableItems, mScanner->GetVuvuR()) : 4);
        return true;
    case 'Mlig':
        ListText(outText, 17010, mScanner ? position(sBackLightTableItems, mScanner->GetMirel()) : 4);
        return true;
    default:
        return false;
    }
}

void CScanDialog::SetFScanprogInfo(long inPaneID, const unsigned char* inText)
{
    if (CScanDialog* dialog = TheDialog())
        if (LPane* pane = dialog->FindPaneByID(PaneIDT(inPaneID))) {
            Str255 text{};
            std::memcpy(text, inText, size_t(inText[0]) + 1);
            pane->SetDescriptor(text);
        }
}

void CScanDialog::InitialProgBestControl()
{
    CScanDialog* dialog = TheDialog();
    if (!dialog || !FilmWithUI())
        return;
    const size_t count = sizeof kInfoTags / sizeof kInfoTags[0];
    for (size_t i = 0; i < count; ++i) {
        auto* text = dynamic_cast<LControlPane*>(dialog->FindPaneByID(kInfoTags[i].text));
        LPane* view = dialog->FindPaneByID(kInfoTags[i].view);
        if (!text || !view)
            continue;
        SInt16 width = 0, height = 0, baseline = 0;
        text->CalcBestControlRect(width, height, baseline);
        const SInt16 d = SInt16(height - Height(text));
        if (d <= 0)
            continue;
        SDimension16 size{};
        text->GetFrameSize(size);
        text->ResizeFrameTo(size.width, height, false);
        view->ResizeFrameBy(0, d, false);
        for (size_t j = i + 1; j < count; ++j)
            if (LPane* later = dialog->FindPaneByID(kInfoTags[j].view))
                later->MoveBy(0, d, false);
        dialog->ResizeWindowBy(0, d);
    }
}

void CScanDialog::InitialProgBestControlForm()
{
    CScanDialog* dialog = TheDialog();
    if (!dialog || !FilmWithUI())
        return;
    LPane* dust = dialog->FindPaneByID('Mvov');
    LPane* restoration = dialog->FindPaneByID('Mgcv');
    LPane* grain = dialog->FindPaneByID('Mggv');
    LPane* backLight = dialog->FindPaneByID('Mliv');
    SInt32 removed = 0;
    // The row hidden, the rows below it moved up into its room.
    auto remove = [&removed](LPane* inRow, std::initializer_list<LPane*> inBelow) {
        if (!inRow || inRow->GetVisibleState() == triState_Off)
            return;
        const SInt32 room = Height(inRow) + kRowGap;
        inRow->Hide();
        for (LPane* below : inBelow)
            if (below)
                below->MoveBy(0, -room, true);
        removed += room;
    };
    const UInt32 filmType = caps::U32(kCapFilmType);
    if (filmType == 2 || filmType == 3)
        remove(dust, {restoration, grain, backLight});
    const EColorMode mode = EColorMode(caps::U32(kCapColorMode));
    const bool grey = mode == kColorModeGray8 || mode == kColorModeGray16 || mode == kColorModeBlackWhite;
    if (caps::U32(kCapColorSetting) != 0) {
        remove(restoration, {grain});
        remove(backLight, {});
    } else if (grey) {
        remove(restoration, {grain, backLight});
    }
    if (removed > 0)
        dialog->ResizeWindowBy(0, SInt16(-removed));
    mFullSize = SDimension16{WindowWidth(dialog), WindowHeight(dialog)};
}

void CScanDialog::ApplyFold(bool inUnfolded)
{
    CScanDialog* dialog = TheDialog();
    if (!dialog)
        return;
    auto* control = dynamic_cast<LControl*>(dialog->FindPaneByID(kFoldControl));
    LPane* separator = dialog->FindPaneByID(kSeparator);
    if (!control)
        return;
    {
        StopListening();
        control->SetValue(inUnfolded ? 1 : 0);
        StartListening();
    }
    UIcons::SetIcon(dialog, kFoldControl, inUnfolded ? kUnfoldedIcon : kFoldedIcon);
    SInt16 height = inUnfolded ? mFullSize.height : SInt16(separator ? Top(separator) - 1 : WindowHeight(dialog));
    if (height <= 0)
        height = WindowHeight(dialog);
    dialog->ResizeWindowTo(WindowWidth(dialog), height);
    dialog->UpdatePort();
}

void CScanDialog::InitialProgressForm()
{
    CScanDialog* dialog = TheDialog();
    if (!FilmWithUI() || !dialog || !dialog->FindPaneByID(kFoldControl))
        return;
    AddListener(this);
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    ApplyFold(GetProgressState() == 1);
}

void CScanDialog::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage) {
    case kCancelMessage:
        if (CIop* iop = CIop::GetIop())
            if (CScanner* scanner = iop->GetScanner())
                scanner->SetScanError(kUserCancelled);
        // The controller's own cancel command too, which the film run's wait watches.
        LDialogBox::ListenToMessage(inMessage, ioParam);
        break;
    case kFoldMessage:
        OnTransformProgDialog();
        break;
    default:
        break;
    }
}

void CScanDialog::OnTransformProgDialog()
{
    if (!FilmWithUI())
        return;
    StCurResAndSetLVResFile driverResources;
    CScanDialog* dialog = TheDialog();
    auto* control = dialog ? dynamic_cast<LControl*>(dialog->FindPaneByID(kFoldControl)) : nullptr;
    if (!control)
        return;
    // The table lies unfolded while the dialog has its full height.
    const bool unfolded = mFullSize.height > 0 && WindowHeight(dialog) >= mFullSize.height;
    ApplyFold(!unfolded);
    SetProgressState(unfolded ? 0 : 1);
}

long CScanDialog::GetProgressState()
{
    long state = -1;
    {
        StSettingsFork fork(false);
        if (fork.IsOpen()) {
            if (Handle stored = Get1Resource(kFoldStateType, kFoldStateID)) {
                if (GetHandleSize(stored) == 4) {
                    const auto* b = reinterpret_cast<const UInt8*>(*stored);
                    const UInt32 value = (UInt32(b[0]) << 24) | (UInt32(b[1]) << 16) | (UInt32(b[2]) << 8) | b[3];
                    if (value <= 1)
                        state = long(value);
                }
                ReleaseResource(stored);
            }
        }
    }
    if (state < 0) {
        SetProgressState(0);
        return 0;
    }
    return state;
}

void CScanDialog::SetProgressState(long inState)
{
    StSettingsFork fork(true);
    if (!fork.IsOpen())
        return;
    const UInt32 value = UInt32(inState);
    const UInt8 bytes[4] = {UInt8(value >> 24), UInt8(value >> 16), UInt8(value >> 8), UInt8(value)};
    if (Handle stored = Get1Resource(kFoldStateType, kFoldStateID)) {
        SetHandleSize(stored, 4);
        if (MemError() == noErr && GetHandleSize(stored) == 4) {
            std::memcpy(*stored, bytes, 4);
            ChangedResource(stored);
            WriteResource(stored);
        }
        ReleaseResource(stored);
        return;
    }
    Handle fresh = NewHandle(4);
    if (!fresh)
        return;
    std::memcpy(*fresh, bytes, 4);
    AddResource(fresh, kFoldStateType, kFoldStateID, kNoResourceName);
    if (ResError() != noErr) {
        DisposeHandle(fresh);
        return;
    }
    WriteResource(fresh);
    ReleaseResource(fresh);
}

long CScanDialog::GetSeparatlocation()
{
    CScanDialog* dialog = TheDialog();
    if (!dialog)
        return IsJapaneseInterface() ? 193 : 241;
    LPane* separator = dialog->FindPaneByID(kSeparator);
    const SInt32 top = separator ? Top(separator) : 0;
    return WindowHeight(dialog) - top + 2;
}

void ResetFilmScanDialog(LWindow* inDialog, bool inAdvanced, bool inLayOut)
{
    auto* dialog = dynamic_cast<CScanDialog*>(inDialog);
    if (!dialog)
        return;
    if (!inLayOut) {
        dialog->InitialProgressText();
        return;
    }
    dialog->SetAdvancedMode(inAdvanced);
    dialog->InitialProgressText();
    dialog->InitialProgBestControl();
    dialog->InitialProgBestControlForm();
    dialog->InitialProgressForm();
}
