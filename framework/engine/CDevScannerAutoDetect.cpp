// The automatic area detection: the flatbed check on a strip of the glass taken by a basic scan,
// while an abort dialog lets the user stop it.
#include "framework/engine/CDevScanner.h"

#include "framework/engine/FlatbedCheck.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ShowMessage.h"
#include "framework/ui/toolkit/ShowDlog.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LWindow.h"
#include "platform/resources/MacResources.h"

#include <memory>
#include <new>

namespace {

// The abort dialog, its Cancel button and the pane of its text; the text is item 1 of its list.
constexpr SInt16 kAbortDialog = 208;
constexpr SInt32 kAbortCancel = 'lpCl';
constexpr SInt32 kAbortText = 'auTo';
constexpr SInt16 kAutoDetectStrings = 17062;
constexpr SInt16 kAutoDetectTextItem = 1;

struct FreeStripPixels {
    void operator()(unsigned char* p) const { kDisposePtr(reinterpret_cast<char*>(p)); }
};

// The dialog's check stays the scan callback only while the dialog lives.
class StDetectCallback {
public:
    StDetectCallback(CScanner& scanner, CAbortDialog& dialog) : m_scanner(scanner)
    {
        m_scanner.SetScanCallbackProc(&CDevScanner::AutoDetectAbortCheck, &dialog);
    }
    ~StDetectCallback() { m_scanner.SetScanCallbackProc(nullptr, nullptr); }
    StDetectCallback(const StDetectCallback&) = delete;
    StDetectCallback& operator=(const StDetectCallback&) = delete;

private:
    CScanner& m_scanner;
};

} // namespace

void CDevScanner::AutoDetectAbortCheck(short step, void* dialog, unsigned char* abort)
{
    if (dialog && abort && step != -1)
        *abort = static_cast<CAbortDialog*>(dialog)->IsAbort() ? 1 : 0;
}

SInt16 CDevScanner::AutoDetectImage()
{
    try {
        UInt32 resolution = UInt32(CScanner::GetDPI(0, 0));
        // The check always looks at the glass.
        m_scanInfo.filmUnit = 0;
        GetPreScanDPI(resolution, -1, 0);
        char name[sizeof m_deviceName] = {};
        GetDeviceName(reinterpret_cast<unsigned char*>(name));

        SFBcheckArea strip{};
        FBCheckCalcScanArea(name, {resolution, m_basicXRes, m_maxWidth, m_maxLength}, &strip);
        const TRect<UInt32> area(strip.left, strip.top, strip.left + strip.width, strip.top + strip.height);
        const UInt32 bytesPerPixel = strip.colorMode == kCheckRGB ? 3 : 1;
        const UInt64 bytes = UInt64(strip.width) * strip.height * bytesPerPixel;
        std::unique_ptr<unsigned char, FreeStripPixels> pixels(
            bytes <= 0x7FFFFFFF ? reinterpret_cast<unsigned char*>(kNewPtr(SInt32(bytes))) : nullptr);
        if (!pixels) {
            const OSErr why = MemError();
            throw LException(why != noErr ? why : OSErr(memFullErr));
        }

        SInt16 err = noErr;
        CAbortDialog dialog(kAbortDialog, &err, false, kAbortCancel, false);
        if (err != noErr)
            throw LException(err);
        StDetectCallback callback(*this, dialog);
        if (LWindow* window = dialog.GetWindow()) {
            Str255 text;
            GetIndString(text, kAutoDetectStrings, kAutoDetectTextItem);
            UUI::SetDescriptor(window, kAbortText, text, false);
            window->Show();
            window->Activate();
            UUI::UpdatePort(window);
        }

        const EColorMode mode = strip.colorMode == kCheckRGB ? kColorModeColor24 : kColorModeGray8;
        if ((err = GetBasicImage(pixels.get(), area, SInt32(resolution), 0, mode)) != noErr)
            throw LException(err);
        const SFBcheckImage image{strip.width, strip.width * bytesPerPixel, strip.height, resolution, strip.colorMode,
                                  pixels.get()};
        unsigned short result = 2;
        FBCheckExecute(name, &image, &result);
        return result == 1 ? 2 : result == 0 ? 1 : 0;
    } catch (const LException& e) {
        // Kept as the scan's error, so that the caller can tell its client why.
        SetScanError(SInt16(e.GetErrorCode()));
        ShowMessage(SInt16(e.GetErrorCode()));
    } catch (const std::bad_alloc&) {
        SetScanError(memFullErr);
        ShowMessage(memFullErr);
    }
    return 0;
}
