// Confirms the dirty number field that is the keyboard target when the user clicks anywhere
// else in an active driver window; a rejected value swallows the click, so the focus stays.
// The source controller attaches one to itself (message 810, every event) with the interface.
#pragma once

#include "platform/powerplant/LAttachment.h"

class CLVEditConfirmAttachment : public LAttachment {
public:
    CLVEditConfirmAttachment(MessageT inMessage = msg_Event, Boolean inExecuteHost = true);
    ~CLVEditConfirmAttachment() override;

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;
};
