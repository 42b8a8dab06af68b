// Something attached to an LAttachable: it acts on one message number (or on all of them with
// msg_AnyMessage) and tells the host, through its execute-host flag, whether the host is to do
// its own handling. The flag keeps the value it was given or that ExecuteSelf last set.
#pragma once

#include "platform/powerplant/TArray.h"

class LAttachable;
class LStream;

class LAttachment {
public:
    static constexpr ClassIDT class_ID = 'atch';

    explicit LAttachment(MessageT inMessage = msg_AnyMessage, Boolean inExecuteHost = true);
    // Message (32-bit), execute-host flag and host-owns flag (a byte each); attaches itself to
    // the default attachable when there is one.
    explicit LAttachment(LStream* inStream);
    LAttachment(const LAttachment&) = delete;
    LAttachment& operator=(const LAttachment&) = delete;
    // Leaves every host it is attached to.
    virtual ~LAttachment();

    // Runs ExecuteSelf for its message; answers the execute-host flag (true for other messages).
    virtual Boolean Execute(MessageT inMessage, void* ioParam);

    MessageT GetMessage() const { return m_message; }
    void SetMessage(MessageT inMessage) { m_message = inMessage; }
    Boolean GetExecuteHost() const { return m_executeHost; }
    void SetExecuteHost(Boolean inExecuteHost) { m_executeHost = inExecuteHost; }
    LAttachable* GetOwnerHost() const { return m_ownerHost; }
    virtual void SetOwnerHost(LAttachable* inHost) { m_ownerHost = inHost; }

protected:
    virtual void ExecuteSelf(MessageT inMessage, void* ioParam);

    MessageT m_message;
    Boolean m_executeHost;
    LAttachable* m_ownerHost = nullptr;

private:
    friend class LAttachable;
    TArray<LAttachable*> m_hosts;  // every host whose list holds it
};
