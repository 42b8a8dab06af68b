// Korvex: the progress window of a multi-scan run (window 203), which the source controller
// shows in place of its own window 200 while the run owns the transfers: the whole-area scan,
// then each area as it is cut and delivered. The multi-scan object writes the text 'MuTx'
// (STR# 17050), the source controller the bar 'Prog' (0 to 100) and the percentage 'Perc'; Cancel
// ('Halt') sends the controller's cancel command (-1000), and Escape and Command-period press it
// too.
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields (a progress bar's indeterminate flag, a push button's default flag).

resource 'WIND' (203) { bounds 120, 200, 236, 620; proc movableDBoxProc; title "Scanning Several Images"; position alertPositionParentWindowScreen; }
resource 'PPob' (203, "Multi-scan progress") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 0, 'Halt';
        object 'stxt' {
            pane { id 'MuTx'; size 320, 16; location 20, 14; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "Scanning the whole glass...";
        }
        object 'stxt' {
            pane { id 'Perc'; size 48, 16; location 352, 14; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "0%";
        }
        object 'pbar' {
            pane { id 'Prog'; size 380, 14; location 20, 42; }
            int32 0, 0, 0, 100; int16 80, 0; pstring ""; bool false;
        }
        object 'push' {
            pane { id 'Halt'; size 80, 20; location 320, 80; }
            int32 -1000, 0, 0, 1; int16 368, 0; pstring "Cancel"; bool false;
        }
    }
}

// The preview progress dialog of a film run (window 202): the holder's preview fills the bar
// 'MuPg' to 70 percent, the frames found on it the rest. Cancel ('MuCl') stops the run.
resource 'WIND' (202) { bounds 120, 200, 236, 620; proc movableDBoxProc; title "Previewing Film"; position alertPositionParentWindowScreen; }
resource 'PPob' (202, "Film preview progress") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 0, 'MuCl';
        object 'stxt' {
            pane { id 'MuTx'; size 380, 16; location 20, 14; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "Previewing the film holder and finding the frames...";
        }
        object 'pbar' {
            pane { id 'MuPg'; size 380, 14; location 20, 42; }
            int32 0, 0, 0, 100; int16 80, 0; pstring ""; bool false;
        }
        object 'push' {
            pane { id 'MuCl'; size 80, 20; location 320, 80; }
            int32 'MuCl', 0, 0, 1; int16 368, 0; pstring "Cancel"; bool false;
        }
    }
}

resource 'RidL' (202) { pane 'MuCl'; }

// The film scan dialog (window 210), shown while each frame of a film run is scanned: the
// progress text 'SPtx', the frame counter 'MNum', the time left 'MlnD', the bar 'Prog' and the
// percentage 'Perc' of the source controller; Cancel ('Halt') sends the controller's cancel
// command (-1000).
resource 'WIND' (210) { bounds 120, 200, 262, 620; proc movableDBoxProc; title "Scanning Film"; position alertPositionParentWindowScreen; }
resource 'PPob' (210, "Film scan progress") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 0, 'Halt';
        object 'stxt' {
            pane { id 'SPtx'; size 260, 16; location 20, 14; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "Scanning the film...";
        }
        object 'stxt' {
            pane { id 'MNum'; size 110, 16; location 290, 14; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "";
        }
        object 'pbar' {
            pane { id 'Prog'; size 320, 14; location 20, 42; }
            int32 0, 0, 0, 100; int16 80, 0; pstring ""; bool false;
        }
        object 'stxt' {
            pane { id 'Perc'; size 50, 16; location 352, 41; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "0%";
        }
        object 'stxt' {
            pane { id 'MlnD'; size 280, 16; location 20, 70; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "";
        }
        object 'push' {
            pane { id 'Halt'; size 80, 20; location 320, 106; }
            int32 -1000, 0, 0, 1; int16 368, 0; pstring "Cancel"; bool false;
        }
    }
}

// The texts of windows 203, 202 and 210. Item 1: the whole-area scan (also the film scan's text
// of a film unit with frame tables). Item 2: a run whose areas
// were found on the glass, with the area count, the current area and the area count. Item 3: a
// multi-crop run of the user's own frames, with the current area and the area count. Items 4
// to 8: a film run's frames: the progress text, the frame counter (current, count) and the time
// left (under a minute, minutes, over an hour).
resource 'STR#' (17050, "Multi-scan progress") {
    "Scanning...";                                   // 1: the glass, the holder or the frames
    "%u images found: preparing image %u of %u...";  // 2: count, current, count
    "Preparing image %u of %u...";                   // 3: current, count
    "Scanning the film frames...";                   // 4
    "Frame %u of %u";                                // 5: current, count
    "Less than a minute left";                       // 6
    "About %u minutes left";                         // 7: minutes
    "More than an hour left";                        // 8
}
