// Korvex: the progress window of a final scan (window 200), which a client that leaves
// CAP_INDICATORS on sees while the memory transfer runs. The source controller sets the bar
// 'Prog' (0 to 100) and the percentage text 'Perc'; Cancel ('Halt') sends the controller's
// cancel command (-1000), and Escape and Command-period press it too.
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields (a progress bar's indeterminate flag, a push button's default flag).

resource 'WIND' (200) { bounds 120, 200, 236, 600; proc movableDBoxProc; title "Scanning"; position alertPositionParentWindowScreen; }
resource 'PPob' (200, "Scan progress") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 0, 'Halt';
        object 'stxt' {
            pane { id 'Msg1'; size 280, 16; location 20, 14; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "Scanning the image...";
        }
        object 'stxt' {
            pane { id 'Perc'; size 60, 16; location 320, 14; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "0%";
        }
        object 'pbar' {
            pane { id 'Prog'; size 360, 14; location 20, 42; }
            int32 0, 0, 0, 100; int16 80, 0; pstring ""; bool false;
        }
        object 'push' {
            pane { id 'Halt'; size 80, 20; location 300, 80; }
            int32 -1000, 0, 0, 1; int16 368, 0; pstring "Cancel"; bool false;
        }
    }
}
