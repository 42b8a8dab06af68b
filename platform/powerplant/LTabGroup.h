// A commander that moves the keyboard target among its sub-commanders with Tab (forwards, in
// the order they joined) and Shift-Tab (backwards), going round at the ends and passing over
// those that answer false to msg_TabSelect. Made from a stream it joins the default
// commander, and the objects made after it inside the same layout become its sub-commanders.
#pragma once

#include "platform/powerplant/LCommander.h"

class LStream;

class LTabGroup : public LCommander {
public:
    static constexpr ClassIDT class_ID = 'tabg';

    explicit LTabGroup(LCommander* inSuper = nullptr);
    // No data of its own.
    explicit LTabGroup(LStream* inStream);

    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    // Moves the target to the next (or previous) sub-commander that accepts it; the target
    // stays when none does.
    virtual void RotateTarget(Boolean inBackward);

protected:
    // The group as target hands the target on to its latent sub or the first that accepts.
    void BeTarget() override;
};
