// The pending transfers: how many images the client is told are left, with the idle timer
// restarted or stopped around the transfers and the main window brought back after them.
#include "framework/engine/CThread.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/TPM.h"

namespace {

constexpr UInt32 kCapQuitAfterScan = 0x8011;

bool IsFilmPanel()
{
    return caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE && caps::U32(kCapFilmModeId) == 4;
}

// The 16-byte block of the pending-count hook messages; only its first word is defined.
struct SPendingBlock {
    UInt16 count = 0;
    UInt8 rest[14] = {};
};

} // namespace

SInt16 CIop::GetPendingGet(unsigned short* count)
{
    SPendingBlock block;
    const bool own = ExecuteAttachments(kHookPendingGet, &block);
    if (count)
        *count = own ? 1 : block.count;
    return noErr;
}

SInt16 CIop::GetPendingXfer(unsigned short* count)
{
    SPendingBlock block;
    if (ExecuteAttachments(kHookPendingXfer, &block)) {
        CCapMgr::SetCapValue(CAP_XFERCOUNT, 0, TWTY_INT16);
        m_showWindowPending = 1;
        sIsMultiSendMode = 0;
        const bool more = caps::U32(kCapQuitAfterScan) == 0 && caps::U32(kCapUIOff) == 0 &&
                          tpm::IsPermitted(kAskAdobe, nullptr);
        if (count)
            *count = more ? 1 : 0;
    } else if (count) {
        *count = block.count;
    }
    if (!IsFilmPanel())
        CanceledIdleHalt();
    CThread::SetMainThreadID(m_mainThreadID);
    return noErr;
}

SInt16 CIop::GetPendingReset()
{
    AppliedIdleHalt();
    ScanThreadClosed();
    ExecuteAttachments(kHookPendingReset, nullptr);
    m_showWindowPending = 1;
    if (!IsFilmPanel() && !tpm::IsPermitted(kAskAdobeUI, nullptr))
        CanceledIdleHalt();
    CThread::SetMainThreadID(m_mainThreadID);
    return noErr;
}
