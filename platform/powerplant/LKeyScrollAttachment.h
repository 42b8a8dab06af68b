// Scrolls a view by the keys Home (top), End (bottom), Page Up and Page Down (a frame less
// one scroll unit, as far as the image reaches). It takes those keys from its host; every other
// key goes on to the host.
#pragma once

#include "platform/powerplant/LAttachment.h"

class LView;

class LKeyScrollAttachment : public LAttachment {
public:
    static constexpr ClassIDT class_ID = 'ksat';

    explicit LKeyScrollAttachment(LView* inViewToScroll);

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    LView* m_viewToScroll;
};
