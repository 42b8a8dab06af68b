// A receiver of the driver's numbered messages (two pointer-sized parameters). Every live
// handler is listed, in construction order, for messages sent to all handlers.
#pragma once

#include "platform/powerplant/TArray.h"

#include <cstdint>

class CMessageHandler {
public:
    virtual void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) = 0;
    // Unlists the handler and drops the current sender's messages queued for it.
    virtual ~CMessageHandler();

    static const TArray<CMessageHandler*>& GetMessageHandlers() { return sMessageHandlers; }

protected:
    CMessageHandler();
    CMessageHandler(const CMessageHandler&);
    CMessageHandler& operator=(const CMessageHandler&) { return *this; }

private:
    static TArray<CMessageHandler*> sMessageHandlers;
};
