/*
 * Undo and Redo run the UndoSelf and RedoSelf hooks only when CanUndo or CanRedo allows it.
 * m_isDone flips after the hook returns, so a hook that throws leaves the state unchanged.
 */
#include "platform/powerplant/LAction.h"

#include "platform/resources/MacResources.h"

LAction::LAction(ResIDT inStringResID, SInt16 inStringIndex, Boolean inAlreadyDone)
    : m_stringResID(inStringResID), m_stringIndex(inStringIndex), m_isDone(inAlreadyDone)
{
}

LAction::~LAction() = default;

void LAction::Redo()
{
    if (CanRedo()) {
        RedoSelf();
        m_isDone = true;
    }
}

void LAction::Undo()
{
    if (CanUndo()) {
        UndoSelf();
        m_isDone = false;
    }
}

// Item inStringIndex is the Redo text, the next one the Undo text.
void LAction::GetDescription(Str255 outRedoString, Str255 outUndoString) const
{
    // Both strings are emptied first, so an action without a list or with an index below 1 gives
    // empty texts.
    outRedoString[0] = 0;
    outUndoString[0] = 0;
    if (m_stringResID == 0 || m_stringIndex <= 0)
        return;
    GetIndString(outRedoString, m_stringResID, m_stringIndex);
    GetIndString(outUndoString, m_stringResID, SInt16(m_stringIndex + 1));
}
