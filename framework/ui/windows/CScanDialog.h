// The progress dialog of a film scan (window 210, class 'FSdg'): besides the source
// controller's progress bar and Cancel, a table of the settings the scan uses (film type,
// colour mode, resolution, unsharp mask, dust removal, faded-colour restoration, grain and
// back-light correction) under a disclosure control that folds it away. The fold state is kept
// in the settings file ('Info' 210). A scan without the user interface shows the progress part
// only.
#pragma once

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LDialogBox.h"

class CScanner;

class CScanDialog : public LDialogBox, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 'FSdg';
    static constexpr ResIDT kWindowID = 210;

    explicit CScanDialog(LStream* inStream);
    ~CScanDialog() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;

    void SetAdvancedMode(unsigned char inAdvanced) { mAdvancedMode = inAdvanced ? 1 : 0; }
    UInt8 GetAdvancedMode() const { return mAdvancedMode; }
    SDimension16 GetFullSize() const { return mFullSize; }

    // What the source controller calls, in this order, for a film scan.
    void InitialProgressText();
    void InitialProgBestControl();
    void InitialProgBestControlForm();
    void InitialProgressForm();

    void DrowProgressText();
    // A row's value text (length-prefixed); false for a pane that is no row's value.
    bool GetFScanprogInfo(long inPaneID, unsigned char* outText);
    void SetFScanprogInfo(long inPaneID, const unsigned char* inText);
    // The disclosure control turned over: the table folded or unfolded, the state saved.
    void OnTransformProgDialog();
    void SetUIOffFilmScanDialog();

    // The fold state in the settings file: 0 folded, 1 unfolded. A state that cannot be read
    // is written as 0 and read as 0; failures to write are not told.
    static long GetProgressState();
    static void SetProgressState(long inState);
    // The dialog's height below the separator's top, + 2.
    static long GetSeparatlocation();

protected:
    void FinishCreateSelf() override;

private:
    void ApplyFold(bool inUnfolded);

    CScanner* mScanner = nullptr;
    UInt8 mAdvancedMode = 0;
    SDimension16 mFullSize{0, 0};
};
