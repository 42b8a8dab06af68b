/*
 * Wraps Navigation Services open and folder dialogs in objects that own the type list, reply and
 * callbacks. A chooser clears its last reply, runs the dialog with the desktop deactivated, and
 * lets Finish turn the result into true, false or an exception. The chosen items stay in the reply
 * until the next dialog, and are read from it as file specs by a 1-based index.
 */
#include "platform/powerplant/UNavServicesDialogs.h"

#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UModalAlerts.h"

#include <cstring>

namespace {

constexpr DescType kFSSpecType = 'fss ';

}  // namespace

// LFileTypeList

LFileTypeList::LFileTypeList(SInt16 inNumTypes, const OSType* inTypeList)
{
    // A null list or a count of zero or less leaves no types, which TypeListHandle answers with
    // nil.
    if (inTypeList && inNumTypes > 0)
        m_types.assign(inTypeList, inTypeList + inNumTypes);
}

LFileTypeList::~LFileTypeList()
{
    if (m_handle)
        DisposeHandle(reinterpret_cast<Handle>(m_handle));
}

NavTypeListHandle LFileTypeList::TypeListHandle() const
{
    if (m_types.empty())
        return nullptr;
    // Built once and kept: the types do not change after construction. A copied list starts
    // without the handle, so two lists never dispose of the same one.
    if (m_handle)
        return m_handle;
    // The size is counted from the start of the type array, not from the struct's size: three
    // types need the header plus 12 bytes.
    const Size size = Size(offsetof(NavTypeList, osType) + m_types.size() * sizeof(OSType));
    Handle h = NewHandleClear(size);
    ThrowIfMemFail_(h);
    auto* list = reinterpret_cast<NavTypeList*>(*h);
    list->componentSignature = '****';  // any application's files
    list->osTypeCount = SInt16(m_types.size());
    std::memcpy(list->osType, m_types.data(), m_types.size() * sizeof(OSType));
    m_handle = reinterpret_cast<NavTypeListHandle>(h);
    return m_handle;
}

namespace UNavServicesDialogs {

// StNavReplyRecord

StNavReplyRecord::StNavReplyRecord()
{
    m_reply.selection = AEDesc{typeNull, nullptr};
}

StNavReplyRecord::~StNavReplyRecord()
{
    SetDefaultReply();
}

void StNavReplyRecord::SetDefaultReply()
{
    // The parts are tested one by one because a reply can hold a selection or a save name without
    // being marked valid. Emptying the record afterwards keeps a second call, or the destructor,
    // from disposing of it again.
    if (m_reply.validRecord || m_reply.selection.dataHandle || m_reply.saveFileName)
        NavDisposeReply(&m_reply);
    m_reply = NavReplyRecord{};
    m_reply.selection = AEDesc{typeNull, nullptr};
}

SInt32 StNavReplyRecord::CountItems() const
{
    if (!m_reply.validRecord)
        return 0;
    SInt32 count = 0;
    if (AECountItems(&m_reply.selection, &count) != noErr)
        return 0;
    return count;
}

Boolean StNavReplyRecord::GetFileSpec(SInt32 inIndex, FSSpec& outFileSpec) const
{
    outFileSpec = FSSpec{};
    if (!m_reply.validRecord || inIndex < 1 || inIndex > CountItems())
        return false;
    AEKeyword keyword = 0;
    DescType actualType = 0;
    Size actualSize = 0;
    FSSpec spec{};
    // The item is asked for as a file spec and must come back in exactly that size. It lands in a
    // local first, so a failure leaves outFileSpec cleared.
    if (AEGetNthPtr(&m_reply.selection, inIndex, kFSSpecType, &keyword, &actualType, &spec, sizeof spec,
                    &actualSize) != noErr ||
        actualSize != Size(sizeof spec))
        return false;
    outFileSpec = spec;
    return true;
}

// EventProc

void EventProc(NavEventCallbackMessage inSelector, NavCBRecPtr ioParams, void*)
{
    // Only event messages that really carry an event go on; the dialog's other notices are
    // ignored.
    if (inSelector != kNavCBEvent || !ioParams || !ioParams->eventData.eventDataParms.event)
        return;
    try {
        UModalAlerts::ProcessModalEvent(*ioParams->eventData.eventDataParms.event);
    } catch (...) {
        // The dialog goes on whatever a window's drawing threw.
    }
}

// LFileChooser

LFileChooser::LFileChooser()
{
    NavGetDefaultDialogOptions(&m_options);
}

LFileChooser::~LFileChooser()
{
    if (m_defaultLocation.dataHandle)
        AEDisposeDesc(&m_defaultLocation);
}

void LFileChooser::SetDefaultLocation(const FSSpec& inFileSpec, bool inSelectIt)
{
    if (m_defaultLocation.dataHandle)
        AEDisposeDesc(&m_defaultLocation);
    // Reset before the new descriptor is made, so that if creation throws, the destructor does not
    // dispose of the old one twice.
    m_defaultLocation = AEDesc{typeNull, nullptr};
    ThrowIfOSErr_(AECreateDesc(kFSSpecType, &inFileSpec, sizeof inFileSpec, &m_defaultLocation));
    if (inSelectIt)
        m_options.dialogOptionFlags |= kNavSelectDefaultLocation;
    else
        m_options.dialogOptionFlags &= ~kNavSelectDefaultLocation;
}

bool LFileChooser::Finish(OSErr inErr)
{
    // Cancelling is an answer, not an error. The reply is emptied so that no items can be read
    // after it.
    if (inErr == userCanceledErr) {
        m_reply.SetDefaultReply();
        return false;
    }
    ThrowIfOSErr_(inErr);
    return m_reply.IsValid();
}

bool LFileChooser::AskOpenFile(const LFileTypeList& inFileTypes)
{
    m_reply.SetDefaultReply();
    StNavEventUPP eventUPP(m_eventProc ? m_eventProc : &EventProc);
    StNavObjectFilterUPP filterUPP(m_filterProc);
    OSErr err = noErr;
    {
        // The inner block ends the deactivation before Finish, so the windows are back before an
        // error is thrown.
        StDesktopDeactivator deactivate;
        err = NavGetFile(m_defaultLocation.dataHandle ? &m_defaultLocation : nullptr, m_reply, &m_options, eventUPP,
                         m_previewProc ? NewNavPreviewUPP(m_previewProc) : nullptr, filterUPP,
                         inFileTypes.TypeListHandle(), m_eventContext);
    }
    return Finish(err);
}

bool LFileChooser::AskChooseFolder(const FSSpec& inStartingItem, SInt32& outFolderDirID)
{
    outFolderDirID = 0;
    m_reply.SetDefaultReply();
    AEDesc start{typeNull, nullptr};
    ThrowIfOSErr_(AECreateDesc(kFSSpecType, &inStartingItem, sizeof inStartingItem, &start));
    StNavEventUPP eventUPP(m_eventProc ? m_eventProc : &EventProc);
    StNavObjectFilterUPP filterUPP(m_filterProc);
    OSErr err = noErr;
    {
        StDesktopDeactivator deactivate;
        err = NavChooseFolder(&start, m_reply, &m_options, eventUPP, filterUPP, m_eventContext);
    }
    // Disposed of before Finish, which can throw and would skip it.
    AEDisposeDesc(&start);
    if (!Finish(err))
        return false;
    // The folder's own directory id: its parent's catalogue entry names it.
    FSSpec folder;
    if (!m_reply.GetFileSpec(folder))
        return false;
    CInfoPBRec pb{};
    Str255 name;
    // Copies the length byte and the characters: a four-letter name takes five bytes.
    std::memcpy(name, folder.name, size_t(folder.name[0]) + 1);
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = folder.vRefNum;
    pb.dirInfo.ioDrDirID = folder.parID;
    // Index 0 looks the item up by name in the directory given by ioDrDirID. The call then
    // overwrites that field with the folder's own id: the parent's id goes in, the folder's comes
    // out.
    pb.dirInfo.ioFDirIndex = 0;
    ThrowIfOSErr_(PBGetCatInfoSync(&pb));
    outFolderDirID = pb.dirInfo.ioDrDirID;
    return true;
}

}  // namespace UNavServicesDialogs
