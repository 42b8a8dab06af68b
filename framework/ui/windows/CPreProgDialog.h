// The small progress dialog of previews, film thumbnails and index sheets (window 209, class
// 'Pred'): a bar 'pPrg', a percentage 'pPrc' and a Cancel button 'PCaB' whose message goes to
// the window that opened the dialog (or which that window hides). Whoever runs the work calls
// SetProgress; the scanner's progress callback opens the dialog through the source controller.
// Escape and Command-period click the Cancel button while it is shown and enabled.
#pragma once

#include "platform/powerplant/LDialogBox.h"

class CPreProgDialog : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = 'Pred';
    static constexpr ResIDT kWindowID = 209;
    static constexpr PaneIDT kCancelButtonID = 'PCaB';

    explicit CPreProgDialog(LStream* inStream);
    ~CPreProgDialog() override;

    // Works on the open window 209 (nothing without one). Without percent a non-zero total
    // becomes the bar's maximum and the bar shows value; with percent the bar shows
    // value × 100 / total (nothing for a zero total). The text shows the same number with "%".
    static void SetProgress(long value, unsigned long total, unsigned char percent);

protected:
    // The window's own finish (no default or cancel button of the dialog box), the bar 0 to 100.
    void FinishCreateSelf() override;
};
