// The protocol manager: the framework's TWAIN front. Every forwarded operation is looked up in a
// sorted operation table and run with the framework's resource file current.
#pragma once

#include "framework/twain/TPMInterface.h"
#include "platform/events/MacEvents.h"

enum ETwainState : SInt32 {
    kTwainStateNone = 0,       // before the first open
    kTwainStateManagerOpen = 3, // protocol manager open, source closed
    kTwainStateSourceOpen = 4,
    kTwainStateEnabled = 5,
    kTwainStateXferReady = 6,
    kTwainStateXferring = 7,   // never stored: a transfer in progress counts as 6
    kTwainStateCancelled = 8,
    kTwainStateFailed = 9,
};

// The questions asked about the client that opened the source (tpm::IsPermitted).
enum ETwainAskMode : SInt32 {
    kAskNotTwainBridge = 0,
    kAskOmniPage = 1,
    kAskMakersToolbox = 2,
    kAskAdobe = 3,
    kAskNeitherAdobeNorImageCapture = 4,
    kAskMicrosoft = 5,
    kAskMemXferQuirk = 6,
    kAskAdobeUI = 7,
    kAskNever8 = 8,
    kAskReversePixels = 9,      // argument: two UInt16, pixel type and pixel flavour
    kAskMicrosoftPixelFlavor = 10, // argument: UInt32 whose low 16 bits are the capability id
    kAskNever11 = 11,
    kAskNever12 = 12,
    kAskPhotoStudio = 13,
    kAskFireworksMX = 14,
    kAskAcrobatProfessional = 15,
    kAskImageReady = 16,
    kAskOmniPageActivation = 17,
    kAskYondeKoko = 18,
};

using TPMHandler = TW_UINT16 (*)(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                 char* data);

// One row of the operation table; DG, DAT and MSG as they lie in memory form the key.
struct STripletRow {
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    TPMHandler handler;
};
static_assert(offsetof(STripletRow, DAT) == 4 && offsetof(STripletRow, MSG) == 6);

using TWAINProcPtr = void*; // a client procedure registered through the private operations

// The client procedures behind those pointers.
using TPMProgressProc = void (*)(UInt32 done, UInt32 total);
using TPMCheckCancelProc = void (*)(void* command);
using TPMDefaultEventProc = void (*)(EventRecord* event);

inline constexpr TW_UINT16 kNoTwMessage = 0xFFFF;

// Messages waiting for the event calls of a client without a callback, oldest first: a scan
// without the user interface raises the transfer-ready and the close request in one call, and a
// polling client must see both, in that order.
class TwMessageQueue {
public:
    void Post(TW_UINT16 message);
    // The oldest message, removed; kNoTwMessage when none waits.
    TW_UINT16 Take() { return TakeAt(0); }
    TW_UINT16 Front() const { return m_count ? m_messages[m_first] : kNoTwMessage; }
    int Count() const { return m_count; }
    // The message at position i (0 the oldest), and the same removed, the others kept in order.
    TW_UINT16 At(int i) const { return m_messages[(m_first + i) % kCapacity]; }
    TW_UINT16 TakeAt(int i);
    bool Contains(TW_UINT16 message) const;
    bool IsEmpty() const { return m_count == 0; }
    void Clear() { m_first = m_count = 0; }

private:
    // Far more than one connection ever leaves unread; beyond it the oldest gives way.
    static constexpr int kCapacity = 16;
    TW_UINT16 m_messages[kCapacity] = {};
    int m_first = 0;
    int m_count = 0;
};

class tpm {
public:
    tpm() = delete;

    static SInt32 Open(const TW_IDENTITY& identity);
    static SInt32 Close();
    static TW_UINT16 Dispatch(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                              char* data);

    static TW_IDENTITY* GetIdentity() { return &sIdentity; }
    static void GetAppIdentity(TW_IDENTITY& identity) { identity = sAppIdentity; }
    static SInt16 GetAppResRefNum() { return sAppResRefNum; }
    static ETwainState GetState() { return sState; }
    static void SetState(ETwainState state) { sState = state; }

    static bool IsPermitted(ETwainAskMode question, void* argument);

    // What the source controller reports: 'SCAN', 'CLOS', 'PROG', 'CNCL', 'DEVT'.
    static void NotifyHandler(uint32_t code, void* data);
    // The message the next event call hands out, kNoTwMessage when none waits.
    static TW_UINT16 PendingMessage() { return sTwMessages.Front(); }
    static bool IsMessagePending(TW_UINT16 message) { return sTwMessages.Contains(message); }
    // The oldest message an event call may hand out now, removed; kNoTwMessage when none may: a
    // transfer-ready whose transfers are over is dropped, and a close request waits while a
    // transfer is ready (it follows the last transfer) without holding up the messages after it.
    static TW_UINT16 TakeDeliverableMessage();

    // Key order of the operation table: the first 8 bytes of two rows, byte by byte.
    static int CompareKeys(const STripletRow& a, const STripletRow& b);
    static constexpr int kTripletCount = 28;

    // Handlers, one per row of the operation table.
    static TW_UINT16 CapabilityGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 CapabilityGetCurrent(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 CapabilityGetDefault(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 CapabilityReset(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 CapabilitySet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 ProcessEvent(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 PendingEndXfer(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 PendingGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 PendingReset(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 SetupMemGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 StatusGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 DisableSource(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 EnableSource(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 EnableUIOnly(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 ImageInfoGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 ImageLayoutGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 ImageLayoutGetDefault(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 ImageLayoutReset(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 ImageLayoutSet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 ImageMemXferGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 ImageNativeXferGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 ImageFileXferGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 IdentityCloseDs(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 IdentityGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 IdentityOpenDs(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 SetProgress(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 CheckCancel(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);
    static TW_UINT16 SetDefaultEventProc(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char*);

    // Frees what an open source left: the capability store and the source controller. Part of
    // the operation handlers' code; called by Close.
    static void DisposeSourceObjects();

    static ETwainState sState;
    static TW_UINT16 sTwStatus;
    static TwMessageQueue sTwMessages;
    static bool sIsUiLess;
    // Enabled without the interface and no transfer-side operation since: only the first one
    // may move the state from 5 to 6. Once the transfers have ended, nothing starts another.
    static bool sAwaitingFirstTransfer;
    // The source asked to be closed and no event call has handed the request out yet.
    static bool sCloseRequestPending;
    static SInt16 sAppResRefNum;
    static SInt16 sResRefNum;
    static TWAINProcPtr sDefaultEventProc;
    static TWAINProcPtr sCheckCancelProc;
    static TWAINProcPtr sProgressProc;
    static TW_IDENTITY sIdentity;
    static TW_IDENTITY sAppIdentity;
    static STripletRow sTripletTable[kTripletCount];

private:
    static void ResetConnectionState();
    // Whether the client's callback took the message; otherwise its event calls hand it out.
    static bool SendCallback(TW_UINT16 message);
};
