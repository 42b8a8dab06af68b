/*
 * Refuses the start of a film scan with dust removal on by answering unimpErr, and leaves every
 * other message to the host.
 */
#include "framework/engine/CVoraOneAttachment.h"

#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "platform/core/MacErrors.h"

CVoraOneAttachment* CVoraOneAttachment::sCurrent = nullptr;

CVoraOneAttachment::CVoraOneAttachment(CScanner* scanner) : LAttachment(msg_AnyMessage, true), m_scanner(scanner)
{
    sCurrent = this;
}

CVoraOneAttachment::~CVoraOneAttachment()
{
    if (sCurrent == this)
        sCurrent = nullptr;
}

void CVoraOneAttachment::ExecuteSelf(MessageT message, void* ioParam)
{
    // The flag outlasts the call, so a refused start must not leave the host's action off for
    // later messages.
    SetExecuteHost(true);
    if (message != kScanHookStart || !ioParam || !m_scanner)
        return;
    if (!m_scanner->IsFAUMode() || m_scanner->GetVoraSetting() == kVoraOff)
        return;
    static_cast<SScanHookParam*>(ioParam)->error = unimpErr;
    SetExecuteHost(false);
}
