/*
 * Keeps the listener's end of a two-way link: links are made and cut through the broadcaster, and
 * the list here is what the destructor walks to cut them.
 */
#include "platform/powerplant/LListener.h"

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/TArrayIterator.h"

LListener::LListener() = default;

LListener::LListener(const LListener& inOriginal) : m_isListening(inOriginal.m_isListening)
{
    // The copy's own list is not copied; it starts empty and each broadcaster is asked to add the
    // new listener.
    TArrayIterator<LBroadcaster*> iterator(inOriginal.m_broadcasters);
    LBroadcaster* broadcaster = nullptr;
    while (iterator.Next(broadcaster))
        broadcaster->AddListener(this);
}

LListener::~LListener()
{
    // m_broadcasters still exists here, as members are destroyed after this body.
    TArrayIterator<LBroadcaster*> iterator(m_broadcasters);
    LBroadcaster* broadcaster = nullptr;
    while (iterator.Next(broadcaster))
        broadcaster->RemoveListener(this);
}

Boolean LListener::HasBroadcaster(LBroadcaster* inBroadcaster) const
{
    return m_broadcasters.ContainsItem(inBroadcaster);
}

void LListener::AddBroadcaster(LBroadcaster* inBroadcaster)
{
    // Without duplicates one removal is enough to forget a broadcaster.
    if (!m_broadcasters.ContainsItem(inBroadcaster))
        m_broadcasters.AddItem(inBroadcaster);
}

void LListener::RemoveBroadcaster(LBroadcaster* inBroadcaster)
{
    m_broadcasters.Remove(inBroadcaster);
}
