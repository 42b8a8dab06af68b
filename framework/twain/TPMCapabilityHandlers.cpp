// The capability operations and the image layout, both answered by the capability store.
#include "framework/twain/CCapMgr.h"
#include "framework/twain/TPMHandlerSupport.h"
#include "platform/core/MacMemory.h"

#include <cstring>

using namespace tpmhandlers;

namespace {

// The client's capability in the current store; an id it does not hold answers TWCC_BADCAP.
CCapability& Lookup(UInt32 id)
{
    CCapMgr* store = CCapMgr::GetCapMgr();
    // Before the source is opened there is nothing to negotiate.
    ThrowIfTwNot_(store != nullptr, TWRC_FAILURE, TWCC_SEQERROR);
    // The pointer is dereferenced unchecked, so an unknown id has to leave GetCapability as an
    // exception. Answer then turns that exception into the client's result.
    return *store->GetCapability(id, true);
}

TW_CAPABILITY& Record(char* data)
{
    // This throws instead of returning an answer, so Record may only be called inside work that
    // Answer runs.
    ThrowIfTwNot_(data != nullptr, TWRC_FAILURE, TWCC_BADVALUE);
    return *reinterpret_cast<TW_CAPABILITY*>(data);
}

// The capability's container for the client's record: get, current or default.
TW_UINT16 Container(char* data, bool (CCapability::*answer)(TW_CAPABILITY*))
{
    // The record is both question and answer: its Cap field picks the capability, and the chosen
    // member then fills in the same record. Only an exception changes the result from
    // TWRC_SUCCESS.
    TW_CAPABILITY& cap = Record(data);
    (Lookup(cap.Cap).*answer)(&cap);
    return TWRC_SUCCESS;
}

// A handle disposed of at the end of the scope.
class StContainer {
public:
    explicit StContainer(Handle h) : m_handle(h) {}
    ~StContainer()
    {
        if (m_handle)
            DisposeHandle(m_handle);
    }
    // Two copies would dispose of the same handle twice.
    StContainer(const StContainer&) = delete;
    StContainer& operator=(const StContainer&) = delete;

private:
    Handle m_handle;
};

// A frame is four 4-byte fixed-point numbers and starts at Item, offset 4, which makes 20 bytes.
// It runs past the 4-byte Item of TW_ONEVALUE, so sizeof(TW_ONEVALUE) would be too small here.
constexpr Size kFrameContainerSize = offsetof(TW_ONEVALUE, Item) + sizeof(TW_FRAME);
static_assert(kFrameContainerSize == 20);

// The current frame of ICAP_FRAMES into the layout.
TW_UINT16 CurrentLayout(char* data)
{
    ThrowIfTwNot_(data != nullptr, TWRC_FAILURE, TWCC_BADVALUE);
    auto* layout = reinterpret_cast<TW_IMAGELAYOUT*>(data);
    // The handle starts as null, so a GetItem that supplies no container is caught by the check
    // below.
    TW_CAPABILITY cap{ICAP_FRAMES, TWON_ONEVALUE, nullptr};
    Lookup(ICAP_FRAMES).GetItem(&cap);
    // The guard must exist before the size check, because that check throws and the container
    // would otherwise leak.
    const StContainer container(cap.hContainer);
    // Read only what the handle holds.
    ThrowIfTwNot_(cap.hContainer && GetHandleSize(cap.hContainer) >= kFrameContainerSize,
                  TWRC_FAILURE, TWCC_BUMMER);
    std::memcpy(&layout->Frame, *cap.hContainer + offsetof(TW_ONEVALUE, Item), sizeof(TW_FRAME));
    layout->DocumentNumber = 1;
    layout->PageNumber = 1;
    layout->FrameNumber = 1;
    return TWRC_SUCCESS;
}

} // namespace

TW_UINT16 tpm::CapabilityGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    return Answer([&] { return Container(data, &CCapability::GetItem); });
}

TW_UINT16 tpm::CapabilityGetCurrent(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    return Answer([&] { return Container(data, &CCapability::GetCurrentItem); });
}

TW_UINT16 tpm::CapabilityGetDefault(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    return Answer([&] { return Container(data, &CCapability::GetDefaultItem); });
}

TW_UINT16 tpm::CapabilityReset(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    return Answer([&] {
        // The state is tested before the record, so a call out of state answers TWCC_SEQERROR even
        // when data is null.
        ThrowIfTwNot_(sState == kTwainStateSourceOpen, TWRC_FAILURE, TWCC_SEQERROR);
        TW_CAPABILITY& cap = Record(data);
        CCapability& capability = Lookup(cap.Cap);
        capability.ResetToDefault();
        // The record goes back holding the default, so the client sees the value it was reset to.
        capability.GetDefaultItem(&cap);
        return TW_UINT16(TWRC_SUCCESS);
    });
}

TW_UINT16 tpm::CapabilitySet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    return Answer([&] {
        TW_CAPABILITY& cap = Record(data);
        // IsPermitted reads four bytes through its argument, so the 16-bit id is widened first;
        // passing the address of cap.Cap would read beyond the field.
        UInt32 id = cap.Cap;
        // Setting is confined to state 4, except that a client accepted by
        // kAskMicrosoftPixelFlavor may set ICAP_PIXELFLAVOR in other states too.
        ThrowIfTwNot_(sState == kTwainStateSourceOpen || IsPermitted(kAskMicrosoftPixelFlavor, &id),
                      TWRC_FAILURE, TWCC_SEQERROR);
        CCapability& capability = Lookup(cap.Cap);
        capability.SetItem(&cap);
        // Reached only when SetItem did not throw, so a refused value leaves the flag as it was.
        capability.SetApplicationSettingFlag(1);
        return TW_UINT16(TWRC_SUCCESS);
    });
}

TW_UINT16 tpm::ImageLayoutGet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (!IsState(kTwainStateSourceOpen, kTwainStateXferReady))
        return SequenceError();
    return Answer([&] { return CurrentLayout(data); });
}

TW_UINT16 tpm::ImageLayoutGetDefault(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (!IsState(kTwainStateSourceOpen, kTwainStateXferReady))
        return SequenceError();
    // The default layout is answered with the current frame, exactly as ImageLayoutGet does.
    return Answer([&] { return CurrentLayout(data); });
}

// Nothing is reset: the answer is the current frame.
TW_UINT16 tpm::ImageLayoutReset(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (sState != kTwainStateSourceOpen)
        return SequenceError();
    return Answer([&] { return CurrentLayout(data); });
}

TW_UINT16 tpm::ImageLayoutSet(pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, char* data)
{
    if (sState != kTwainStateSourceOpen)
        return SequenceError();
    if (!data)
        return Fail(TWCC_BADVALUE);
    const auto* layout = reinterpret_cast<const TW_IMAGELAYOUT*>(data);
    Handle h = NewHandleClear(kFrameContainerSize);
    if (!h)
        return Fail(TWCC_LOWMEMORY);
    // The handle stays owned here and is freed on each way out, including a throw from SetItem, so
    // the store must not keep it after the call.
    const StContainer container(h);
    const TW_UINT16 itemType = TWTY_FRAME;
    std::memcpy(*h, &itemType, sizeof itemType);
    // Only the frame is taken over; the document, page and frame numbers in the client's layout
    // are ignored.
    std::memcpy(*h + offsetof(TW_ONEVALUE, Item), &layout->Frame, sizeof(TW_FRAME));
    return Answer([&] {
        TW_CAPABILITY cap{ICAP_FRAMES, TWON_ONEVALUE, h};
        Lookup(ICAP_FRAMES).SetItem(&cap);
        return TW_UINT16(TWRC_SUCCESS);
    });
}
