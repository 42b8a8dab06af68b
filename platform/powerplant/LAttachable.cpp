/*
 * Keeps the link between a host and its attachments on both sides: the host's list and the
 * attachment's list of hosts change together in AddAttachment and DetachFromList. The list is
 * created at the first attachment, so a null list means none. Ownership is kept apart from
 * membership, in the attachment's owner host, and decides what RemoveAllAttachments deletes.
 */
#include "platform/powerplant/LAttachable.h"

#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/TArrayIterator.h"

LAttachable* LAttachable::sDefaultAttachable = nullptr;

LAttachable::LAttachable() = default;

LAttachable::LAttachable(const LAttachable&) {}

LAttachable::~LAttachable()
{
    // Not virtual dispatch any more: the base class's own removal runs.
    LAttachable::RemoveAllAttachments();
    delete m_attachments;
    // Attachments read from a stream later would otherwise join a dead host.
    if (sDefaultAttachable == this)
        sDefaultAttachable = nullptr;
}

Boolean LAttachable::HasAttachment(LAttachment* inAttachment) const
{
    return m_attachments && m_attachments->ContainsItem(inAttachment);
}

void LAttachable::AddAttachment(LAttachment* inAttachment, LAttachment* inBefore,
                                Boolean inOwnsAttachment)
{
    if (!inAttachment)
        return;
    if (!m_attachments)
        m_attachments = new TArray<LAttachment*>;
    if (m_attachments->ContainsItem(inAttachment))
        DetachFromList(inAttachment);  // attached again: it moves
    ArrayIndexT index = LArray::index_Last;
    if (inBefore) {
        // Looked up after the detach, since that shifts indexes: moving A before C in A, B, C
        // leaves B, C, finds 2 and gives B, A, C.
        index = m_attachments->FetchIndexOf(inBefore);
        if (index == LArray::index_Bad)
            index = LArray::index_Last;
    }
    m_attachments->InsertItemsAt(1, index, inAttachment);
    if (!inAttachment->m_hosts.ContainsItem(this))
        inAttachment->m_hosts.AddItem(this);
    // Without inOwnsAttachment an earlier owner stays as it was.
    if (inOwnsAttachment)
        inAttachment->SetOwnerHost(this);
}

void LAttachable::DetachFromList(LAttachment* inAttachment)
{
    if (m_attachments)
        m_attachments->Remove(inAttachment);
    inAttachment->m_hosts.Remove(this);
}

void LAttachable::RemoveAttachment(LAttachment* inAttachment)
{
    if (!inAttachment || !HasAttachment(inAttachment))
        return;
    DetachFromList(inAttachment);
    if (inAttachment->GetOwnerHost() == this)
        inAttachment->SetOwnerHost(nullptr);
}

void LAttachable::RemoveAllAttachments()
{
    if (!m_attachments)
        return;
    // Taking item 1 until none is left copes with an attachment whose deletion takes others off
    // the list.
    while (m_attachments->GetCount() > 0) {
        LAttachment* attachment = (*m_attachments)[1];
        // Off the list first, so the attachment's destructor does not come back to this host.
        DetachFromList(attachment);
        if (attachment->GetOwnerHost() == this) {
            attachment->m_ownerHost = nullptr;
            delete attachment;
        }
    }
}

Boolean LAttachable::ExecuteAttachments(MessageT inMessage, void* ioParam)
{
    if (!m_attachments)
        return true;
    TArrayIterator<LAttachment*> iterator(*m_attachments);
    LAttachment* attachment = nullptr;
    while (iterator.Next(attachment))
        if (!attachment->Execute(inMessage, ioParam))
            return false;
    return true;
}
