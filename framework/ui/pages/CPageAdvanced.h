// The page of the scanning window in the advanced mode: a container that makes and owns the
// three sections of the advanced settings (input and output, image corrections, tone), stacks
// their collapsible views in the window's scrolling area and opens the tone windows. Panel 2 of
// the window's multi-panel view.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LView.h"

class CAdvMain;
class CLumivastUI;

class CPageAdvanced : public LView, public LListener, public CMessageHandler {
public:
    static constexpr ClassIDT class_ID = 'PgAd';

    explicit CPageAdvanced(LStream* inStream);
    ~CPageAdvanced() override;

    static CLumivastUI* sMainUI;

    virtual void Initialize();
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;

    // The main section (input, output size and crop), owned by the page.
    CAdvMain* GetAdvMain() const { return mAdvMain; }

protected:
    void FinishCreateSelf() override;

    CAdvMain* mAdvMain = nullptr;
};
