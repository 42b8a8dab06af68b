/*
 * Fits the shared device scanner to one model. Initialize hangs the dust removal on the scan
 * thread, and the preview resolution is rounded to fixed steps. ReadScan notes a tick at the first
 * band, and StartScan clears it for the next scan.
 */
#include "framework/engine/CLV102.h"

#include "framework/engine/CScanThread.h"
#include "framework/film/CVoraOneAttachment.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceStatusRule.h"
#include "platform/powerplant/TArrayIterator.h"

namespace {

bool HasDustRemoval(const CScanThread* thread)
{
    const TArray<LAttachment*>* list = thread->GetAttachmentsList();
    if (!list)
        return false;
    TArrayIterator<LAttachment*> walk(*list);
    LAttachment* attachment = nullptr;
    // The cast finds the attachment by its type, so its place in the list does not matter.
    while (walk.Next(attachment))
        if (dynamic_cast<CVoraOneAttachment*>(attachment))
            return true;
    return false;
}

} // namespace

SInt16 CLV102::Initialize()
{
    return ShowingFailure([this]() -> SInt16 {
        const SInt16 err = CDevScanner::Initialize();
        // A source enabled again keeps the attachment its scan thread has.
        if (err == noErr && m_scanThread && !HasDustRemoval(m_scanThread))
            m_scanThread->AddAttachment(new CVoraOneAttachment(this), nullptr, true);
        return err;
    });
}

void CLV102::GetPreScanDPI(UInt32& dpi, signed char kind, unsigned char fast)
{
    if (PreScanKind(kind) != 0) {
        dpi = 200;
        return;
    }
    // Without fast, 50 becomes 67, 150 becomes 200, 300 becomes 400 and 600 becomes 800. With
    // fast, 300 becomes 200 and 150 becomes 0, unless filmUnit is 1, which makes it 200.
    if (m_scanInfo.filmUnit == 1 && dpi < 201)
        dpi = 200;
    else if (!fast)
        dpi = dpi > 400 ? 800 : dpi > 200 ? 400 : dpi >= 68 ? 200 : 67;
    else
        dpi = dpi > 400 ? 400 : dpi > 200 ? 200 : 0;
}

void CLV102::MakeScanParam(SCANPARAMETER& param)
{
    CDevScanner::MakeScanParam(param);
    param.keepCarriage = 0;
}

SInt16 CLV102::StartScan()
{
    const SInt16 err = CScanner::StartScan();
    if (!m_scanInfo.multiFlag)
        ResetStartTrest();
    return err;
}

SInt16 CLV102::ReadScan(SInt32 lines, unsigned char* buffer)
{
    // Later bands find a nonzero tick and leave it alone.
    if (m_startTick == 0)
        m_startTick = DeviceTickCount();
    return CDevScanner::ReadScan(lines, buffer);
}

SInt16 CLV102::ExamineFilmRotate(CImage*) { return 3; }
