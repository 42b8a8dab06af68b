// The film scan dialog (window 210) as the source controller makes it for a film scan: its
// settings table (rows the scan does not use taken out, the dialog shorter by their room), the
// fold state in the settings file, the progress part alone without the user interface, and
// Cancel setting the scanner's error.
#include "ControllerFixture.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/CapReading.h"
#include "framework/ui/windows/CScanDialog.h"
#include "platform/core/MacMemory.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LWindow.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Windows.h"

#include <string>
#include <vector>

namespace {

using namespace controllertest;

constexpr UInt32 kCapUIOff = 0x800A;
constexpr UInt32 kCapColorMode = 0x8001;
constexpr UInt32 kCapColorSetting = 0x8013;
constexpr UInt32 kCapFilmType = 0x8067;

class FilmScanDialogTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ASSERT_EQ(m_iop->Initialize(), noErr);
        ASSERT_EQ(m_iop->SetupCapabilities(), noErr);
        ASSERT_EQ(m_iop->Enable(), noErr);
        Set(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE);
        Set(CAP_INDICATORS, 1);
        Set(kCapUIOff, 0);
    }
    void TearDown() override
    {
        m_iop->CloseProgressWindow();
        ControllerTest::TearDown();
    }
    static void Set(UInt32 inCap, UInt32 inValue) { CCapMgr::SetCapValue(inCap, inValue, kCapNoType); }

    // The dialog as a scan opens it.
    CScanDialog* Open()
    {
        m_iop->CloseProgressWindow();
        EXPECT_EQ(m_iop->CreateProgressWindow(1), noErr);
        return dynamic_cast<CScanDialog*>(LWindow::FindWindowByID(210));
    }
    static SInt16 Height(LWindow* inWindow)
    {
        Rect port{};
        GetWindowPortBounds(inWindow->GetMacWindow(), &port);
        return SInt16(port.bottom - port.top);
    }
    static SInt32 Top(LPane* inPane)
    {
        SPoint32 at{};
        inPane->GetFrameLocation(at);
        return at.v;
    }
    static std::string Text(LWindow* inWindow, PaneIDT inID)
    {
        Str255 shown{};
        if (LPane* pane = inWindow->FindPaneByID(inID))
            pane->GetDescriptor(shown);
        return std::string(reinterpret_cast<const char*>(shown + 1), shown[0]);
    }
    static std::vector<std::string> ShownRows(LWindow* inWindow)
    {
        std::vector<std::string> rows;
        for (PaneIDT id : {'Mimv', 'Mclv', 'Mrev', 'Musv', 'Mvov', 'Mgcv', 'Mggv', 'Mliv'})
            if (LPane* row = inWindow->FindPaneByID(id); row && row->GetVisibleState() != triState_Off)
                rows.push_back(std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
        return rows;
    }
    // The fold state as stored: its bytes, or none.
    static std::vector<UInt8> StoredState(bool* outFound)
    {
        *outFound = false;
        FSSpec spec{};
        if (GetPrefFileSpec(spec, false) != noErr)
            return {};
        const SInt16 saved = CurResFile();
        const SInt16 file = FSpOpenResFile(&spec, fsRdPerm);
        std::vector<UInt8> bytes;
        if (file != -1) {
            UseResFile(file);
            if (Handle h = Get1Resource('Info', 210)) {
                *outFound = true;
                bytes.assign(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
                ReleaseResource(h);
            }
            CloseResFile(file);
        }
        UseResFile(saved);
        return bytes;
    }
    static void StoreState(const std::vector<UInt8>& inBytes)
    {
        FSSpec spec{};
        ASSERT_EQ(GetPrefFileSpec(spec, true), noErr);
        const SInt16 saved = CurResFile();
        SInt16 file = FSpOpenResFile(&spec, fsRdWrPerm);
        if (file == -1) {
            FSpCreateResFile(&spec, '????', '????', smRoman);
            file = FSpOpenResFile(&spec, fsRdWrPerm);
        }
        ASSERT_NE(file, -1);
        UseResFile(file);
        if (Handle old = Get1Resource('Info', 210))
            RemoveResource(old);
        Handle h = NewHandle(Size(inBytes.size()));
        if (!inBytes.empty())
            std::memcpy(*h, inBytes.data(), inBytes.size());
        static const unsigned char kNoName[1] = {0};
        AddResource(h, 'Info', 210, kNoName);
        WriteResource(h);
        CloseResFile(file);
        UseResFile(saved);
    }
};

// Film type and colour settings decide which correction rows the scan shows; each row taken
// out shortens the dialog by its height + 3.
TEST_F(FilmScanDialogTest, TheTableShowsOnlyTheRowsTheScanUses)
{
    Set(kCapFilmType, 0);
    Set(kCapColorMode, 3);
    Set(kCapColorSetting, 0);
    CScanDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const SInt16 full = dialog->GetFullSize().height;
    EXPECT_EQ(ShownRows(dialog),
              (std::vector<std::string>{"Mimv", "Mclv", "Mrev", "Musv", "Mvov", "Mgcv", "Mggv", "Mliv"}));

    struct Case {
        const char* what;
        UInt32 filmType, colorMode, colorSetting;
        std::vector<std::string> rows;
        int removed;
    } cases[] = {
        {"grey film of type 1", 1, 1, 0, {"Mimv", "Mclv", "Mrev", "Musv", "Mvov", "Mggv", "Mliv"}, 1},
        {"colour setting on, type 3", 3, 3, 1, {"Mimv", "Mclv", "Mrev", "Musv", "Mggv"}, 3},
        {"colour film of type 2", 2, 3, 0, {"Mimv", "Mclv", "Mrev", "Musv", "Mgcv", "Mggv", "Mliv"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(kCapFilmType, c.filmType);
        Set(kCapColorMode, c.colorMode);
        Set(kCapColorSetting, c.colorSetting);
        dialog = Open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ShownRows(dialog), c.rows);
        EXPECT_EQ(dialog->GetFullSize().height, full - c.removed * (17 + 3));
        // The rows left stand one under the other, 3 pixels apart.
        SInt32 expected = Top(dialog->FindPaneByID('Mimv'));
        for (const std::string& id : c.rows) {
            LPane* row = dialog->FindPaneByID(PaneIDT(id[0]) << 24 | PaneIDT(id[1]) << 16 | PaneIDT(id[2]) << 8 | id[3]);
            EXPECT_EQ(Top(row), expected) << id;
            expected += 20;
        }
    }
    // The values of a grey film scan: film type by the mode's list, colour mode, resolution.
    Set(kCapFilmType, 1);
    Set(kCapColorMode, 1);
    dialog = Open();
    EXPECT_EQ(Text(dialog, 'Mimg'), "Positive Film") << "the simple names: no advanced window";
    EXPECT_EQ(Text(dialog, 'Mclr'), "Grayscale");
    const std::string resolution = Text(dialog, 'Mres');
    EXPECT_EQ(resolution, std::to_string(unsigned(caps::Float(ICAP_XRESOLUTION))) + " dpi");
    EXPECT_TRUE(Text(dialog, 'Musm') == "On" || Text(dialog, 'Musm') == "Off");
    EXPECT_EQ(Text(dialog, 'Mgeg'), "Off") << "no grain correction set on the scanner";
}

// The first film scan without a settings file shows the table folded and writes 0; unfolding
// stores 1 and the next scan opens at the full height; folding again stores 0.
TEST_F(FilmScanDialogTest, TheFoldStateLivesInTheSettingsFile)
{
    FSSpec spec{};
    ASSERT_NE(GetPrefFileSpec(spec, false), noErr) << "a machine without a settings file";
    CScanDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    bool found = false;
    EXPECT_EQ(StoredState(&found), (std::vector<UInt8>{0, 0, 0, 0}));
    EXPECT_TRUE(found);
    EXPECT_EQ(Height(dialog), Top(dialog->FindPaneByID('SepL')) - 1) << "folded at the line";
    auto* control = dynamic_cast<LControl*>(dialog->FindPaneByID('vExp'));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetValue(), 0);
    EXPECT_EQ(uitest::WriteWindowPNG(dialog->GetMacWindow(), std::string(TEST_OUTPUT_DIR) + "/film_scan_dialog_folded.png"),
              noErr);

    dialog->ListenToMessage('mExp', nullptr);
    EXPECT_EQ(Height(dialog), dialog->GetFullSize().height);
    EXPECT_EQ(control->GetValue(), 1);
    EXPECT_EQ(StoredState(&found), (std::vector<UInt8>{0, 0, 0, 1}));

    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Height(dialog), dialog->GetFullSize().height) << "the next scan opens unfolded";
    EXPECT_EQ(uitest::WriteWindowPNG(dialog->GetMacWindow(), std::string(TEST_OUTPUT_DIR) + "/film_scan_dialog_unfolded.png"),
              noErr);
    dialog->ListenToMessage('mExp', nullptr);
    EXPECT_EQ(StoredState(&found), (std::vector<UInt8>{0, 0, 0, 0}));
}

// A stored state of the wrong size or value reads as folded and is written back as 0; the
// other resources of the file stay.
TEST_F(FilmScanDialogTest, AStoredStateThatCannotBeReadFoldsTheTable)
{
    struct Case {
        std::vector<UInt8> stored;
        long read;
        std::vector<UInt8> after;
    } cases[] = {
        {{}, 0, {0, 0, 0, 0}},
        {{0, 0, 1}, 0, {0, 0, 0, 0}},
        {{0, 0, 0, 1}, 1, {0, 0, 0, 1}},
        {{0, 0, 0, 1, 0}, 0, {0, 0, 0, 0}},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.size() << " bytes");
        StoreState(c.stored);
        EXPECT_EQ(CScanDialog::GetProgressState(), c.read);
        bool found = false;
        EXPECT_EQ(StoredState(&found), c.after);
    }
}

// Without the user interface the dialog is its progress part: cut 2 pixels below 'MlnD', with
// Cancel inside it. Cancel sets the scanner's error to "user cancelled".
TEST_F(FilmScanDialogTest, WithoutTheInterfaceOnlyTheProgressPartShowsAndCancelCancels)
{
    Set(kCapUIOff, 1);
    CScanDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    LPane* bottom = dialog->FindPaneByID('MlnD');
    SDimension16 size{};
    bottom->GetFrameSize(size);
    EXPECT_EQ(Height(dialog), Top(bottom) + size.height + 2);
    Rect cancel{};
    ASSERT_TRUE(dialog->FindPaneByID('Halt')->CalcPortFrameRect(cancel));
    EXPECT_LE(cancel.bottom, Height(dialog)) << "Cancel stays in the part shown";
    bool found = false;
    StoredState(&found);
    EXPECT_FALSE(found) << "no fold state without the table";
    EXPECT_EQ(uitest::WriteWindowPNG(dialog->GetMacWindow(), std::string(TEST_OUTPUT_DIR) + "/film_scan_dialog_ui_off.png"),
              noErr);

    m_iop->GetScanner()->ClearScanError();
    dialog->ListenToMessage(MessageT(-1000), nullptr);
    EXPECT_EQ(m_iop->GetScanner()->GetScanError(), -128);
}

}  // namespace
