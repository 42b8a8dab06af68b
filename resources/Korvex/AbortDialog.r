// Korvex: the small dialog that long operations show while they run and poll for a cancel
// (CAbortDialog). The lamp's warm-up before a scan shows it as it is; the automatic area
// detection puts item 1 of STR# 17062 into 'auTo'. The Cancel button 'lpCl' is the dialog's cancel
// button, so Escape and Command-period press it too.
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields (a push button's default flag).

resource 'WIND' (208) { bounds 120, 200, 236, 600; proc movableDBoxProc; title "Please Wait"; position alertPositionParentWindowScreen; }
resource 'PPob' (208, "Abort dialog") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 0, 'lpCl';
        object 'stxt' {
            pane { id 'auTo'; size 360, 48; location 20, 16; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "The scanner's lamp is warming up. The scan starts as soon as the lamp is ready.";
        }
        object 'push' {
            pane { id 'lpCl'; size 80, 20; location 300, 80; }
            ostype 'lpCl'; int32 0, 0, 1; int16 368, 0; pstring "Cancel"; bool false;
        }
    }
}

// The automatic area detection's text in the abort dialog: item 1 while it looks at the glass.
resource 'STR#' (17062, "Automatic area detection") {
    "Looking for a film holder on the glass. Click Cancel to stop.";
}
