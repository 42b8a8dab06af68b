// File dialogs of the class library over Navigation Services: the reply record and callback
// holders, and a chooser for opening files and choosing folders. While a dialog runs the
// application's windows are deactivated and its events go to UModalAlerts::ProcessModalEvent
// (unless the caller gives its own event callback).
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/ui/Navigation.h"

#include <vector>

// The file types a chooser offers; none given means every type.
class LFileTypeList {
public:
    LFileTypeList() = default;
    explicit LFileTypeList(OSType inFileType) : m_types{inFileType} {}
    LFileTypeList(SInt16 inNumTypes, const OSType* inTypeList);
    ~LFileTypeList();
    LFileTypeList(const LFileTypeList& inOther) : m_types(inOther.m_types) {}
    LFileTypeList& operator=(const LFileTypeList&) = delete;

    SInt16 NumberOfTypes() const { return SInt16(m_types.size()); }
    const std::vector<OSType>& Types() const { return m_types; }
    // The Navigation Services type list (nil for every type); kept by this object.
    NavTypeListHandle TypeListHandle() const;

private:
    std::vector<OSType> m_types;
    mutable NavTypeListHandle m_handle = nullptr;
};

namespace UNavServicesDialogs {

// A reply disposed of at the end of the scope when it holds anything.
class StNavReplyRecord {
public:
    StNavReplyRecord();
    ~StNavReplyRecord();
    StNavReplyRecord(const StNavReplyRecord&) = delete;
    StNavReplyRecord& operator=(const StNavReplyRecord&) = delete;

    // Disposes of what it holds and starts empty (not valid).
    void SetDefaultReply();
    NavReplyRecord& Get() { return m_reply; }
    operator NavReplyRecord*() { return &m_reply; }
    Boolean IsValid() const { return m_reply.validRecord; }
    Boolean IsReplacing() const { return m_reply.replacing; }
    Boolean IsStationery() const { return m_reply.isStationery; }
    const AEDescList& Selection() const { return m_reply.selection; }
    SInt32 CountItems() const;
    // The chosen item at the 1-based index; false (and outFileSpec cleared) when there is none.
    Boolean GetFileSpec(SInt32 inIndex, FSSpec& outFileSpec) const;
    Boolean GetFileSpec(FSSpec& outFileSpec) const { return GetFileSpec(1, outFileSpec); }

private:
    NavReplyRecord m_reply{};
};

// An event callback for the length of the scope.
class StNavEventUPP {
public:
    explicit StNavEventUPP(NavEventProcPtr inProcPtr) : m_upp(inProcPtr ? NewNavEventUPP(inProcPtr) : nullptr) {}
    ~StNavEventUPP()
    {
        if (m_upp)
            DisposeNavEventUPP(m_upp);
    }
    StNavEventUPP(const StNavEventUPP&) = delete;
    StNavEventUPP& operator=(const StNavEventUPP&) = delete;
    operator NavEventUPP() const { return m_upp; }

private:
    NavEventUPP m_upp;
};

class StNavObjectFilterUPP {
public:
    explicit StNavObjectFilterUPP(NavObjectFilterProcPtr inProcPtr)
        : m_upp(inProcPtr ? NewNavObjectFilterUPP(inProcPtr) : nullptr)
    {
    }
    ~StNavObjectFilterUPP()
    {
        if (m_upp)
            DisposeNavObjectFilterUPP(m_upp);
    }
    StNavObjectFilterUPP(const StNavObjectFilterUPP&) = delete;
    StNavObjectFilterUPP& operator=(const StNavObjectFilterUPP&) = delete;
    operator NavObjectFilterUPP() const { return m_upp; }

private:
    NavObjectFilterUPP m_upp;
};

// The event callback the dialogs use by default: events to UModalAlerts::ProcessModalEvent,
// anything thrown there swallowed (the dialog must go on).
void EventProc(NavEventCallbackMessage inSelector, NavCBRecPtr ioParams, void* ioContext);

// Asks for files to open or a folder; answers true when the user chose, false when the user
// cancelled. Other Navigation Services errors are thrown.
class LFileChooser {
public:
    LFileChooser();
    ~LFileChooser();
    LFileChooser(const LFileChooser&) = delete;
    LFileChooser& operator=(const LFileChooser&) = delete;

    // The options the dialogs use (the defaults at first); change them before asking.
    NavDialogOptions* GetDialogOptions() { return &m_options; }
    // Where the dialog opens; the item itself is selected with inSelectIt.
    void SetDefaultLocation(const FSSpec& inFileSpec, bool inSelectIt = false);
    void SetObjectFilterProc(NavObjectFilterProcPtr inFilterProc) { m_filterProc = inFilterProc; }
    void SetPreviewProc(NavPreviewProcPtr inPreviewProc) { m_previewProc = inPreviewProc; }
    // The callback and its context instead of EventProc.
    void SetEventProc(NavEventProcPtr inEventProc, void* inContext = nullptr)
    {
        m_eventProc = inEventProc;
        m_eventContext = inContext;
    }

    bool AskOpenFile(const LFileTypeList& inFileTypes = LFileTypeList());
    bool AskChooseFolder(const FSSpec& inStartingItem, SInt32& outFolderDirID);

    // The chosen items of the last answer.
    SInt32 GetNumberOfFiles() const { return m_reply.CountItems(); }
    Boolean GetFileSpec(SInt32 inIndex, FSSpec& outFileSpec) const { return m_reply.GetFileSpec(inIndex, outFileSpec); }
    const AEDescList* GetFileDescList() const { return &m_reply.Selection(); }

private:
    bool Finish(OSErr inErr);

    NavDialogOptions m_options{};
    StNavReplyRecord m_reply;
    AEDesc m_defaultLocation{typeNull, nullptr};
    NavObjectFilterProcPtr m_filterProc = nullptr;
    NavPreviewProcPtr m_previewProc = nullptr;
    NavEventProcPtr m_eventProc = nullptr;
    void* m_eventContext = nullptr;
};

}  // namespace UNavServicesDialogs
