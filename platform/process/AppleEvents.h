// AppleEvents between the processes of the process table. Descriptor data lives in Memory
// Manager handles; lists, records and AppleEvents keep their items in the handle in a private
// layout, so only these calls read them.
#pragma once

#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"
#include "platform/events/DescriptorTypes.h"
#include "platform/events/MacEvents.h"
#include "platform/process/Processes.h"

using SRefCon = void*;

using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;
using AEReturnID = SInt16;
using AETransactionID = SInt32;
using AESendMode = SInt32;
using AESendPriority = SInt16;
using AEDataStorage = Handle;

// A type code with the handle that holds the data; an empty descriptor is typeNull with a null
// handle. Assigning the struct copies only the handle, so both copies then refer to the same data
// and just one of them may be disposed of. Lists, records and AppleEvents are aliases of this
// struct, so the compiler cannot tell them apart and calls have to check descriptorType at run
// time.
struct AEDesc {
    DescType descriptorType;
    AEDataStorage dataHandle;
};
using AEDescPtr = AEDesc*;
using AEAddressDesc = AEDesc;
using AEDescList = AEDesc;
using AERecord = AEDescList;
using AppleEvent = AERecord;
using AppleEventPtr = AppleEvent*;

// Result codes of this family that the core list does not have.
enum : OSErr {
    errAECorruptData = -1702,
    errAEBadListItem = -1705,
    // AESend answers this when the descriptor it is given does not have typeAppleEvent.
    errAENotAppleEvent = -1707,
    // Means no entry has exactly the class and id asked for, even if a wildcard entry would still
    // receive such events.
    errAEHandlerNotFound = -1717,
    errAEIllegalIndex = -1719,
};

// The names ending in Attr belong to attributes, the others to parameters. The two are stored in
// separate lists, so a keyword must be used with the calls of its own kind.
enum : AEKeyword {
    keyDirectObject = '----',
    // Dispatch adds this to a reply as typeSInt32 when a handler fails without having put it
    // there.
    keyErrorNumber = 'errn',
    keyErrorString = 'errs',
    keyProcessSerialNumber = 'psn ',
    // This and the return id are copied from a request into its answer.
    keyTransactionIDAttr = 'tran',
    keyReturnIDAttr = 'rtid',
    // The class and id attributes together decide which handler Dispatch picks.
    keyEventClassAttr = 'evcl',
    keyEventIDAttr = 'evid',
    // Names the target of a send; AESend reports procNotFound for an event without it.
    keyAddressAttr = 'addr',
    keyOptionalKeywordAttr = 'optk',
    keyTimeoutAttr = 'timo',
    keyInteractLevelAttr = 'inte',
    keyEventSourceAttr = 'esrc',
    keyMissedKeywordAttr = 'miss',
    keyOriginalAddressAttr = 'from',
};

enum : AEEventClass { kCoreEventClass = 'aevt' };
enum : AEEventID {
    kAEOpenApplication = 'oapp',
    kAEOpenDocuments = 'odoc',
    kAEPrintDocuments = 'pdoc',
    kAEQuitApplication = 'quit',
    kAEReopenApplication = 'rapp',
    // The id given, with kCoreEventClass, to the replies that AESend hands back.
    kAEAnswer = 'ansr',
};

enum : AEReturnID { kAutoGenerateReturnID = -1 };
// Also the transaction id a reply starts with before the request's own is read.
enum : AETransactionID { kAnyTransactionID = 0 };

// Modes are combined from separate bit fields, so mask before comparing. The reply mode is in the
// low two bits, where kAEWaitReply has both the bits of kAENoReply and kAEQueueReply. The
// interaction level is a field of its own, in which 0x10 and 0x20 together make 0x30,
// kAEAlwaysInteract.
enum : AESendMode {
    kAENoReply = 0x00000001,
    kAEQueueReply = 0x00000002,
    kAEWaitReply = 0x00000003,
    kAEDontReconnect = 0x00000080,
    kAEWantReceipt = 0x00000200,
    kAENeverInteract = 0x00000010,
    kAECanInteract = 0x00000020,
    kAEAlwaysInteract = 0x00000030,
    kAECanSwitchLayer = 0x00000040,
    kAEDontRecord = 0x00001000,
    kAEDontExecute = 0x00002000,
    kAEProcessNonReplyEvents = 0x00008000,
};
// AESend accepts a priority but does not use it: events for the main loop are posted at standard
// priority.
enum : AESendPriority { kAENormalPriority = 0x00000000, kAEHighPriority = 0x00000001 };
// Time-outs in ticks: the default is about a minute.
enum : SInt32 { kAEDefaultTimeout = -1, kNoTimeOut = -2 };
// AESend puts this in place of kAEDefaultTimeout before computing its deadline: 3600 ticks at 60 a
// second are 60 seconds.
constexpr SInt32 kAEDefaultTimeoutTicks = 3600;

using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* theAppleEvent, AppleEvent* reply, SRefCon handlerRefcon);
using AEEventHandlerUPP = AEEventHandlerProcPtr;
// A UPP here is the plain function pointer, so nothing is allocated, and a pointer stays usable
// after the dispose call below.
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}
using AEIdleProcPtr = Boolean (*)(EventRecord* theEvent, SInt32* sleepTime, RgnHandle* mouseRgn);
using AEIdleUPP = AEIdleProcPtr;
using AEFilterProcPtr = Boolean (*)(EventRecord* theEvent, SInt32 returnID, AETransactionID transactionID,
                                    const AEAddressDesc* sender);
using AEFilterUPP = AEFilterProcPtr;

// Descriptors.
void AEInitializeDesc(AEDesc* desc);
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
// AESend relies on the result having a handle of its own: the receiver disposes of the duplicate
// while the sender still holds the original.
OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result);
// A reply received from AESend belongs to the caller and is released with this call.
OSErr AEDisposeDesc(AEDesc* theAEDesc);
Size AEGetDescDataSize(const AEDesc* theAEDesc);
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);
OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* theAEDesc);
OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result);
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result);

// Lists and records.
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
OSErr AECountItems(const AEDescList* theAEDescList, SInt32* theCount);
// List indexes start at 1 in the Apple Event Manager, and index 0 appends the item.
OSErr AEPutPtr(AEDescList* theAEDescList, SInt32 index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutDesc(AEDescList* theAEDescList, SInt32 index, const AEDesc* theAEDesc);
OSErr AEGetNthPtr(const AEDescList* theAEDescList, SInt32 index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
// The Desc forms return a new descriptor that the caller must dispose of, while the Ptr forms fill
// a buffer the caller already owns.
OSErr AEGetNthDesc(const AEDescList* theAEDescList, SInt32 index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result);
OSErr AESizeOfNthItem(const AEDescList* theAEDescList, SInt32 index, DescType* typeCode, Size* dataSize);
OSErr AEDeleteItem(AEDescList* theAEDescList, SInt32 index);
OSErr AEPutKeyPtr(AERecord* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
// As with the other getters, a desiredType of typeWildCard takes the data in its stored type,
// without coercion.
OSErr AEGetKeyPtr(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword);

// AppleEvents: parameters and attributes.
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
// The data must already have the layout of typeCode, so a 16-bit OSErr has to be widened before it
// is put as typeSInt32.
OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize);
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
// A short buffer gets the leading bytes; actualSize tells the full size.
OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType* actualType, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result);
// Also serves as a test for presence: Dispatch takes any result but noErr to mean that the
// parameter is not there, and passes null for the type it does not need.
OSErr AESizeOfParam(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteParam(AppleEvent* theAppleEvent, AEKeyword theAEKeyword);
OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                        Size dataSize);
OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
// Callers that know the type and size in advance, such as Dispatch with its four-byte codes, pass
// null for typeCode and actualSize.
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                         AEDesc* result);
// Gives the stored type and size before a read; ResolveTarget uses them to size its buffer and to
// choose how to interpret the address.
OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize);

// Sending. The target is a process of the table ('psn ', 'kpid' or 'sign' address); one that is
// not running answers procNotFound. kAEWaitReply waits up to timeOutInTicks (errAETimeout);
// kAENoReply returns once the event is queued. A send to the current process calls its handler
// at once. kAEQueueReply is not offered (errAEUnknownSendMode).
OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority sendPriority,
             SInt32 timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc);

// Handlers of the calling process (a launched process's handlers are installed from its thread
// or through ProcessTestAPI.h). typeWildCard matches any class or id; exact entries win.
OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean isSysHandler);
// Handlers are kept per process only, and isSysHandler is ignored here as in the calls around it.
// Pass the procedure to avoid removing one that has replaced it, or null to remove whichever is
// found.
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);
// Useful for saving the current procedure and refcon before installing others; the outputs are
// left untouched when nothing is found.
OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        SRefCon* handlerRefcon, Boolean isSysHandler);
