// The multi-scan mode over the virtual scanner, in process: the film source controller made as
// the protocol manager makes it, its notifications going to the protocol manager as they do
// in the driver, and a client that calls the protocol manager's handlers in the order a TWAIN
// client sends its operations. The run's object is reachable for the tests (its protected
// state made public), and the client's cancel check can be scripted.
#pragma once

#include "ControllerFixture.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "framework/film/CFMultiMode.h"
#include "framework/film/CMultiMode.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/TPM.h"
#include "framework/twain/UTwHelper.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LWindow.h"
#include "platform/ui/UITestDriver.h"

#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace multitest {

using namespace controllertest;

// The framework's resources, once for the program.
inline const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

class ProbeMode : public CFMultiMode {
public:
    using CMultiMode::mAreas;
    using CMultiMode::mBaseResolution;
    using CMultiMode::mCurrentNum;
    using CMultiMode::mMultiCrop;
    using CMultiMode::mXResolution;
    using CMultiMode::mYResolution;
    using CMultiMode::mResolution;
    using CMultiMode::mScanner;
    using CMultiMode::mSpoolWidth;
    using CMultiMode::mSpoolHeight;
    using CMultiMode::mCapData;
    using CMultiMode::DoCheckNecessaryFile;
    using CMultiMode::GetFileImage;
    using CMultiMode::MultiGetPendingGet;
    using CMultiMode::MultiCreateProgress;
    using CMultiMode::MultiSetProgress;
    using CMultiMode::OnCorrectSlant;

    // What each area's scan was set up with: a sample of its tone tables (every 1024th entry of
    // each, empty when it had none) and the document type its filters work to.
    struct AreaTone {
        std::vector<UInt16> tables;
        UInt16 documentType = 0;
    };
    std::vector<AreaTone> areaTones;
    SInt16 SetImageCaps(TRect<UInt32>* area, unsigned char* setGamma) override
    {
        const SInt16 e = CFMultiMode::SetImageCaps(area, setGamma);
        if (e == noErr && !IsScanning()) {
            AreaTone tone;
            if (caps::U32(0x801A) != 0 && mStadGamma) {
                const UInt32 channels = IsColorMode(GetScanColorMode()) ? 3 : 1;
                for (UInt32 i = 0; i < channels * 65536; i += 1024)
                    tone.tables.push_back(mStadGamma[i]);
            }
            if (CScanThread* thread = mScanner ? mScanner->GetScanThread() : nullptr)
                tone.documentType = thread->GetDocumentType();
            areaTones.push_back(tone);
        }
        return e;
    }
};

class MultiController : public CFIop {
public:
    using CFIop::CFIop;
    CMultiMode* CreateMultiObject() override { return new (std::nothrow) ProbeMode; }
    Boolean ObeyCommand(CommandT command, void* ioParam) override
    {
        if (command == kCmdCancelCheck && onCancelCheck && onCancelCheck(++cancelChecks))
            *static_cast<UInt8*>(ioParam) = 1;
        return CFIop::ObeyCommand(command, ioParam);
    }
    TW_UINT16 ImageMemXfer(TW_IMAGEMEMXFER* xfer) override
    {
        if (onMemXfer)
            return onMemXfer(xfer, [&] { return CFIop::ImageMemXfer(xfer); });
        return CFIop::ImageMemXfer(xfer);
    }
    // true cancels at that check (counted from 1 over the whole test).
    std::function<bool(int check)> onCancelCheck;
    int cancelChecks = 0;
    // Stands in for each memory transfer call; real makes the controller's.
    std::function<TW_UINT16(TW_IMAGEMEMXFER*, const std::function<TW_UINT16()>& real)> onMemXfer;
};

// One transfer as a client takes it: the image information, the strips, the end of the
// transfer and the count it answers.
struct Transfer {
    TW_UINT16 infoRc = TWRC_FAILURE;
    TW_UINT16 rc = TWRC_FAILURE;  // of the last memory transfer call, or of the information
    TW_UINT16 condition = TWCC_SUCCESS;
    TW_IMAGEINFO info{};
    UInt32 rowBytes = 0;
    std::vector<UInt8> pixels;
    TW_INT16 pending = -2;  // what MSG_ENDXFER answered
    TW_UINT16 endRc = TWRC_FAILURE;

    // The mean of a channel over the image's middle half (8 bits per sample).
    double Mean(int channel) const
    {
        const int samples = info.SamplesPerPixel;
        const UInt32 w = UInt32(info.ImageWidth), h = UInt32(info.ImageLength);
        double sum = 0;
        size_t n = 0;
        for (UInt32 y = h / 4; y < h - h / 4; ++y)
            for (UInt32 x = w / 4; x < w - w / 4; ++x, ++n)
                sum += pixels[size_t(y) * rowBytes + size_t(x) * samples + channel];
        return n ? sum / double(n) : -1;
    }
};

class MultiScanTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        delete m_iop;
        m_iop = m_controller = new MultiController(&MultiScanTest::Forward);
        tpm::sTwMessages.Clear();
        tpm::sTwStatus = TWCC_SUCCESS;
        tpm::SetState(kTwainStateSourceOpen);
        ASSERT_EQ(m_iop->Initialize(), noErr);
        ASSERT_EQ(m_iop->SetupCapabilities(), noErr);
    }
    void TearDown() override
    {
        if (m_iop) {
            TW_PENDINGXFERS pending{};
            tpm::PendingReset(nullptr, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, reinterpret_cast<char*>(&pending));
            TW_USERINTERFACE ui{};
            tpm::DisableSource(nullptr, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, reinterpret_cast<char*>(&ui));
        }
        tpm::SetState(kTwainStateSourceOpen);
        ControllerTest::TearDown();
    }

    // The controller's notifications, as the protocol manager takes them in the driver.
    static void Forward(uint32_t code, void* data)
    {
        sNotes.push_back(code);
        tpm::NotifyHandler(code, data);
    }

    static TW_UINT16 SetOne(TW_UINT16 id, TW_UINT16 type, TW_UINT32 value)
    {
        TW_CAPABILITY cap{id, TWON_ONEVALUE, NewHandleClear(sizeof(TW_ONEVALUE) + 4)};
        auto* one = reinterpret_cast<TW_ONEVALUE*>(*cap.hContainer);
        one->ItemType = type;
        std::memcpy(&one->Item, &value, sizeof value);
        const TW_UINT16 rc = tpm::CapabilitySet(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_SET, reinterpret_cast<char*>(&cap));
        DisposeHandle(cap.hContainer);
        return rc;
    }
    static TW_UINT16 SetFix32(TW_UINT16 id, double value)
    {
        const TW_FIX32 fix = UTwHelper::FloatToFix32(float(value));
        TW_UINT32 word = 0;
        std::memcpy(&word, &fix, sizeof word);
        return SetOne(id, TWTY_FIX32, word);
    }

    // A colour scan at 50 dpi with the mode on: what the client negotiates before it enables.
    void Negotiate(TW_UINT16 pixelType = TWPT_RGB, TW_UINT16 bitDepth = 0, double dpi = 50)
    {
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType), TWRC_SUCCESS);
        if (bitDepth == 0)
            bitDepth = pixelType == TWPT_BW ? 1 : 8;
        ASSERT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, bitDepth), TWRC_SUCCESS);
        ASSERT_EQ(SetFix32(ICAP_XRESOLUTION, dpi), TWRC_SUCCESS);
        ASSERT_EQ(SetFix32(ICAP_YRESOLUTION, dpi), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(0x8414, TWTY_BOOL, 1), TWRC_SUCCESS);
    }

    // A fresh source for the next case of a test: closed, opened again, negotiated, enabled
    // without the interface, no message waiting.
    void Fresh()
    {
        TearDown();
        SetUp();
        Negotiate();
        ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
        tpm::sTwMessages.Clear();
    }
    // After a run that ended early: no spool file left, the client's resolution back.
    void ExpectNothingLeft()
    {
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
        EXPECT_EQ(caps::Float(ICAP_XRESOLUTION), 50.0f);
    }

    TW_UINT16 EnableWithoutUI()
    {
        TW_USERINTERFACE ui{0, 0, nullptr};
        return tpm::EnableSource(nullptr, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, reinterpret_cast<char*>(&ui));
    }

    // The main window's multi-crop: areas in inches (left, top, right, bottom) at 75 dpi.
    void MultiCrop(const std::vector<std::array<double, 4>>& inches, UInt8 plain = 1)
    {
        TArray<SPoly> areas;
        for (const auto& a : inches) {
            TRect<double> r;
            r.SetRect(a[0] * 75, a[1] * 75, a[2] * 75, a[3] * 75);
            areas.AddItem(SPoly(r));
        }
        SMultiCropParam param{75, &areas, plain};
        m_iop->ObeyCommand('MlCp', &param);
    }

    // between runs after each strip with the call's number (its true stops taking strips),
    // afterInfo after the image information.
    Transfer Take(const std::function<bool(int call)>& between = {}, const std::function<void()>& afterInfo = {})
    {
        Transfer t;
        t.infoRc = t.rc = tpm::ImageInfoGet(nullptr, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, reinterpret_cast<char*>(&t.info));
        if (afterInfo)
            afterInfo();
        if (t.infoRc == TWRC_SUCCESS) {
            t.rowBytes = (UInt32(t.info.BitsPerPixel) * UInt32(t.info.ImageWidth) + 7) / 8;
            t.pixels.assign(size_t(t.rowBytes) * UInt32(t.info.ImageLength), 0);
            TW_SETUPMEMXFER setup{};
            tpm::SetupMemGet(nullptr, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, reinterpret_cast<char*>(&setup));
            std::vector<UInt8> buffer(std::max<UInt32>(setup.Preferred, t.rowBytes));
            UInt32 row = 0;
            for (int call = 0; call < 1000000; ++call) {
                TW_IMAGEMEMXFER strip{};
                strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, UInt32(buffer.size()), buffer.data()};
                t.rc = tpm::ImageMemXferGet(nullptr, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, reinterpret_cast<char*>(&strip));
                if (t.rc != TWRC_SUCCESS && t.rc != TWRC_XFERDONE)
                    break;
                for (UInt32 r = 0; r < strip.Rows && row < UInt32(t.info.ImageLength); ++r, ++row)
                    std::memcpy(t.pixels.data() + size_t(row) * t.rowBytes, buffer.data() + size_t(r) * strip.BytesPerRow,
                                std::min(t.rowBytes, strip.BytesPerRow));
                if (t.rc == TWRC_XFERDONE || (between && between(call)))
                    break;
            }
        }
        if (t.rc != TWRC_SUCCESS && t.rc != TWRC_XFERDONE)
            t.condition = tpm::sTwStatus;
        TW_PENDINGXFERS pending{};
        t.endRc = tpm::PendingEndXfer(nullptr, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, reinterpret_cast<char*>(&pending));
        t.pending = pending.Count;
        return t;
    }

    // The driver's files in the private temporary folder.
    static std::vector<std::string> TemporaryFiles()
    {
        std::vector<std::string> found;
        const fs::path folder = Root().home() / "Library/Preferences/Velmora 5710K/Temporary Items (private)";
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                found.push_back(entry.path().filename().string());
        return found;
    }

    // A pane's text, and a click in its middle as the user makes it (false when the pane is not
    // there).
    static std::string PaneText(LWindow* window, PaneIDT id)
    {
        Str255 shown = {0};
        if (LPane* pane = window->FindPaneByID(id))
            pane->GetDescriptor(shown);
        return std::string(reinterpret_cast<const char*>(shown + 1), shown[0]);
    }
    static bool ClickPane(LWindow* window, PaneIDT id)
    {
        LPane* pane = window->FindPaneByID(id);
        Rect frame{};
        if (!pane || !pane->CalcPortFrameRect(frame))
            return false;
        const Point centre{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
        uitest::Click(uitest::GlobalPoint(window->GetMacWindow(), centre));
        return true;
    }

    CScanner* Scanner() const { return m_iop->GetScanner(); }
    // The run's object, made when the source is enabled.
    ProbeMode& Mode() const
    {
        auto* mode = dynamic_cast<ProbeMode*>(m_iop->GetMultiMode());
        if (!mode)
            throw std::logic_error("the source is not enabled: no multi-scan object");
        return *mode;
    }

    MultiController* m_controller = nullptr;
};

} // namespace multitest
