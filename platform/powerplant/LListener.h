// Receives the messages of the broadcasters it was added to. It leaves them all when it goes.
#pragma once

#include "platform/powerplant/TArray.h"

class LBroadcaster;

class LListener {
public:
    LListener();
    // A copy listens to the same broadcasters.
    LListener(const LListener& inOriginal);
    LListener& operator=(const LListener&) = delete;
    virtual ~LListener();

    Boolean HasBroadcaster(LBroadcaster* inBroadcaster) const;
    void StartListening() { m_isListening = true; }
    void StopListening() { m_isListening = false; }
    Boolean IsListening() const { return m_isListening; }

    virtual void ListenToMessage(MessageT inMessage, void* ioParam) = 0;

private:
    friend class LBroadcaster;
    void AddBroadcaster(LBroadcaster* inBroadcaster);
    void RemoveBroadcaster(LBroadcaster* inBroadcaster);

    TArray<LBroadcaster*> m_broadcasters;
    Boolean m_isListening = true;
};
