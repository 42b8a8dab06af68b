// Handlers and sending.

#include "platform/process/AEInternal.h"
#include "platform/process/ProcessTableInternal.h"
#include "platform/process/ProcessTestAPI.h"

#include "platform/events/CarbonEvents.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform::process {

// Runs the best matching handler of the process on the calling thread and returns its result, or
// errAEEventNotHandled when no entry matches. AESend calls it directly for a send to the caller's
// own process; HandleJob calls it for queued events.
OSErr Dispatch(Process& process, const AppleEvent* event, AppleEvent* reply)
{
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &eventClass, 4, nullptr);
    AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &eventID, 4, nullptr);
    HandlerEntry found{};
    {
        std::lock_guard lock(TableLock());
        // Starting at -1 lets an entry that is wild in both class and id, which scores 0, still be
        // chosen.
        int best = -1;
        for (const HandlerEntry& h : process.handlers) {
            const bool classOK = h.eventClass == eventClass || h.eventClass == typeWildCard;
            const bool idOK = h.eventID == eventID || h.eventID == typeWildCard;
            if (!classOK || !idOK)
                continue;
            // An exact class outweighs an exact id. For 'aevt'/'odoc', an entry for 'aevt' with
            // any id scores 2, one for any class with 'odoc' scores 1, and a full match scores 3.
            // On equal scores the earlier entry stays, because the test below is strict.
            const int score = (h.eventClass == eventClass ? 2 : 0) + (h.eventID == eventID ? 1 : 0);
            if (score > best) {
                best = score;
                // The entry is copied because the list may change once the lock is released.
                found = h;
            }
        }
    }
    // Called without the table lock, since a handler may itself add or remove handlers, and
    // removing takes that lock.
    OSErr result = found.proc ? found.proc(event, reply, found.refcon) : OSErr(errAEEventNotHandled);
    // A failure is also recorded in the reply, where a waiting sender can read it. A reply of
    // typeNull means none was asked for and is left alone.
    if (result != noErr && reply && reply->descriptorType == typeAppleEvent) {
        Size size = 0;
        // An error number that the handler put in itself is kept.
        if (AESizeOfParam(reply, keyErrorNumber, nullptr, &size) != noErr) {
            // OSErr is narrower than the typeSInt32 parameter, so the value is widened before its
            // bytes are stored.
            const SInt32 number = result;
            AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &number, sizeof number);
        }
    }
    return result;
}

namespace {

// Turns the address attribute into a process. A missing address or an unknown process gives
// procNotFound; an address of another type, or of the wrong size for its type, gives paramErr. The
// shared pointer keeps the process object alive while the send uses it.
OSErr ResolveTarget(const AppleEvent* event, std::shared_ptr<Process>& target)
{
    DescType type = typeNull;
    Size size = 0;
    if (AESizeOfAttribute(event, keyAddressAttr, &type, &size) != noErr)
        return procNotFound;
    std::vector<UInt8> bytes(size_t(std::max<Size>(size, 0)));
    // typeWildCard asks for the data uncoerced, so the bytes still fit the type and size read
    // above.
    AEGetAttributePtr(event, keyAddressAttr, typeWildCard, nullptr, bytes.data(), size, nullptr);
    if (type == typeProcessSerialNumber && size == sizeof(ProcessSerialNumber)) {
        ProcessSerialNumber psn;
        // The size was checked for equality first, so the copy fills the value exactly. memcpy
        // also avoids reading a struct through a byte pointer.
        std::memcpy(&psn, bytes.data(), sizeof psn);
        target = FindProcess(psn);
    } else if (type == typeKernelProcessID && size == sizeof(SInt32)) {
        SInt32 pid;
        std::memcpy(&pid, bytes.data(), sizeof pid);
        target = FindByPID(pid);
    } else if (type == typeApplSignature && size == sizeof(OSType)) {
        OSType signature;
        std::memcpy(&signature, bytes.data(), sizeof signature);
        target = FindBySignature(signature);
    } else {
        return paramErr;
    }
    return target ? OSErr(noErr) : OSErr(procNotFound);
}

AppleEvent MakeReplyFor(const AppleEvent* event);

constexpr EventParamName kJobParam = 'AEjb';

// Hands an event to the process that runs the main event loop: it arrives there as a Carbon
// AppleEvent event, handled when the client pumps, like a high-level event on the Mac.
OSStatus DeliverToMain(EventHandlerCallRef, EventRef event, void*)
{
    std::shared_ptr<Job>* holder = nullptr;
    // An event without a job was not posted by PostToMain, so it is left to other handlers.
    if (GetEventParameter(event, kJobParam, typeVoidPtr, nullptr, sizeof holder, nullptr, &holder) != noErr || !holder)
        return eventNotHandledErr;
    // Takes over the reference that PostToMain put on the heap. The parameter is removed before
    // the handler runs, so nothing can find the freed pointer in the event.
    std::shared_ptr<Job> job = std::move(*holder);
    delete holder;
    RemoveEventParameter(event, kJobParam);
    // The handler's own result travels in the job, so the Carbon event counts as handled even when
    // that result is an error.
    HandleJob(*CallingProcess(), *job);
    return noErr;
}

// Returns false if the job could not be queued; the caller then still has to dispose of the job's
// event.
bool PostToMain(const std::shared_ptr<Job>& job)
{
    // The static makes the installation happen once, even with several sending threads. A failure
    // is remembered too, and each later post then returns false.
    static const bool installed = [] {
        const EventTypeSpec spec{kEventClassAppleEvent, kEventAppleEvent};
        return InstallApplicationEventHandler(DeliverToMain, 1, &spec, nullptr, nullptr) == noErr;
    }();
    if (!installed)
        return false;
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassAppleEvent, kEventAppleEvent, 0, kEventAttributeNone, &event) != noErr)
        return false;
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    // Read before posting: afterwards HandleJob may dispose of this event on the main thread at
    // any moment.
    AEGetAttributePtr(&job->event, keyEventClassAttr, typeType, nullptr, &eventClass, 4, nullptr);
    AEGetAttributePtr(&job->event, keyEventIDAttr, typeType, nullptr, &eventID, 4, nullptr);
    SetEventParameter(event, kEventParamAEEventClass, typeType, 4, &eventClass);
    SetEventParameter(event, kEventParamAEEventID, typeType, 4, &eventID);
    // An event parameter holds plain bytes and cannot count references, so it carries a pointer to
    // a heap copy of the shared pointer. That copy keeps the job alive even if the sender times
    // out and leaves.
    auto* holder = new std::shared_ptr<Job>(job);
    SetEventParameter(event, kJobParam, typeVoidPtr, sizeof holder, &holder);
    const bool posted = PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard) == noErr;
    // Once posted, the holder belongs to DeliverToMain; only a failed post frees it here.
    if (!posted)
        delete holder;
    // Drops the creator's reference; the queue retains a posted event itself.
    ReleaseEvent(event);
    return posted;
}

// Builds an empty answer with the return and transaction ids of the request, so the sender can
// match the two.
AppleEvent MakeReplyFor(const AppleEvent* event)
{
    AppleEvent reply{typeNull, nullptr};
    SInt16 returnID = 0;
    AETransactionID transaction = kAnyTransactionID;
    AEGetAttributePtr(event, keyReturnIDAttr, typeSInt16, nullptr, &returnID, sizeof returnID, nullptr);
    AEGetAttributePtr(event, keyTransactionIDAttr, typeSInt32, nullptr, &transaction, sizeof transaction, nullptr);
    AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, returnID, transaction, &reply);
    return reply;
}

}  // namespace

// Runs a queued job on the receiving side and hands the outcome to AESend through the job. The
// lock is taken only after the handler returns; held earlier, it would keep a waiting sender from
// leaving at its deadline.
void HandleJob(Process& process, Job& job)
{
    AppleEvent reply{typeNull, nullptr};
    if (job.wantsReply)
        reply = MakeReplyFor(&job.event);
    const OSErr result = Dispatch(process, &job.event, &reply);
    AEDisposeDesc(&job.event);
    std::lock_guard lock(job.lock);
    // The sender has timed out and will not collect the reply, so it is disposed of here.
    // Otherwise its ownership passes to the job.
    if (job.abandoned) {
        AEDisposeDesc(&reply);
    } else {
        job.reply = reply;
        job.result = result;
    }
    // Set under the lock, so the sender cannot miss the change between testing the flag and going
    // to sleep.
    job.finished = true;
    job.done.notify_all();
}

}  // namespace platform::process

using namespace platform::process;

OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority,
             SInt32 timeOutInTicks, AEIdleUPP, AEFilterUPP)
{
    if (!theAppleEvent)
        return paramErr;
    if (theAppleEvent->descriptorType != typeAppleEvent)
        return errAENotAppleEvent;
    AppleEvent ignored{typeNull, nullptr};
    if (!reply)
        reply = &ignored;
    // From here on, an error found before delivery leaves the caller with an empty reply.
    AEInitializeDesc(reply);
    // The low two bits hold the reply mode and the other flags are ignored: 0x13, wait and never
    // interact, gives 3. A mode of 0 is refused like kAEQueueReply.
    const AESendMode replyMode = sendMode & 3;
    if (replyMode != kAENoReply && replyMode != kAEWaitReply)
        return errAEUnknownSendMode;
    const bool wait = replyMode == kAEWaitReply;

    std::shared_ptr<Process> target;
    OSErr err = ResolveTarget(theAppleEvent, target);
    if (err != noErr)
        return err;

    // To the caller's own process: its handler runs now, on this thread.
    if (target == CallingProcess()) {
        // Queuing here would make the thread wait for itself. The time-out plays no part on this
        // path.
        AppleEvent answer = wait ? MakeReplyFor(theAppleEvent) : AppleEvent{typeNull, nullptr};
        const OSErr result = Dispatch(*target, theAppleEvent, &answer);
        if (wait)
            *reply = answer;
        // Other handler errors are not returned; a waiting caller finds them in the reply as
        // keyErrorNumber. Without a wait, even an unhandled event gives noErr.
        return wait && result == errAEEventNotHandled ? result : OSErr(noErr);
    }

    auto job = std::make_shared<Job>();
    job->wantsReply = wait;
    // The receiver gets its own copy, because the caller may dispose of its event as soon as this
    // call returns.
    err = AEDuplicateDesc(theAppleEvent, &job->event);
    if (err != noErr)
        return err;
    const bool queued = target->current ? PostToMain(job) : Enqueue(*target, job);
    if (!queued) {
        AEDisposeDesc(&job->event);
        return procNotFound;
    }
    if (!wait)
        return noErr;

    const SInt32 ticks = timeOutInTicks == kAEDefaultTimeout ? kAEDefaultTimeoutTicks : timeOutInTicks;
    std::unique_lock lock(job->lock);
    // kAEDefaultTimeout was replaced above, so each negative value left means waiting without a
    // limit.
    if (ticks == kNoTimeOut || ticks < 0) {
        job->done.wait(lock, [&] { return job->finished; });
    } else {
        // A tick is a sixtieth of a second: 3600 ticks give 60000 ms, and 1 tick rounds down to 16
        // ms. The 64-bit product keeps large tick counts from overflowing.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SInt64(ticks) * 1000 / 60);
        if (!job->done.wait_until(lock, deadline, [&] { return job->finished; })) {
            // Set with the lock held again, so HandleJob either finished before this or sees the
            // flag and disposes of the reply.
            job->abandoned = true;
            return errAETimeout;
        }
    }
    if (job->result == connectionInvalid)
        return connectionInvalid;
    *reply = job->reply;
    // The caller now owns the reply's handle, so the job gives up its copy of it.
    job->reply = AppleEvent{typeNull, nullptr};
    return job->result == errAEEventNotHandled ? job->result : OSErr(noErr);
}

OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean)
{
    return process_test::InstallAEHandler(CallingProcess()->psn, theAEEventClass, theAEEventID, handler,
                                          handlerRefcon);
}

// Removes the first entry with exactly this class and id; typeWildCard finds only entries
// installed with it. A null handler matches whatever procedure is installed.
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler, Boolean)
{
    auto p = CallingProcess();
    std::lock_guard lock(TableLock());
    auto& list = p->handlers;
    auto it = std::find_if(list.begin(), list.end(), [&](const HandlerEntry& h) {
        return h.eventClass == theAEEventClass && h.eventID == theAEEventID && (!handler || h.proc == handler);
    });
    if (it == list.end())
        return errAEHandlerNotFound;
    list.erase(it);
    return noErr;
}

// Looks for the exact pair and does not choose as Dispatch does: with only 'aevt' and a wild id
// installed, asking for 'aevt'/'odoc' gives errAEHandlerNotFound. Either output pointer may be
// null.
OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        SRefCon* handlerRefcon, Boolean)
{
    auto p = CallingProcess();
    std::lock_guard lock(TableLock());
    for (const HandlerEntry& h : p->handlers) {
        if (h.eventClass == theAEEventClass && h.eventID == theAEEventID) {
            if (handler)
                *handler = h.proc;
            if (handlerRefcon)
                *handlerRefcon = h.refcon;
            return noErr;
        }
    }
    return errAEHandlerNotFound;
}
