/*
 * Takes the client's TWAIN calls and sends each to its handler through a table keyed by data
 * group, data type and message. Open resets the per-connection state, opens the framework's
 * resource file and sorts the table; Dispatch then searches it, so Open has to come first, and
 * Close releases the source objects and the resource file. The state is static and shared by the
 * handlers: a failure leaves its condition in sTwStatus, where the status call picks it up and
 * clears it. Open, Dispatch and Close put the current resource file aside and restore it on
 * return.
 */
#include "framework/twain/TPM.h"

#include "framework/engine/StBundleRes.h"
#include "framework/twain/CTwException.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// The framework's resource guard, from the first open to the close.
StBundleRes* sDSBundle = nullptr;

// The current resource file at entry, current again at exit unless it was closed meanwhile.
class SavedResFile {
public:
    SavedResFile() : m_saved(CurResFile()) {}
    ~SavedResFile()
    {
        // A file closed within the scope can no longer be made current; -1 in m_closed stands for
        // none.
        if (m_saved != m_closed)
            UseResFile(m_saved);
    }
    SavedResFile(const SavedResFile&) = delete;
    SavedResFile& operator=(const SavedResFile&) = delete;
    void Closed(SInt16 refNum) { m_closed = refNum; }

private:
    SInt16 m_saved;
    SInt16 m_closed = -1;
};

void UseIfOpen(SInt16 refNum)
{
    if (refNum != -1)
        UseResFile(refNum);
}

} // namespace

ETwainState tpm::sState = kTwainStateNone;
TW_UINT16 tpm::sTwStatus = TWCC_SUCCESS;
TwMessageQueue tpm::sTwMessages;
bool tpm::sIsUiLess = false;
bool tpm::sAwaitingFirstTransfer = false;
bool tpm::sCloseRequestPending = false;
SInt16 tpm::sAppResRefNum = -1;
SInt16 tpm::sResRefNum = -1;
TWAINProcPtr tpm::sDefaultEventProc = nullptr;
TWAINProcPtr tpm::sCheckCancelProc = nullptr;
TWAINProcPtr tpm::sProgressProc = nullptr;
TW_IDENTITY tpm::sIdentity = {};
TW_IDENTITY tpm::sAppIdentity = {};

// Rows may be written in any order, because Open sorts them before the first search.
STripletRow tpm::sTripletTable[kTripletCount] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, &tpm::CapabilityGet},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &tpm::CapabilityGetCurrent},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, &tpm::CapabilityGetDefault},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &tpm::CapabilityReset},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, &tpm::CapabilitySet},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &tpm::ProcessEvent},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &tpm::PendingEndXfer},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &tpm::PendingGet},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &tpm::PendingReset},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &tpm::SetupMemGet},
    {DG_CONTROL, DAT_STATUS, MSG_GET, &tpm::StatusGet},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &tpm::DisableSource},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &tpm::EnableSource},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &tpm::EnableUIOnly},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &tpm::ImageInfoGet},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &tpm::ImageLayoutGet},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, &tpm::ImageLayoutGetDefault},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &tpm::ImageLayoutReset},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &tpm::ImageLayoutSet},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &tpm::ImageMemXferGet},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &tpm::ImageNativeXferGet},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &tpm::ImageFileXferGet},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &tpm::IdentityCloseDs},
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, &tpm::IdentityGet},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &tpm::IdentityOpenDs},
    {DG_CONTROL, 0x8001, 0x8001, &tpm::SetProgress},
    {DG_CONTROL, 0x8001, 0x8002, &tpm::CheckCancel},
    {DG_CONTROL, 0x8001, 0x8003, &tpm::SetDefaultEventProc},
};

void TwMessageQueue::Post(TW_UINT16 message)
{
    if (m_count == kCapacity) {
        // When full, the oldest message is dropped to make room for the new one.
        m_first = (m_first + 1) % kCapacity;
        --m_count;
    }
    m_messages[(m_first + m_count) % kCapacity] = message;
    ++m_count;
}

TW_UINT16 TwMessageQueue::TakeAt(int i)
{
    if (i < 0 || i >= m_count)
        return kNoTwMessage;
    const TW_UINT16 message = At(i);
    // Later messages move down one place, so the order is kept: taking index 1 of A, B, C leaves
    // A, C.
    for (int k = i; k + 1 < m_count; ++k)
        m_messages[(m_first + k) % kCapacity] = m_messages[(m_first + k + 1) % kCapacity];
    --m_count;
    return message;
}

bool TwMessageQueue::Contains(TW_UINT16 message) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_messages[(m_first + i) % kCapacity] == message)
            return true;
    return false;
}

int tpm::CompareKeys(const STripletRow& a, const STripletRow& b)
{
    const auto* left = reinterpret_cast<const unsigned char*>(&a);
    const auto* right = reinterpret_cast<const unsigned char*>(&b);
    // The 8 bytes are DG (4), DAT (2) and MSG (2), which must stay first in the row. On a
    // little-endian host this is not numeric order: 0x0103 is stored 03 01 and sorts before
    // 0x0004, stored 04 00. That does no harm as long as sorting and searching both use this
    // function.
    for (size_t i = 0; i < 8; ++i)
        if (left[i] != right[i])
            return int(left[i]) - int(right[i]);
    return 0;
}

void tpm::ResetConnectionState()
{
    // The framework may stay mapped between connections: each one starts from the initial
    // values.
    sState = kTwainStateNone;
    sTwStatus = TWCC_SUCCESS;
    sTwMessages.Clear();
    sIsUiLess = false;
    sAwaitingFirstTransfer = false;
    sCloseRequestPending = false;
    sDefaultEventProc = nullptr;
    sCheckCancelProc = nullptr;
    sProgressProc = nullptr;
    sAppIdentity = TW_IDENTITY{};
}

SInt32 tpm::Open(const TW_IDENTITY& identity)
{
    ResetConnectionState();
    // Taken before the framework's file is opened, so that it names the application's file.
    sAppResRefNum = CurResFile();
    SavedResFile saved; // opening the map makes it current
    // After an Open without a Close the resource file is still open and sResRefNum still valid, so
    // both are kept.
    if (!sDSBundle) {
        sDSBundle = new StBundleRes(CFSTR("com.frameworks.lumivast1020.tarvo"));
        sResRefNum = sDSBundle->GetResRefNum();
    }
    sIdentity = identity;
    std::sort(std::begin(sTripletTable), std::end(sTripletTable),
              [](const STripletRow& a, const STripletRow& b) { return CompareKeys(a, b) < 0; });
    sState = kTwainStateManagerOpen;
    return 0;
}

TW_UINT16 tpm::Dispatch(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                        char* data)
{
    // Done before saved is made, so that the file restored at the end is the application's and not
    // the framework's.
    if (IsPermitted(kAskFireworksMX, nullptr) && CurResFile() == sResRefNum &&
        sAppResRefNum != -1)
        UseResFile(sAppResRefNum);
    SavedResFile saved;
    UseIfOpen(sResRefNum);

    const STripletRow key{DG, DAT, MSG, nullptr};
    const STripletRow* end = std::end(sTripletTable);
    const STripletRow* row = std::lower_bound<const STripletRow*>(
        std::begin(sTripletTable), end, key,
        [](const STripletRow& a, const STripletRow& b) { return CompareKeys(a, b) < 0; });

    TW_UINT16 result;
    // lower_bound gives the first row not below the key, which for an unknown triplet is a
    // different row or the end.
    if (row != end && CompareKeys(*row, key) == 0) {
        // Handlers turn their own failures into codes; nothing may cross into the client.
        try {
            result = row->handler(origin, DG, DAT, MSG, data);
        } catch (const CTwException& e) {
            sTwStatus = e.GetCondition();
            result = e.GetResult();
        } catch (const std::bad_alloc&) {
            sTwStatus = TWCC_LOWMEMORY;
            result = TWRC_FAILURE;
        } catch (...) {
            sTwStatus = TWCC_BUMMER;
            result = TWRC_FAILURE;
        }
    } else {
        sTwStatus = TWCC_BADPROTOCOL;
        result = TWRC_FAILURE;
    }

    // Tested after the handler has run, since Close sets sResRefNum to -1.
    if (IsPermitted(kAskYondeKoko, nullptr) && sResRefNum != -1)
        InsertResourceFile(sResRefNum, kRsrcChainBelowApplicationMap);
    return result;
}

SInt32 tpm::Close()
{
    SavedResFile saved;
    UseIfOpen(sResRefNum);
    // The source objects go while the framework's resource file is still open and current.
    DisposeSourceObjects();
    sResRefNum = -1;
    sAppResRefNum = -1;
    if (sDSBundle) {
        // Asked for before the delete, after which the guard can no longer tell its number.
        saved.Closed(sDSBundle->GetResRefNum());
        delete sDSBundle;
        sDSBundle = nullptr;
    }
    return 0;
}

TW_UINT16 tpm::StatusGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (!data) {
        sTwStatus = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    // The Reserved word stays the client's.
    TW_STATUS* status = reinterpret_cast<TW_STATUS*>(data);
    status->ConditionCode = sTwStatus;
    // Reading clears the condition: a second status call in a row gets TWCC_SUCCESS.
    sTwStatus = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}
