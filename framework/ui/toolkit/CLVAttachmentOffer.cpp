/*
 * Walks the host's attachment list to the end and combines the answers, so one refusal decides the
 * result without ending the walk.
 */
#include "framework/ui/toolkit/CLVAttachmentOffer.h"

#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/TArrayIterator.h"

bool OfferToEveryAttachment(LAttachable* inHost, MessageT inMessage, void* ioParam)
{
    // With no host or no list nobody can object, so the event goes on.
    if (!inHost || !inHost->GetAttachmentsList())
        return true;
    bool executeHost = true;
    // The iterator follows attachments that leave or join while they are asked.
    TArrayIterator<LAttachment*> iterator(*inHost->GetAttachmentsList());
    LAttachment* attachment = nullptr;
    while (iterator.Next(attachment))
        if (!attachment->Execute(inMessage, ioParam))
            executeHost = false;
    return executeHost;
}
