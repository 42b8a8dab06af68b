// An object that carries attachments: each message it offers goes to its attachments in list
// order, and any of them may say that the host is not to do its own handling. Owned attachments
// are deleted with the host.
#pragma once

#include "platform/powerplant/TArray.h"

class LAttachment;

class LAttachable {
public:
    LAttachable();
    // A copy starts without attachments.
    LAttachable(const LAttachable& inOriginal);
    LAttachable& operator=(const LAttachable&) { return *this; }
    virtual ~LAttachable();

    // Before inBefore, or at the end when it is nil or not attached. The host owns it with
    // inOwnsAttachment (one host owns an attachment at most; the last owner named wins).
    virtual void AddAttachment(LAttachment* inAttachment, LAttachment* inBefore = nullptr,
                               Boolean inOwnsAttachment = true);
    // Takes it off the list; an owned one is no longer owned (the caller deletes it).
    virtual void RemoveAttachment(LAttachment* inAttachment);
    // Deletes the owned attachments and takes all off the list.
    virtual void RemoveAllAttachments();
    // Offers the message to the attachments in order. True (the host is to do its own
    // handling) when every attachment asked said so; the first that says no ends the round.
    virtual Boolean ExecuteAttachments(MessageT inMessage, void* ioParam);

    const TArray<LAttachment*>* GetAttachmentsList() const { return m_attachments; }
    Boolean HasAttachment(LAttachment* inAttachment) const;

    // The host that attachments built from a stream attach themselves to.
    static LAttachable* GetDefaultAttachable() { return sDefaultAttachable; }
    static void SetDefaultAttachable(LAttachable* inAttachable) { sDefaultAttachable = inAttachable; }

private:
    friend class LAttachment;
    void DetachFromList(LAttachment* inAttachment);

    TArray<LAttachment*>* m_attachments = nullptr;
    static LAttachable* sDefaultAttachable;
};
