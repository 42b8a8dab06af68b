/*
 * Keeps listeners and broadcasters linked in both directions and passes messages along the
 * listener list; adding and removing change this side first and then tell the listener.
 */
#include "platform/powerplant/LBroadcaster.h"

#include "platform/powerplant/LListener.h"
#include "platform/powerplant/TArrayIterator.h"

LBroadcaster::LBroadcaster() = default;

LBroadcaster::LBroadcaster(const LBroadcaster& inOriginal)
    : m_isBroadcasting(inOriginal.m_isBroadcasting)
{
    TArrayIterator<LListener*> iterator(inOriginal.m_listeners);
    LListener* listener = nullptr;
    // Goes through AddListener so that the listener is told of the copy as well.
    while (iterator.Next(listener))
        AddListener(listener);
}

LBroadcaster::~LBroadcaster()
{
    // A stopped broadcaster sends nothing here and a listener that is not listening is passed
    // over, but the loop below tells them to drop this broadcaster all the same.
    BroadcastMessage(msg_BroadcasterDied, this);
    TArrayIterator<LListener*> iterator(m_listeners);
    LListener* listener = nullptr;
    while (iterator.Next(listener))
        listener->RemoveBroadcaster(this);
}

void LBroadcaster::AddListener(LListener* inListener)
{
    if (!inListener || m_listeners.ContainsItem(inListener))
        return;
    m_listeners.AddItem(inListener);
    inListener->AddBroadcaster(this);
}

void LBroadcaster::RemoveListener(LListener* inListener)
{
    if (!inListener || !m_listeners.ContainsItem(inListener))
        return;
    // Off the list before the listener is told, so a call back into RemoveListener returns at
    // once.
    m_listeners.Remove(inListener);
    inListener->RemoveBroadcaster(this);
}

Boolean LBroadcaster::HasListener(LListener* inListener) const
{
    return m_listeners.ContainsItem(inListener);
}

void LBroadcaster::BroadcastMessage(MessageT inMessage, void* ioParam)
{
    if (!m_isBroadcasting)
        return;
    TArrayIterator<LListener*> iterator(m_listeners);
    LListener* listener = nullptr;
    while (iterator.Next(listener))
        if (listener->IsListening())
            listener->ListenToMessage(inMessage, ioParam);
}
