/*
 * Posts numbered tone messages on the current sender's queue, either once or as a replacement;
 * without a current sender both calls do nothing.
 */
#include "framework/ui/windows/ToneMessages.h"

#include "framework/engine/CMessageSender.h"

void PostToneMessageOnce(int32_t message, uint32_t delayTicks)
{
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    if (sender && !sender->ContainsMessage(message, nullptr, nullptr))
        sender->PostMessage(nullptr, message, 0, 0, delayTicks);
}

void RepostToneMessage(int32_t message)
{
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    if (!sender)
        return;
    // Removal comes first, or it would take the new message away too.
    sender->RemoveMessage(message, true);
    sender->PostMessage(nullptr, message, 0, 0, 0);
}
