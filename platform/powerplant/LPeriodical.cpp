/*
 * Keeps two file-wide queues of object pointers and gives time to the objects in them. The start
 * and stop methods only edit a queue; SpendTime is reached when the client or the idle timer calls
 * a DevoteTimeTo method. Both of those go through RunPass, which for idlers also asks whether
 * their interval has passed. The queues do not own their objects, so the destructor takes an
 * object out of both. A queue is made when the first object joins it and is nil until then.
 */
#include "platform/powerplant/LPeriodical.h"

#include "platform/core/MacTime.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/TArrayIterator.h"

namespace {

using Queue = TArray<LPeriodical*>;

Queue* sIdlerQ = nullptr;
Queue* sRepeaterQ = nullptr;
EventLoopTimerRef sIdleTimer = nullptr;

// Walks a queue up to the objects it held when the pass began: later arrivals are left for
// the next pass, and removals (of anything) move the end with them.
class PassIterator : public TArrayIterator<LPeriodical*> {
public:
    explicit PassIterator(const Queue& queue)
        : TArrayIterator<LPeriodical*>(queue), m_end(ArrayIndexT(queue.GetCount()))
    {
    }
    bool NextInPass(LPeriodical*& outItem)
    {
        if (m_nextIndex > m_end)
            return false;
        return Next(outItem);
    }
    void ItemsInserted(UInt32 inCount, ArrayIndexT inAtIndex) override
    {
        LArrayIterator::ItemsInserted(inCount, inAtIndex);
        // With m_end at 3, an object appended at 4 stays outside the pass; one inserted at 2 moves
        // the end to 4, so the old last item is still reached.
        if (inAtIndex <= m_end)
            m_end += ArrayIndexT(inCount);
    }
    void ItemsRemoved(UInt32 inCount, ArrayIndexT inAtIndex) override
    {
        LArrayIterator::ItemsRemoved(inCount, inAtIndex);
        // With m_end at 5, removing items 2 and 3 leaves 3. Removing items 5 and 6 reaches past
        // the end, so it becomes 4, the item before the gap.
        const ArrayIndexT last = inAtIndex + ArrayIndexT(inCount) - 1;
        if (last <= m_end)
            m_end -= ArrayIndexT(inCount);
        else if (inAtIndex <= m_end)
            m_end = inAtIndex - 1;
    }

private:
    ArrayIndexT m_end;
};

void Join(Queue*& queue, LPeriodical* periodical)
{
    if (!queue)
        queue = new Queue;
    // An object already in the queue keeps its place and is not called twice in one pass.
    if (!queue->ContainsItem(periodical))
        queue->AddItem(periodical);
}

void Leave(Queue* queue, LPeriodical* periodical)
{
    if (queue)
        queue->Remove(periodical);
}

} // namespace

// Whether an idler's interval lets it have this pass.
struct LPeriodicalPass {
    static bool Due(LPeriodical* inPeriodical)
    {
        if (inPeriodical->m_idleInterval <= 0)
            return true;
        const EventTime now = GetCurrentEventTime();
        if (now < inPeriodical->m_nextIdle)
            return false;
        // The next time counts from this pass, not from the missed deadline, so late passes are
        // not made up. With an interval of 0.5, a pass at 10.0 sets 10.5, one at 10.3 is skipped,
        // and one at 10.7 runs and sets 11.2.
        inPeriodical->m_nextIdle = now + inPeriodical->m_idleInterval;
        return true;
    }
    static void SetInterval(LPeriodical* inPeriodical, EventTimerInterval inInterval)
    {
        inPeriodical->m_idleInterval = inInterval;
        // Zero makes the first pass after a start due at once, whatever the interval.
        inPeriodical->m_nextIdle = 0;
    }
};

namespace {

void RunPass(Queue* queue, const EventRecord& event, bool idlers)
{
    if (!queue)
        return;
    PassIterator iterator(*queue);
    LPeriodical* periodical = nullptr;
    // Due sets the next time before SpendTime runs, because the object may delete itself in that
    // call and must not be touched after it.
    while (iterator.NextInPass(periodical))
        if (!idlers || LPeriodicalPass::Due(periodical))
            periodical->SpendTime(event);
}

void IdleTimerFired(EventLoopTimerRef, void*)
{
    EventRecord event;
    LPeriodical::MakeNullEvent(event);
    // Exceptions do not cross into the Event Manager's loop; the next firing goes on.
    try {
        // The event queue is checked once, before the idlers run, so an event arriving during
        // their pass does not cut it short.
        if (GetNumEventsInQueue(GetCurrentEventQueue()) == 0)
            LPeriodical::DevoteTimeToIdlers(event);
        LPeriodical::DevoteTimeToRepeaters(event);
    } catch (...) {
        SignalStringLiteral_("exception in a periodical");
    }
}

} // namespace

LPeriodical::LPeriodical() = default;

LPeriodical::LPeriodical(const LPeriodical&) {}

LPeriodical::~LPeriodical()
{
    Leave(sIdlerQ, this);
    Leave(sRepeaterQ, this);
}

void LPeriodical::StartIdling()
{
    // On an object that is already idling this keeps its place in the queue but drops its
    // interval.
    LPeriodicalPass::SetInterval(this, 0);
    Join(sIdlerQ, this);
}

void LPeriodical::StartIdling(EventTimerInterval inInterval)
{
    LPeriodicalPass::SetInterval(this, inInterval);
    Join(sIdlerQ, this);
}

void LPeriodical::StopIdling()
{
    Leave(sIdlerQ, this);
}

Boolean LPeriodical::IsIdling() const
{
    return sIdlerQ && sIdlerQ->ContainsItem(const_cast<LPeriodical*>(this));
}

void LPeriodical::StartRepeating()
{
    Join(sRepeaterQ, this);
}

void LPeriodical::StopRepeating()
{
    Leave(sRepeaterQ, this);
}

Boolean LPeriodical::IsRepeating() const
{
    return sRepeaterQ && sRepeaterQ->ContainsItem(const_cast<LPeriodical*>(this));
}

void LPeriodical::DevoteTimeToIdlers(const EventRecord& inMacEvent)
{
    RunPass(sIdlerQ, inMacEvent, true);
}

void LPeriodical::DevoteTimeToRepeaters(const EventRecord& inMacEvent)
{
    RunPass(sRepeaterQ, inMacEvent, false);
}

void LPeriodical::DeleteIdlerAndRepeaterQueues()
{
    // A pass that is running keeps its iterator on the queue: empty it first, so the iterator
    // stops, and let the next Start make a new one.
    for (Queue** queue : {&sIdlerQ, &sRepeaterQ}) {
        if (*queue) {
            Queue* doomed = *queue;
            *queue = nullptr;
            delete doomed;  // running iterators are told the array is gone
        }
    }
}

void LPeriodical::MakeNullEvent(EventRecord& outEvent)
{
    outEvent = EventRecord{};
    outEvent.what = nullEvent;
    outEvent.when = TickCount();
    GetGlobalMouse(&outEvent.where);
    outEvent.modifiers = EventModifiers(GetCurrentKeyModifiers());
    // In an event record btnState is set while the button is up, hence the negated test.
    if (!GetCurrentButtonState())
        outEvent.modifiers |= btnState;
}

OSStatus LPeriodical::InstallIdleTimer()
{
    if (sIdleTimer)
        return noErr;
    return InstallEventLoopTimer(GetCurrentEventLoop(), kEventDurationMillisecond,
                                 kEventDurationMillisecond, IdleTimerFired, nullptr, &sIdleTimer);
}

void LPeriodical::RemoveIdleTimer()
{
    if (sIdleTimer) {
        RemoveEventLoopTimer(sIdleTimer);
        // Cleared so that a later InstallIdleTimer makes a new timer instead of returning early.
        sIdleTimer = nullptr;
    }
}

Boolean LPeriodical::IsIdleTimerInstalled()
{
    return sIdleTimer != nullptr;
}
