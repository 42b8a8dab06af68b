// Korvex: the progress dialog of previews, film thumbnails and index sheets (window 209, class
// 'Pred'). Whoever runs the work moves the bar 'pPrg' (0 to 100) and the percentage 'pPrc'; the
// window that opens the dialog either listens to the Cancel button 'PCaB' or hides it.
//
// The dialog is a regular window, not a modal one: the source controller's idle time (which
// stops while a modal window is in front) gives the preview thread its time and delivers the
// window's deferred messages while the dialog is up. The window that opens it is disabled.
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields (the bar's indeterminate flag, a push button's default flag).

resource 'WIND' (209) { bounds 120, 200, 218, 560; proc movableDBoxProc; title "Preview"; position alertPositionParentWindowScreen; }
resource 'PPob' (209, "Progress dialog") {
    object 'Pred' {
        window { layer regular; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 0, 'PCaB';
        object 'pbar' {
            pane { id 'pPrg'; size 260, 14; location 20, 24; }
            ostype 'none'; int32 0, 0, 100;
            int16 80, 0; pstring "";
            bool false;
        }
        object 'stxt' {
            pane { id 'pPrc'; size 48, 16; location 292, 23; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "0%";
        }
        object 'push' {
            pane { id 'PCaB'; size 80, 20; location 260, 62; }
            ostype 'PCaB'; int32 0, 0, 1; int16 368, 0; pstring "Cancel"; bool false;
        }
    }
}
