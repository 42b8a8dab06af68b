/*
 * Filters messages for ExecuteSelf and unlinks itself from its hosts on destruction, so deleting
 * an attachment directly leaves no host list pointing at it.
 */
#include "platform/powerplant/LAttachment.h"

#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/LStream.h"

LAttachment::LAttachment(MessageT inMessage, Boolean inExecuteHost)
    : m_message(inMessage), m_executeHost(inExecuteHost)
{
}

LAttachment::LAttachment(LStream* inStream) : m_message(msg_AnyMessage), m_executeHost(true)
{
    Boolean hostOwnsMe = true;
    *inStream >> m_message >> m_executeHost >> hostOwnsMe;
    // The derived part is not built yet, so a SetOwnerHost call made from here runs this class's
    // version.
    if (LAttachable* host = LAttachable::GetDefaultAttachable())
        host->AddAttachment(this, nullptr, hostOwnsMe);
}

LAttachment::~LAttachment()
{
    while (m_hosts.GetCount() > 0) {
        LAttachable* host = m_hosts[1];
        host->DetachFromList(this);
    }
    m_ownerHost = nullptr;
}

Boolean LAttachment::Execute(MessageT inMessage, void* ioParam)
{
    if (inMessage != m_message && m_message != msg_AnyMessage)
        return true;
    // Runs before the flag is read, so a value it sets counts for this same message.
    ExecuteSelf(inMessage, ioParam);
    return m_executeHost;
}

void LAttachment::ExecuteSelf(MessageT, void*) {}
