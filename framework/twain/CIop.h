// The source controller as the protocol manager and the framework services reach it: the one
// controller of an open source (GetIop), the events the client passes to the source, and the
// user's folder for temporary files. The controller proper (start-up, user interface, events)
// derives from this and answers the event and folder questions.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/events/MacEvents.h"

#include <cstdint>

// How the controller tells the protocol manager what happens: a four-character code and the
// data that comes with it.
using CIopNotifyProc = void (*)(uint32_t code, void* data);

// Sent with 'CLOS' when the driver ends itself: whether a transfer was running, the scanner's
// last error, and whether the multi-send mode was on.
struct SExitDriverInfo {
    UInt8 isXferRunning;
    SInt16 error;
    UInt8 isMultiSendMode;
};

class CIop {
public:
    // Registers the object as the one source controller.
    explicit CIop(CIopNotifyProc notify);
    virtual ~CIop();
    CIop(const CIop&) = delete;
    CIop& operator=(const CIop&) = delete;

    static CIop* GetIop() { return sIop; }

    // Whether the client's event belongs to the driver's windows.
    virtual bool IsDsEvent(EventRecord* event) = 0;
    virtual void ProcessNextEvent(EventRecord* event) = 0;
    virtual OSErr GetFolderMdata(SInt16* volume, SInt32* directory) = 0;

protected:
    void Notify(uint32_t code, void* data)
    {
        if (m_notify)
            m_notify(code, data);
    }

private:
    static CIop* sIop;
    CIopNotifyProc m_notify;
};
