#include "framework/engine/CMessageHandler.h"

#include "framework/engine/CMessageSender.h"

TArray<CMessageHandler*> CMessageHandler::sMessageHandlers;

CMessageHandler::CMessageHandler() { sMessageHandlers.AddItem(this); }

CMessageHandler::CMessageHandler(const CMessageHandler&) { sMessageHandlers.AddItem(this); }

CMessageHandler::~CMessageHandler()
{
    sMessageHandlers.Remove(this);
    // The queue keeps plain pointers: messages for this handler must not outlive it.
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->RemoveMessagesFor(this);
}
