// Command-W closes the front driver window: the driver's own windows attach this for the
// key-press message (814) and the key goes no further once it closed one. Every other key, and
// Command-W over a window of another kind or without a close box, is left alone.
#pragma once

#include "platform/powerplant/LAttachment.h"

class CDefaultCommandKeyAttachment : public LAttachment {
public:
    explicit CDefaultCommandKeyAttachment(MessageT inMessage = msg_KeyPress, Boolean inExecuteHost = true)
        : LAttachment(inMessage, inExecuteHost)
    {
    }

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;
};
