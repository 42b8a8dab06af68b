// Messages delivered later, at most one per idle call, on the thread that gives the class
// library's idlers time (the client's), or at once. One sender is current: a new one replaces
// (deletes) the old. Messages posted from a worker reach their handlers on the main thread.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/TArray.h"

#include <cstdint>

// One queued message; a null handler means every listed handler. Due in ticks.
struct SMessageParam {
    CMessageHandler* handler;
    int32_t message;
    uintptr_t param1;
    uintptr_t param2;
    uint32_t due;
};

// Messages of the worker threads: a failure to show (error code, mode), and a band of the
// preview image ready (first line, line after the last; 0, 0 at the end).
inline constexpr int32_t kMessageShowError = 1800;
inline constexpr int32_t kMessagePreviewBand = 10000;

class CMessageSender : public LPeriodical {
public:
    CMessageSender();
    // Queued messages are dropped undelivered.
    ~CMessageSender() override;
    CMessageSender(const CMessageSender&) = delete;
    CMessageSender& operator=(const CMessageSender&) = delete;

    static CMessageSender* GetCurrentSender() { return sCurrent; }

    // Queues the message, due delay ticks from now (0: at the next idle call).
    void PostMessage(CMessageHandler* handler, int32_t message, uintptr_t param1, uintptr_t param2,
                     uint32_t delay);
    // Delivers at once on the calling thread.
    void SendMessage(CMessageHandler* handler, int32_t message, uintptr_t param1, uintptr_t param2);

    // Delivers one due message unless a delivery is already running.
    void SpendTime(const EventRecord& inMacEvent) override;
    // The oldest due message, taken off the queue, then delivered.
    void DispatchMessage();

    // Whether a message numbered message is queued; the first one's parameters go through the
    // pointers that are not null.
    bool ContainsMessage(int32_t message, uintptr_t* param1, uintptr_t* param2) const;
    // Removes every queued message numbered message; -1 with all empties the queue.
    void RemoveMessage(int32_t message, uint8_t all);
    // Removes every queued message for handler (not those for all handlers).
    void RemoveMessagesFor(const CMessageHandler* handler);
    uint32_t GetMsgQCount() const { return m_queue.GetCount(); }
    // The first queued message's number, 0 when none.
    int32_t GetNextMessage() const;
    // The queued message being delivered now (it is off the queue by then), 0 when none.
    int32_t GetMessageInDelivery() const { return m_inDelivery; }
    // Window work is pending: a message is queued or one is being delivered (a delivery that
    // processes images pumps events, and the user's input must not start other work then).
    bool IsBusy() const { return GetMsgQCount() != 0 || m_inDelivery != 0; }

private:
    TArray<SMessageParam> m_queue;
    uint8_t m_dispatching = 0;
    int32_t m_inDelivery = 0;

    static CMessageSender* sCurrent;
};
