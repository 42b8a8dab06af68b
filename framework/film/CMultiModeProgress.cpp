// The progress of a run: window 203 (bar 'Prog', text 'MuTx', percentage 'Perc', Cancel 'Halt'),
// which the source controller shows in place of its own window while the mode is on, with the
// client's CAP_INDICATORS forced on for the run and put back after it.
#include "framework/film/CMultiMode.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/MultiModeSupport.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LWindow.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr PaneIDT kProgressBar = 'Prog';
constexpr PaneIDT kProgressText = 'MuTx';
constexpr PaneIDT kPercentText = 'Perc';
constexpr SInt16 kItemPreScan = 1;
constexpr SInt16 kItemFoundAreas = 2;
constexpr SInt16 kItemCropAreas = 3;
// The high word of mIndicators marks that the client's value is saved, and the low word holds that
// value: a client setting of 1 is kept as 0x10001.
constexpr UInt32 kForcedOn = 0x10000;

} // namespace

// A second call before MultiCloseProgress returns early; otherwise it would save the forced 1 over
// the client's own value.
void CMultiMode::MultiCreateProgress()
{
    if ((mIndicators >> 16) != 0)
        return;
    mIndicators = (caps::Raw(CAP_INDICATORS) & 0xFFFF) | kForcedOn;
    CCapMgr::SetCapValue(CAP_INDICATORS, 1, TWTY_BOOL);
    // No real position is negative, so the first MultiSetProgress gets past its unchanged-position
    // test even at 0.
    mProgressPos = -1;
}

// Restores only what MultiCreateProgress saved. Clearing mIndicators makes a repeated call
// harmless and lets the next run save afresh.
void CMultiMode::MultiCloseProgress()
{
    if ((mIndicators >> 16) != 1)
        return;
    CCapMgr::SetCapValue(CAP_INDICATORS, mIndicators & 0xFFFF, TWTY_BOOL);
    mIndicators = 0;
}

SInt16 CMultiMode::GetMultiScanDlog() { return kMultiScanDialog; }

void CMultiMode::InitializeProgressWindow(unsigned char reset)
{
    StCurResAndSetLVResFile driverResources;
    LWindow* window = LWindow::FindWindowByID(GetMultiScanDlog());
    if (!window)
        return;
    if (reset) {
        if (auto* bar = dynamic_cast<LControl*>(window->FindPaneByID(kProgressBar))) {
            bar->SetMaxValue(100);
            bar->SetMinValue(0);
            bar->SetValue(0);
        }
        if (mScanner)
            mScanner->SetStartPercentVal(0);
        // The percentage starts again with the bar.
        if (LPane* percent = window->FindPaneByID(kPercentText))
            percent->SetDescriptor(reinterpret_cast<const unsigned char*>("\x02" "0%"));
    }
    // The text is renewed even without a reset, so the area number can change while the bar stays
    // put. UpdatePort draws at once instead of waiting for the next update event.
    if (LPane* text = window->FindPaneByID(kProgressText)) {
        Str255 shown = {0};
        GetProgressText(shown);
        text->SetDescriptor(shown);
        window->Refresh();
        window->UpdatePort();
    }
}

void CMultiMode::GetProgressText(unsigned char* text)
{
    StCurResAndSetLVResFile driverResources;
    text[0] = 0;
    if (IsMultiPreScanning()) {
        GetIndString(text, kMultiScanTexts, kItemPreScan);
        return;
    }
    Str255 format = {0};
    GetIndString(format, kMultiScanTexts, mMultiCrop ? kItemCropAreas : kItemFoundAreas);
    const UInt32 count = GetMaxBlockNum();
    // The values must follow the order of the placeholders in the chosen string: current and count
    // when cropping, otherwise count, current and count.
    if (mMultiCrop) {
        const UInt32 values[] = {mCurrentNum, count};
        FormatProgressText(format, values, 2, text);
    } else {
        const UInt32 values[] = {count, mCurrentNum, count};
        FormatProgressText(format, values, 3, text);
    }
}

// Expands a Pascal format string into another Pascal string, taking values in order for %u, %d and
// %i, each with an optional l. With values 2 and 5, "%lu of %lu" becomes "2 of 5" with length byte
// 6. A placeholder beyond count prints 0.
void CMultiMode::FormatProgressText(const unsigned char* format, const UInt32* values, int count, Str255 text)
{
    char out[256];
    size_t length = 0;
    int next = 0;
    // Clips each piece to the room left, so the length never exceeds 255 and fits the length byte.
    auto put = [&](const char* piece, size_t n) {
        n = std::min(n, sizeof out - 1 - length);
        std::memcpy(out + length, piece, n);
        length += n;
    };
    const size_t end = format ? format[0] : 0;
    for (size_t i = 1; i <= end && length < sizeof out - 1; ++i) {
        const char c = char(format[i]);
        if (c != '%' || i == end) {
            put(&c, 1);
            continue;
        }
        size_t j = i + 1;
        if (format[j] == '%') {
            put("%", 1);
            i = j;
            continue;
        }
        // The l is skipped only if another character follows, which keeps the read of the
        // conversion inside the string.
        if (format[j] == 'l' && j < end)
            ++j;
        const char conversion = char(format[j]);
        if (conversion == 'u' || conversion == 'd' || conversion == 'i') {
            char digits[16];
            const int n = std::snprintf(digits, sizeof digits, "%u", next < count ? unsigned(values[next]) : 0u);
            ++next;
            put(digits, size_t(std::max(n, 0)));
            i = j;
        } else {
            // An unknown conversion yields just its percent sign; i stays put, so the characters
            // after it are copied as ordinary text.
            put(&c, 1);
        }
    }
    text[0] = UInt8(length);
    std::memcpy(text + 1, out, length);
}

// Maps done out of total onto the stretch from base to end. An end of 0xFFFFFFFF gives a span of
// 50, and a base of 0xFFFFFFFF adds no offset. For 3 of 4 between 50 and 100, 3 * 50 / 4 is 37,
// giving position 87.
void CMultiMode::MultiSetProgress(UInt32 done, UInt32 total, UInt32 base, UInt32 end)
{
    if (total == 0)
        return;
    const UInt64 span = end == 0xFFFFFFFF ? 50 : end >= base ? UInt64(end - base) : 0;
    // The product is taken in 64 bits because done * span can overflow 32 bits on large counts.
    UInt64 position = UInt64(done) * span / total;
    if (base != 0xFFFFFFFF)
        position += base;
    const auto at = SInt32(std::min<UInt64>(position, 0x7FFFFFFF));
    // Rounding down makes many calls land on the same position; these stop here without troubling
    // the scanner or the controller.
    if (at == mProgressPos)
        return;
    if (mScanner)
        mScanner->SetStartPercentVal(UInt32(at));
    if (CIop* iop = CIop::GetIop())
        iop->SetProgress(0);
    mProgressPos = at;
}
