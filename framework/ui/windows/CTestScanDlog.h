// The scanner test of the preferences window (dialog 205): its title names the model; Start
// runs the scanner's built-in hardware test and reports the outcome in the message line; after
// a failed test only Close is left, and closing then makes the driver quit.
#pragma once

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LDialogBox.h"

class CScanner;

class CTestScanDlog : public LDialogBox, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 'tsSn';
    static constexpr ResIDT kWindowID = 205;
    static constexpr PaneIDT kTitle = 'TsTl';
    static constexpr PaneIDT kMessage = 'dMes';
    static constexpr PaneIDT kStartButton = 'Star';
    static constexpr PaneIDT kCloseButton = 'Clos';
    static constexpr SInt16 kTestStrings = 17004;

    explicit CTestScanDlog(LStream* inStream);
    ~CTestScanDlog() override;

    // In slot order.
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    virtual void SetUpTestScanDlg();

    void DoTestScanStart();
    void DoTestScanQuit();

protected:
    void FinishCreateSelf() override;

private:
    CScanner* mScanner = nullptr;
};
