// 'FrmA': draws an Appearance frame in place of its host (usually a caption): a recessed well,
// an edit-text frame on white, or a primary group box; with its flag set it draws the caption's
// text itself, wrapped inside the frame. The host never draws itself.
#pragma once

#include "platform/powerplant/LAttachment.h"

#include <cstdint>

class LCaption;

class CFrameAttachment : public LAttachment {
public:
    static constexpr ClassIDT class_ID = 'FrmA';
    enum : uint32_t { kWell = 0, kEditTextFrame = 1, kPrimaryGroup = 2 };

    // The attachment's data, then a 32-bit frame kind and a byte: draw the caption.
    explicit CFrameAttachment(LStream* inStream);

    uint32_t GetFrameKind() const { return mFrameKind; }
    bool GetDrawCaption() const { return mDrawCaption; }

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    uint32_t mFrameKind = kWell;
    bool mDrawCaption = false;
    LCaption* mCaption = nullptr;  // the host when it is a caption
};
