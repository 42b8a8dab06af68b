/*
 * Holds messages until they are due and hands them to their handlers. PostMessage appends an entry
 * with its due tick; an idle call enters SpendTime, where DispatchMessage takes out the first due
 * entry and passes it to SendMessage, which also serves direct callers. Two members guard this
 * path: m_dispatching stops a nested idle call from delivering, and m_inDelivery keeps the current
 * message's number visible.
 */
#include "framework/engine/CMessageSender.h"

#include "platform/core/MacTime.h"
#include "platform/powerplant/TArrayIterator.h"

CMessageSender* CMessageSender::sCurrent = nullptr;

CMessageSender::CMessageSender()
{
    // The old sender's destructor clears sCurrent, so the new pointer has to be stored after the
    // delete.
    delete sCurrent;
    sCurrent = this;
    StartIdling();
}

CMessageSender::~CMessageSender()
{
    if (sCurrent == this)
        sCurrent = nullptr;
}

void CMessageSender::PostMessage(CMessageHandler* handler, int32_t message, uintptr_t param1,
                                 uintptr_t param2, uint32_t delay)
{
    m_queue.AddItem(SMessageParam{handler, message, param1, param2, TickCount() + delay});
}

void CMessageSender::SendMessage(CMessageHandler* handler, int32_t message, uintptr_t param1,
                                 uintptr_t param2)
{
    if (handler) {
        handler->HandleMessage(message, param1, param2);
        return;
    }
    // Handlers made or deleted by a delivery are followed by the walk.
    TArrayIterator<CMessageHandler*> walk(CMessageHandler::GetMessageHandlers());
    CMessageHandler* each = nullptr;
    while (walk.Next(each))
        each->HandleMessage(message, param1, param2);
}

void CMessageSender::SpendTime(const EventRecord&)
{
    // A handler that pumps events can bring idle time back here; its message must finish before
    // another one starts.
    if (m_dispatching)
        return;
    m_dispatching = 1;
    try {
        DispatchMessage();
    } catch (...) {
        // Without this reset, one throwing handler would stop idle delivery for good.
        m_dispatching = 0;
        throw;
    }
    m_dispatching = 0;
}

void CMessageSender::DispatchMessage()
{
    const uint32_t now = TickCount();
    const UInt32 count = m_queue.GetCount();
    for (ArrayIndexT index = 1; index <= ArrayIndexT(count); ++index) {
        // A copy, since the entry leaves the queue before its fields are used.
        const SMessageParam due = m_queue[index];
        // A message posted at tick 1000 with delay 60 is passed over at 1059 and taken at 1060; a
        // later entry already due overtakes it.
        if (now < due.due)
            continue;
        // Removed before delivery, so the handler may change the queue freely and a throwing one
        // does not get the message again.
        m_queue.RemoveItemsAt(1, index);
        // Counted as pending until its handler returns, however it returns.
        struct StInDelivery {
            int32_t& slot;
            int32_t saved;
            StInDelivery(int32_t& s, int32_t message) : slot(s), saved(s) { slot = message; }
            ~StInDelivery() { slot = saved; }
        } inDelivery(m_inDelivery, due.message);
        SendMessage(due.handler, due.message, due.param1, due.param2);
        return;
    }
}

bool CMessageSender::ContainsMessage(int32_t message, uintptr_t* param1, uintptr_t* param2) const
{
    const UInt32 count = m_queue.GetCount();
    for (ArrayIndexT index = 1; index <= ArrayIndexT(count); ++index) {
        const SMessageParam& queued = m_queue[index];
        if (queued.message != message)
            continue;
        if (param1)
            *param1 = queued.param1;
        if (param2)
            *param2 = queued.param2;
        return true;
    }
    return false;
}

void CMessageSender::RemoveMessage(int32_t message, uint8_t all)
{
    if (m_queue.GetCount() == 0)
        return;
    // Without all, -1 is treated as an ordinary message number.
    if (message == -1 && all) {
        m_queue.RemoveAllItems();
        return;
    }
    // Runs from the back because a removal moves the later entries down; going forward, the second
    // of two neighbouring matches would be skipped.
    for (ArrayIndexT index = ArrayIndexT(m_queue.GetCount()); index >= 1; --index)
        if (m_queue[index].message == message)
            m_queue.RemoveItemsAt(1, index);
}

void CMessageSender::RemoveMessagesFor(const CMessageHandler* handler)
{
    for (ArrayIndexT index = ArrayIndexT(m_queue.GetCount()); index >= 1; --index)
        if (m_queue[index].handler == handler)
            m_queue.RemoveItemsAt(1, index);
}

int32_t CMessageSender::GetNextMessage() const
{
    return m_queue.GetCount() ? m_queue[1].message : 0;
}
