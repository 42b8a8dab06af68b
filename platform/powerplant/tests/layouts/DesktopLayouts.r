// A scan-settings dialog for the desktop tests: a check box, a field, a button of its own and
// the default and cancel buttons.
resource 'WIND' (600) { bounds 160, 240, 330, 600; proc movableDBoxProc; title "Velmora Scan Settings"; }

resource 'PPob' (600, "Scan settings") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 'OKbt', 'Cncl';
        object 'cbox' {
            pane { id 'Dscr'; size 160, 18; location 20, 20; }
            ostype 'Dscr'; int32 0, 0, 1;
            int16 369, 0; pstring "Descreen";
        }
        object 'etxt' {
            pane { id 'aRes'; size 120, 22; location 20, 56; }
            ostype 'aRes'; int32 0, 0, 0;
            int16 272, 0; pstring "";
            int16 8; int8 0;
        }
        object 'push' {
            pane { id 'Prev'; size 80, 20; location 20, 130; }
            ostype 'Prev'; int32 0, 0, 1;
            int16 368, 0; pstring "Preview";
            bool false;
        }
        object 'push' {
            pane { id 'Cncl'; size 80, 20; location 176, 130; }
            int32 901; int32 0, 0, 1;                          // msg_Cancel
            int16 368, 0; pstring "Cancel";
            bool false;
        }
        object 'push' {
            pane { id 'OKbt'; size 80, 20; location 268, 130; }
            int32 900; int32 0, 0, 1;                          // msg_OK
            int16 368, 0; pstring "Scan";
            bool true;
        }
    }
}
resource 'RidL' (600) { pane 'Prev'; }

// A document window to sit behind the dialog.
resource 'WIND' (601) { bounds 120, 20, 320, 220; goAway true; title "Velmora Preview"; }

resource 'PPob' (601, "Preview") {
    object 'wind' {
        window { attributes titleBar closeBox targetable enabled eraseOnUpdate; }
        object 'cbox' {
            pane { id 'Behd'; size 160, 18; location 20, 20; }
            ostype 'Behd'; int32 0, 0, 1;
            int16 369, 0; pstring "Show grid";
        }
    }
}
