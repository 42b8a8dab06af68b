#include "framework/engine/CPreviewThread.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "platform/core/MacErrors.h"

CPreviewThread::CPreviewThread(CScanner* scanner, SInt32 stackSize)
    : CThread(kDriverThreadOptions, UInt32(stackSize)), m_scanner(scanner)
{
}

void* CPreviewThread::Run()
{
    for (;;) {
        m_scanner->SetScanError(unimpErr);
        if (CMessageSender* sender = CMessageSender::GetCurrentSender())
            sender->SendMessage(nullptr, kMessagePreviewBand, 0, 0);
        Suspend();
    }
}
