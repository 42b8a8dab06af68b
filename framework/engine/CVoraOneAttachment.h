// The infrared dust and scratch removal around a film scan: an attachment on the final-scan
// thread that takes the start of a film scan with dust removal over, runs its visible and
// infrared passes and the removal into files of its own, and feeds the corrected bands back.
// The model scanner adds one, owned, to its scan thread.
//
// Until the removal is built, the attachment lets every scan run as the thread does it, except
// a film scan with dust removal on: it takes that start over with unimpErr, so such a scan fails
// clearly rather than come back uncorrected.
#pragma once

#include "platform/powerplant/LAttachment.h"

class CScanner;

class CVoraOneAttachment : public LAttachment {
public:
    explicit CVoraOneAttachment(CScanner* scanner);
    ~CVoraOneAttachment() override;

    // The dust-removal object of the running scan (its progress callback reaches it so).
    static CVoraOneAttachment* GetCurrent() { return sCurrent; }
    CScanner* GetScanner() const { return m_scanner; }

protected:
    void ExecuteSelf(MessageT message, void* ioParam) override;

private:
    CScanner* m_scanner;
    static CVoraOneAttachment* sCurrent;
};
