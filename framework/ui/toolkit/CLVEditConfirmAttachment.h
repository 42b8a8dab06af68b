// Confirms a changed edit field when the user clicks elsewhere.
#pragma once

#include "platform/powerplant/LAttachment.h"

class CLVEditConfirmAttachment : public LAttachment {
public:
    CLVEditConfirmAttachment(MessageT message, unsigned char executeHost);

protected:
    void ExecuteSelf(MessageT message, void* ioParam) override;
};
