// Layouts of the tone window tests: the expand control's icons (the main window's issue
// authors the driver's own under these ids; make_test_art.py draws these), and a window of
// handle controls: a slider and a histogram control 270 wide, and sliders whose layouts give
// a track without length and a range that ends below its start.
iconfamily (30100) { png "expanded-16.png"; png "expanded-32.png"; }
iconfamily (30200) { png "collapsed-16.png"; png "collapsed-32.png"; }

resource 'WIND' (900) { bounds 80, 80, 200, 380; goAway true; title "Handles"; }
resource 'PPob' (900) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'picd' { pane { id 'Trck'; size 258, 12; location 16, 10; } view { } int16 16110; }
        object 'LVSd' { pane { id 'Sldr'; size 270, 16; location 10, 23; } view { } int32 0, 255, 128; }
        object 'HstC' { pane { id 'Hstc'; size 270, 16; location 10, 50; } view { } }
        object 'LVSd' { pane { id 'Thin'; size 14, 16; location 10, 80; } view { } int32 0, 255, 10; }
        object 'LVSd' { pane { id 'Back'; size 270, 16; location 10, 100; } view { } int32 10, 5, 7; }
    }
}

// The main window the tone windows are made below: a tab group (its first sub-commander) with
// a field, as the scanning window has.
resource 'WIND' (902) { bounds 60, 60, 460, 660; goAway true; title "Velmora Scan"; }
resource 'PPob' (902) {
    object 'tMUI' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'tabg' {
            object 'LVet' {
                pane { id 'Reso'; size 60, 22; location 20, 20; }
                ostype 0; int32 0, 0, 0; int16 272, 0; pstring "300";
                int16 5; int8 1;
                uint32 1;
            }
        }
    }
}

// A brightness and contrast window with neither a channel menu nor an expand control.
resource 'WIND' (903) { bounds 100, 500, 260, 896; proc floatProc; goAway true; title "Plain Tone"; }
resource 'PPob' (903) {
    object 'BrCn' {
        window { layer floating; attributes floating closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'LVSd' { pane { id 'TnBr'; size 270, 16; location 32, 20; } view { } int32 1, 255, 128; }
        object 'LVSd' { pane { id 'TnCo'; size 270, 16; location 32, 60; } view { } int32 1, 255, 128; }
        object 'GamV' { pane { id 'TnV1'; size 100, 100; location 10, 90; } view { } uint32 0; }
    }
}
resource 'RidL' (903) { }

// The preview the eyedroppers pick on and the pointer moves over: an image view of 240 x 160.
resource 'WIND' (904) { bounds 470, 60, 630, 300; goAway false; title "Preview"; }
resource 'PPob' (904) {
    object 'LVwd' {
        window { layer regular; attributes regular titleBar targetable enabled eraseOnUpdate; }
        object 'ImgV' { pane { id 'ImgV'; size 240, 160; location 0, 0; } view { } }
    }
}
