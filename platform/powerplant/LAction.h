// An undoable action posted to the commander chain (PostAction). The action is done when it is
// made (or at its first Redo); Undo and Redo alternate; Finalize is its last call.
#pragma once

#include "platform/powerplant/PPTypes.h"

class LAction {
public:
    // The 'STR#' list and index that describe it in an Undo menu item.
    explicit LAction(ResIDT inStringResID = 0, SInt16 inStringIndex = 0,
                     Boolean inAlreadyDone = false);
    LAction(const LAction&) = delete;
    LAction& operator=(const LAction&) = delete;
    virtual ~LAction();

    virtual void Finalize() {}
    virtual void Redo();
    virtual void Undo();
    virtual Boolean CanRedo() const { return !m_isDone; }
    virtual Boolean CanUndo() const { return m_isDone; }
    // Actions that are not postable are done and then deleted at once.
    virtual Boolean IsPostable() const { return true; }
    Boolean IsDone() const { return m_isDone; }
    void GetDescription(Str255 outRedoString, Str255 outUndoString) const;

protected:
    virtual void RedoSelf() {}
    virtual void UndoSelf() {}

    ResIDT m_stringResID;
    SInt16 m_stringIndex;
    Boolean m_isDone;
};
