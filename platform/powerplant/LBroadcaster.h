// Sends messages to the listeners it has, in the order they were added. Listeners may be added,
// removed or deleted while a message goes round: a removed listener is not called any more, an
// added one is called in the same round. A broadcaster that goes tells its listeners with
// msg_BroadcasterDied.
#pragma once

#include "platform/powerplant/TArray.h"

class LListener;

class LBroadcaster {
public:
    LBroadcaster();
    // A copy has the same listeners.
    LBroadcaster(const LBroadcaster& inOriginal);
    LBroadcaster& operator=(const LBroadcaster&) = delete;
    virtual ~LBroadcaster();

    void AddListener(LListener* inListener);
    void RemoveListener(LListener* inListener);
    Boolean HasListener(LListener* inListener) const;
    const TArray<LListener*>& GetListeners() const { return m_listeners; }

    void StartBroadcasting() { m_isBroadcasting = true; }
    void StopBroadcasting() { m_isBroadcasting = false; }
    Boolean IsBroadcasting() const { return m_isBroadcasting; }

    // To every listener that is listening, while broadcasting is on.
    virtual void BroadcastMessage(MessageT inMessage, void* ioParam = nullptr);

private:
    friend class LListener;
    TArray<LListener*> m_listeners;
    Boolean m_isBroadcasting = true;
};
