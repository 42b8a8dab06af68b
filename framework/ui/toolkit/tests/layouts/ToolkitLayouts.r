// Layouts of the toolkit tests: driver windows of every layer, number fields, tab controls,
// flat and picture buttons and an icon control. make_test_art.py draws the icons and pictures.
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields.

resource 'tab#' (700) { tab "Input"; tab "Output"; tab "Correction"; }
resource 'tab#' (701) { tab "Frame 1"; tab "Frame 2"; tab "Frame 3"; tab "Frame 4"; }

iconfamily (17000) { png "zoom-16.png"; png "zoom-32.png"; }
iconfamily (17001) { png "zoom-hover-16.png"; png "zoom-hover-32.png"; }
iconfamily (17002) { png "zoom-plus-16.png"; png "zoom-plus-32.png"; }
resource 'PICT' (17100, "Scan plate") { png "scan-plate.png"; }
resource 'PICT' (17101, "Scan plate mask") { png "scan-plate-mask.png"; }

// A regular driver window with number fields: width (tidy), height (tidy, may stay empty) and a
// name (no tidying), and a default button.
resource 'WIND' (700) { bounds 60, 60, 220, 420; goAway true; title "Output Size"; }
resource 'PPob' (700) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled zoomable eraseOnUpdate; }
        object 'LVet' {
            pane { id 'Wdth'; size 80, 22; location 100, 16; }
            ostype 'Wdth'; int32 0, 0, 0; int16 272, 0; pstring "8.5";
            int16 8; int8 0;
            uint32 1;                                     // tidy
        }
        object 'LVet' {
            pane { id 'Hght'; size 80, 22; location 100, 48; }
            ostype 'Hght'; int32 0, 0, 0; int16 272, 0; pstring "11";
            int16 8; int8 0;
            uint32 3;                                     // tidy, may stay empty
        }
        object 'LVet' {
            pane { id 'Name'; size 160, 22; location 100, 80; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "Letter";
            int16 10; int8 0;
            uint32 0;
        }
        object 'stxt' {
            pane { id 'Cwid'; size 80, 16; location 12, 19; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Width:";
        }
        object 'stxt' {
            pane { id 'Chgt'; size 80, 16; location 12, 51; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Height:";
        }
        object 'push' {
            pane { id 'OKbt'; size 80, 20; location 270, 124; }
            ostype 'OKbt'; int32 0, 0, 1; int16 368, 0; pstring "OK"; bool true;
        }
    }
}

// A floating driver window (a tool palette).
resource 'WIND' (701) { bounds 60, 460, 200, 620; proc floatProc; goAway true; title "Tools"; }
resource 'PPob' (701) {
    object 'LVwd' {
        window { layer floating; attributes floating closeBox titleBar enabled eraseOnUpdate; }
    }
}

// A driver window that is neither regular nor floating: a movable modal dialog.
resource 'WIND' (702) { bounds 260, 60, 360, 260; proc movableDBoxProc; title "Plain"; }
resource 'PPob' (702) {
    object 'LVwd' {
        window { layer modal; attributes modal titleBar targetable enabled; }
    }
}

// Tab controls: one along the top (large tabs, the tab list 700) and one down the right side
// in the film thumbnail colours (vertical, no bottom shadow, the tab list 701).
resource 'WIND' (703) { bounds 60, 60, 400, 640; goAway true; title "Tabs"; }
resource 'PPob' (703) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; userCon 1; }
        object 'lvTb' {
            pane { id 'Tabs'; size 340, 200; location 16, 16; }
            view { }
            ostype 'TabV'; int32 700, 0, 0;
            int16 128, 16011; pstring "";
            uint32 0;                                     // north
            rgb 0xDDDD, 0xDDDD, 0xE4E4;                   // panel and selected tab
            rgb 0xBBBB, 0xBBBB, 0xC4C4;                   // the other tabs
            rgb 0xEEEE, 0xEEEE, 0xF2F2;                   // content
            uint32 0;
        }
        object 'lvTb' {
            pane { id 'Thmb'; size 180, 300; location 380, 16; }
            view { }
            ostype 'TnTb'; int32 701, 0, 0;
            int16 128, 16012; pstring "";
            uint32 3;                                     // east, no bottom shadow
            rgb 0x2222, 0x2222, 0x2222;
            rgb 0x4F4F, 0x4F4F, 0x4F4F;
            rgb 0xAAAA, 0xAAAA, 0xAAAA;
            uint32 0;
        }
    }
}

// Flat buttons (large icons in a 40 x 40 frame, small ones in 24 x 24), a picture button and an
// icon control.
resource 'WIND' (704) { bounds 80, 80, 240, 440; goAway true; title "Buttons"; }
resource 'PPob' (704) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'fBut' {
            pane { id 'Zoom'; size 40, 40; location 16, 16; }
            ostype 'Zoom'; int32 0, 0, 1; int16 0, 0; pstring "";
            int16 0, 0, 0, 0, 0;                          // push, text only until the icon comes
            int16 0, 17000, 17001, 1, 0;                  // options, icon, hovered, 32 pixels, no alternative
        }
        object 'fBut' {
            pane { id 'Zsml'; size 24, 24; location 72, 24; }
            ostype 'Zsml'; int32 0, 0, 1; int16 0, 0; pstring "";
            int16 0, 0, 0, 0, 0;
            int16 0, 17000, 17001, 0, 17002;              // 16 pixels, alternative hovered icon
        }
        object 'pBut' {
            pane { id 'Scan'; size 120, 40; location 120, 20; }
            ostype 'Scan'; int32 0, 0, 1;
            int16 17100, 17101, 16011; pstring "Scan";
        }
        object 'LVic' {
            pane { id 'Icon'; size 32, 32; location 280, 20; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring "";
            int16 0;
        }
    }
}

// Help tags: a described button, a described view whose caption has no row of its own, a
// described button that is disabled, and a pane with no row.
resource 'STR#' (705, "Help tags") { "Starts the scan."; "The output size."; "Never shown."; }
resource 'WIND' (705) { bounds 300, 460, 440, 760; goAway true; title "Help Tags"; }
resource 'PPob' (705) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'push' {
            pane { id 'Scan'; size 80, 20; location 200, 100; }
            ostype 'Scan'; int32 0, 0, 1; int16 368, 0; pstring "Scan"; bool false;
        }
        object 'view' {
            pane { id 'Size'; size 160, 60; location 10, 10; }
            view { image 160, 60; }
            object 'stxt' {
                pane { id 'Capt'; size 120, 16; location 10, 10; }
                int32 0, 0, 0, 0; int16 288, 0; pstring "Width:";
            }
        }
        object 'push' {
            pane { id 'Gone'; size 80, 20; location 200, 10; enabled false; }
            ostype 'Gone'; int32 0, 0, 1; int16 368, 0; pstring "Gone"; bool false;
        }
        object 'stxt' {
            pane { id 'Bare'; size 80, 16; location 10, 100; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Plain";
        }
    }
}

// Frames: each kind on a caption with its text drawn, a group box whose text takes the whole
// frame, an edit-text frame on a plain pane (no caption to draw), and a caption whose text the
// frame does not draw. Caption data: the title, then its text traits.
resource 'WIND' (706) { bounds 80, 80, 300, 440; goAway true; title "Frames"; }
resource 'PPob' (706) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'capt' {
            pane { id 'Well'; size 160, 40; location 10, 10; }
            pstring "A recessed well"; int16 0;
            object 'FrmA' { attachment { message 811; executeHost false; } uint32 0; int8 1; }
        }
        object 'capt' {
            pane { id 'Edit'; size 160, 40; location 190, 10; }
            pstring "An edit frame whose caption wraps inside"; int16 0;
            object 'FrmA' { attachment { message 811; executeHost false; } uint32 1; int8 1; }
        }
        object 'view' {                                   // scrolled: local is not port
            pane { id 'Scrl'; size 170, 80; location 10, 64; }
            view { image 300, 200; scroll 4, 6; }
            object 'capt' {
                pane { id 'Grup'; size 160, 60; location 10, 12; }
                pstring "A primary group with its text at the very edge"; int16 0;
                object 'FrmA' { attachment { message 811; executeHost false; } uint32 2; int8 1; }
            }
        }
        object 'pane' {
            pane { id 'Pane'; size 160, 40; location 190, 70; }
            object 'FrmA' { attachment { message 811; executeHost false; } uint32 1; int8 1; }
        }
        object 'capt' {
            pane { id 'Mute'; size 160, 40; location 190, 130; }
            pstring "Never drawn"; int16 0;
            object 'FrmA' { attachment { message 811; executeHost false; } uint32 1; int8 0; }
        }
    }
}

// A window of the class library's own class with a close box: not a driver window.
resource 'WIND' (707) { bounds 120, 120, 220, 360; goAway true; title "Not Ours"; }
resource 'PPob' (707) {
    object 'wind' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
    }
}

// An abort dialog laid out as the driver's: a notice and the Cancel button 'lpCl'.
resource 'WIND' (708) { bounds 120, 200, 236, 600; proc movableDBoxProc; title "Please Wait"; }
resource 'PPob' (708) {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 0, 'lpCl';
        object 'stxt' {
            pane { id 'Note'; size 360, 48; location 20, 16; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "Finding the image area.";
        }
        object 'push' {
            pane { id 'lpCl'; size 80, 20; location 300, 80; }
            ostype 'lpCl'; int32 0, 0, 1; int16 368, 0; pstring "Cancel"; bool false;
        }
    }
}

// A simple list of output sizes (rows of 16 pixels, six in sight) beside a number field.
resource 'Txtr' (709, "List lines") { size 11; font "Lucida Grande"; }
resource 'WIND' (709) { bounds 100, 100, 260, 420; goAway true; title "Custom Sizes"; }
resource 'PPob' (709) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'kLst' {
            pane { id 'List'; size 160, 96; location 16, 16; }
            view { }
            uint32 0, 0, 16, 160, 0;                      // no rows or columns of the table's own
            int16 16, 709;                                // row height, text traits
        }
        object 'LVet' {
            pane { id 'Wdth'; size 80, 22; location 200, 16; }
            ostype 'Wdth'; int32 0, 0, 0; int16 272, 0; pstring "8.5";
            int16 8; int8 0;
            uint32 1;
        }
    }
}

// Group boxes (registered as 'sVew' by the tests): a blue one with a title and two panes in
// it, one with an empty title, and one whose title is wider than its frame.
resource 'WIND' (710) { bounds 80, 80, 340, 560; goAway true; title "Group Boxes"; }
resource 'PPob' (710) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'sVew' {
            pane { id 'Grup'; size 220, 140; location 16, 16; }
            view { }
            rgb 0x2222, 0x5555, 0xAAAA; pstring "Output Size";
            object 'stxt' {
                pane { id 'Note'; size 180, 16; location 16, 40; }
                int32 0, 0, 0, 0; int16 288, 0; pstring "8.5 x 11 inches";
            }
        }
        object 'sVew' {
            pane { id 'Empt'; size 180, 80; location 260, 16; }
            view { }
            rgb 0x9999, 0x3333, 0x3333; pstring "";
        }
        object 'sVew' {
            pane { id 'Wide'; size 120, 80; location 260, 120; }
            view { }
            rgb 0x3333, 0x7777, 0x3333; pstring "A title far wider than its box";
        }
    }
}

// A view carrying crop frames: its image, 1000 pixels square, is bigger than its frame.
resource 'WIND' (711) { bounds 60, 60, 380, 480; goAway true; title "Crop"; }
resource 'PPob' (711) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'view' {
            pane { id 'Crop'; size 400, 300; location 10, 10; }
            view { image 1000, 1000; }
        }
    }
}

// Curve editors: one with a plotting area of 256 pixels (a polyline) and a small one (the
// stairs).
resource 'WIND' (712) { bounds 60, 60, 360, 500; goAway true; title "Tone Curve"; }
resource 'PPob' (712) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'CvEV' {
            pane { id 'Curv'; size 260, 260; location 10, 10; }
            view { }
        }
        object 'CvEV' {
            pane { id 'Smal'; size 132, 132; location 290, 10; }
            view { }
        }
    }
}

// Gamma views, each with an inside of 148 pixels: histogram and curves, histogram and
// threshold, curves only.
resource 'WIND' (713) { bounds 60, 60, 260, 580; goAway true; title "Gamma"; }
resource 'PPob' (713) {
    object 'LVwd' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'GamV' { pane { id 'Hist'; size 152, 152; location 10, 10; } view { } uint32 1; }
        object 'GamV' { pane { id 'Thre'; size 152, 152; location 180, 10; } view { } uint32 2; }
        object 'GamV' { pane { id 'Curv'; size 152, 152; location 350, 10; } view { } uint32 0; }
    }
}
