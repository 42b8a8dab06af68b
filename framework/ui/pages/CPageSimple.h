// The page of the scanning window in the simple mode: pop-up menus for the image source, the
// purpose and the output size, a button that swaps the output size's proportions, the
// multiple-photo button and the Preview and Scan buttons. Panel 1 of the window's multi-panel
// view; it reaches the window through its sMainUI.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LView.h"

class CLumivastUI;

class CPageSimple : public LView, public LListener, public CMessageHandler {
public:
    static constexpr ClassIDT class_ID = 'PgSm';

    explicit CPageSimple(LStream* inStream);
    ~CPageSimple() override;

    static CLumivastUI* sMainUI;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;

    // Builds the image-source menu; called once by the window after it is made.
    void Initialize();
    // Brings the image source in line with a colour mode set from outside.
    void InitializeSetting();

protected:
    void FinishCreateSelf() override;
};
