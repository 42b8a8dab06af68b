// Holds the user's input back while deferred window work is pending: an attachment on the source
// controller that sees every event first and swallows keys and clicks in the window's content
// while a message is queued or being delivered. When the first of them (the one in delivery,
// else the first queued) is on the ignore list, everything goes through.
#pragma once

#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/TArray.h"

class LWindow;

class CShield : public LAttachment {
public:
    explicit CShield(LWindow* inWindow);

    void SetIgnoreMessage(unsigned long inMessage);

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    LWindow* mWindow;
    TArray<UInt32> mIgnore;
};
