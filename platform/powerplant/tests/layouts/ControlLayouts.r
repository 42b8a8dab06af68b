// A window of the common controls, as the class library's 'PPob' data holds them, with the
// menu, tab list and text traits they name and the listener links of its controls; and layouts
// whose control data is damaged.
//
// Control data after the pane: value message, value, minimum, maximum (32-bit); then the
// implementation's: control kind (procID), text traits id, title; then the class's own fields.
resource 'MENU' (400) { title "Sizes"; item "Letter"; item "A4"; item "Photo"; }
resource 'tab#' (300) { tab "General"; tab "Film"; tab "Colour"; }
resource 'Txtr' (130) { size 11; style bold; justification right; color 0x2222, 0x2222, 0x8888; }

resource 'WIND' (500) { bounds 80, 80, 440, 620; goAway true; visible true; title "Controls"; }

resource 'PPob' (500, "Common controls") {
    object 'wind' {
        window { attributes titleBar closeBox targetable enabled eraseOnUpdate; }
        object 'capt' {
            pane { id 'Capt'; size 120, 16; location 16, 16; }
            pstring "Resolution:";
            int16 130;
        }
        object 'tabg' {                                        // Tab moves between the fields
            object 'etxt' {
                pane { id 'aRes'; size 80, 22; location 140, 12; }
                ostype 'aRes'; int32 0, 0, 0;
                int16 272, 0; pstring "300";
                int16 5; int8 1;                               // five characters, integers
            }
            object 'etxt' {
                pane { id 'aScl'; size 60, 22; location 464, 56; }
                ostype 'aScl'; int32 0, 0, 0;
                int16 272, 0; pstring "100";
                int16 3; int8 1;
            }
        }
        object 'larr' {
            pane { id 'arSc'; size 13, 24; location 224, 11; }
            ostype 'arSc'; int32 100, 50, 200;
            int16 96, 0; pstring "";
        }
        object 'popb' {
            pane { id 'Size'; size 180, 20; location 260, 12; }
            ostype 'Size'; int32 2, 1, 3;                      // the second item first
            int16 400, 0; pstring "Size:";
            int16 400;
        }
        object 'sepl' {
            pane { id 'Sepa'; size 508, 2; location 16, 44; }
            ostype 'none'; int32 0, 0, 0;
            int16 144, 0; pstring "";
        }
        object 'cbox' {
            pane { id 'Dscr'; size 120, 18; location 16, 56; }
            ostype 'Dscr'; int32 0, 0, 2;
            int16 369, 0; pstring "Descreen";
        }
        object 'rdbt' {
            pane { id 'Rfl '; size 120, 18; location 16, 80; }
            ostype 'Rfl '; int32 1, 0, 1;
            int16 370, 0; pstring "Reflective";
        }
        object 'rdbt' {
            pane { id 'Film'; size 120, 18; location 16, 102; }
            ostype 'Film'; int32 0, 0, 1;
            int16 370, 0; pstring "Film";
        }
        object 'bbut' {
            pane { id 'Bevl'; size 64, 40; location 160, 56; }
            ostype 'Bevl'; int32 0, 0, 1;
            int16 33, 0; pstring "Lock";
            int16 256, 0, 0, 0, 0;                             // toggles, text only, no menu
        }
        object 'slid' {
            pane { id 'Sldr'; size 216, 20; location 240, 60; }
            ostype 'Sldr'; int32 50, 0, 100;
            int16 48, 0; pstring "";
        }
        object 'pbar' {
            pane { id 'Prog'; size 216, 14; location 240, 92; }
            ostype 'none'; int32 40, 0, 100;
            int16 80, 0; pstring "";
            bool false;
        }
        object 'tabs' {
            pane { id 'Tabs'; size 440, 170; location 16, 130; }
            view { }
            ostype 'Tabs'; int32 300, 0, 0;                    // the value names the tab list
            int16 128, 0; pstring "";
        }
        object 'sbar' {
            pane { id 'vScr'; size 16, 170; location 470, 130; }
            ostype 'vScr'; int32 10, 0, 100;
            int16 386, 0; pstring "";
        }
        object 'radg' { attachment { } int16 2; ostype 'Rfl ', 'Film'; }   // one of the two on
        object 'push' {
            pane { id 'OKbt'; size 80, 20; location 440, 320; }
            ostype 'OKbt'; int32 0, 0, 1;
            int16 368, 0; pstring "Scan";
            bool true;                                         // the default button
        }
    }
}
resource 'RidL' (500) { pane 'aRes', 'arSc', 'Size', 'Dscr', 'Rfl ', 'Film', 'Bevl', 'Sldr', 'Tabs', 'vScr', 'OKbt'; }

// A push button whose data ends after its control record.
resource 'PPob' (510, "Cut control") {
    object 'wind' {
        window { attributes titleBar targetable enabled; }
        object 'push' {
            pane { id 'OKbt'; size 80, 20; location 10, 10; }
            ostype 'OKbt'; int32 0, 0, 1;
        }
    }
}
// A check box naming no control kind the Control Manager has.
resource 'PPob' (511, "Unknown kind") {
    object 'wind' {
        window { attributes titleBar targetable enabled; }
        object 'cbox' {
            pane { id 'Dscr'; size 120, 18; location 10, 10; }
            ostype 'Dscr'; int32 0, 0, 1;
            int16 9999, 0; pstring "Descreen";
        }
    }
}
// An edit field whose title runs past the end of its data.
resource 'PPob' (512, "Cut title") {
    object 'wind' {
        window { attributes titleBar targetable enabled; }
        object 'etxt' {
            pane { id 'aRes'; size 80, 22; location 10, 10; }
            ostype 'aRes'; int32 0, 0, 0;
            int16 272, 0; int8 40; hex "3330";
        }
    }
}
resource 'WIND' (510) { bounds 80, 80, 200, 300; title "Cut"; }
resource 'WIND' (511) { bounds 80, 80, 200, 300; title "Kind"; }
resource 'WIND' (512) { bounds 80, 80, 200, 300; title "Title"; }
