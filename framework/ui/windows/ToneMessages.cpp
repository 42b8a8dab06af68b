#include "framework/ui/windows/ToneMessages.h"

#include "framework/engine/CMessageSender.h"

void PostToneMessageOnce(int32_t message)
{
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    if (sender && !sender->ContainsMessage(message, nullptr, nullptr))
        sender->PostMessage(nullptr, message, 0, 0, 0);
}
