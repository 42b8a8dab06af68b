#include "framework/engine/CScanThread.h"

#include "framework/engine/CScanner.h"
#include "platform/core/MacErrors.h"

CScanThread::CScanThread(CScanner* scanner, SInt32 stackSize)
    : CThread(kDriverThreadOptions, UInt32(stackSize)), m_scanner(scanner)
{
}

void* CScanThread::Run()
{
    for (;;) {
        SScanHookParam hook{};
        ExecuteAttachments(kScanHookEnd, &hook);
        m_scanner->SetScanError(unimpErr);
        Suspend();
    }
}
