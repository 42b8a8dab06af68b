// Korvex: the custom-size editor, window 138 (opened from the advanced page: the destination
// pop-up 'CusY' chooses print or screen sizes) and 139 (from the simple page: the purpose's
// units decide, and the units menu is 17003 for print or 17004 for screen).
//
// The list 'Seru' shows the sizes of the destination; the fields and the units pop-up show the
// size being made or the one selected. Add takes the fields as a new size (or replaces the one
// of the same name), Delete removes the selected one, Save hands the lists to the page and Close
// forgets them. The destination and units menus are filled from the window's table when it opens.

resource 'MENU' (17003, "Print units") { title "Units"; item "Centimetres"; item "Inches"; }
resource 'MENU' (17004, "Screen units") { title "Units"; item "Pixels"; }
resource 'MENU' (17005, "Custom size destinations") { title "Use for"; item "Printing"; item "Screen or Web"; }

resource 'WIND' (138) { bounds 120, 200, 420, 700; proc movableDBoxProc; goAway true; title "Custom Output Sizes"; position alertPositionParentWindowScreen; }
resource 'PPob' (138, "Custom sizes, advanced") {
    object 'CSwi' {
        window { layer regular; attributes closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'stxt' {
            pane { id 'Cap1'; size 200, 16; location 16, 12; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Your output sizes";
        }
        object 'capt' {
            pane { id 'Well'; size 204, 204; location 16, 34; }
            pstring ""; int16 0;
            object 'FrmA' { attachment { message 811; executeHost false; } uint32 1; int8 0; }
        }
        object 'kLst' {
            pane { id 'Seru'; size 200, 200; location 18, 36; }
            view { }
            uint32 0, 0, 20, 200, 0;
            int16 20, 16001;
        }
        object 'stxt' {
            pane { id 'Cap2'; size 84, 16; location 240, 38; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Use for:";
        }
        object 'popb' {
            pane { id 'CusY'; size 154, 20; location 330, 36; }
            ostype 'CUSY'; int32 1, 0, 0; int16 400, 16001; pstring ""; int16 17005;
        }
        object 'stxt' {
            pane { id 'Cap3'; size 84, 16; location 240, 75; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Name:";
        }
        object 'LVet' {
            pane { id 'Taru'; size 154, 22; location 330, 72; }
            ostype 'TARU'; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 63; int8 0;
            uint32 0;
        }
        object 'stxt' {
            pane { id 'Cap4'; size 84, 16; location 240, 109; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Width:";
        }
        object 'LVet' {
            pane { id 'Haba'; size 80, 22; location 330, 106; }
            ostype 'HABA'; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 8; int8 0;
            uint32 1;
        }
        object 'stxt' {
            pane { id 'Cap5'; size 84, 16; location 240, 143; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Height:";
        }
        object 'LVet' {
            pane { id 'Taka'; size 80, 22; location 330, 140; }
            ostype 'TAKA'; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 8; int8 0;
            uint32 1;
        }
        object 'stxt' {
            pane { id 'Cap6'; size 84, 16; location 240, 176; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Units:";
        }
        object 'popb' {
            pane { id 'Cont'; size 154, 20; location 330, 174; }
            ostype 'CONT'; int32 1, 0, 0; int16 400, 16001; pstring ""; int16 17003;
        }
        object 'push' {
            pane { id 'Saku'; size 74, 22; location 330, 214; }
            ostype 'SAKU'; int32 0, 0, 1; int16 368, 0; pstring "Delete"; bool false;
        }
        object 'push' {
            pane { id 'Tuka'; size 74, 22; location 410, 214; }
            ostype 'TUKA'; int32 0, 0, 1; int16 368, 0; pstring "Add"; bool false;
        }
        object 'sepl' {
            pane { id 'Sep1'; size 468, 1; location 16, 254; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'push' {
            pane { id 'Toji'; size 90, 22; location 294, 266; }
            ostype 'TOJI'; int32 0, 0, 1; int16 368, 0; pstring "Close"; bool false;
        }
        object 'push' {
            pane { id 'Hozo'; size 90, 22; location 394, 266; }
            ostype 'HOZO'; int32 0, 0, 1; int16 368, 0; pstring "Save"; bool true;
        }
    }
}
resource 'RidL' (138) { pane 'Taru', 'Haba', 'Taka', 'Cont', 'CusY', 'Hozo', 'Saku', 'Tuka', 'Toji'; }

resource 'WIND' (139) { bounds 120, 200, 420, 700; proc movableDBoxProc; goAway true; title "Custom Output Sizes"; position alertPositionParentWindowScreen; }
resource 'PPob' (139, "Custom sizes, simple") {
    object 'CSwi' {
        window { layer regular; attributes closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'stxt' {
            pane { id 'Cap1'; size 200, 16; location 16, 12; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Your output sizes";
        }
        object 'capt' {
            pane { id 'Well'; size 204, 204; location 16, 34; }
            pstring ""; int16 0;
            object 'FrmA' { attachment { message 811; executeHost false; } uint32 1; int8 0; }
        }
        object 'kLst' {
            pane { id 'Seru'; size 200, 200; location 18, 36; }
            view { }
            uint32 0, 0, 20, 200, 0;
            int16 20, 16001;
        }
        object 'stxt' {
            pane { id 'Cap3'; size 84, 16; location 240, 39; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Name:";
        }
        object 'LVet' {
            pane { id 'Taru'; size 154, 22; location 330, 36; }
            ostype 'TARU'; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 63; int8 0;
            uint32 0;
        }
        object 'stxt' {
            pane { id 'Cap4'; size 84, 16; location 240, 73; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Width:";
        }
        object 'LVet' {
            pane { id 'Haba'; size 80, 22; location 330, 70; }
            ostype 'HABA'; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 8; int8 0;
            uint32 1;
        }
        object 'stxt' {
            pane { id 'Cap5'; size 84, 16; location 240, 107; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Height:";
        }
        object 'LVet' {
            pane { id 'Taka'; size 80, 22; location 330, 104; }
            ostype 'TAKA'; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 8; int8 0;
            uint32 1;
        }
        object 'stxt' {
            pane { id 'Cap6'; size 84, 16; location 240, 140; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Units:";
        }
        object 'popb' {
            pane { id 'Cont'; size 154, 20; location 330, 138; }
            ostype 'CONT'; int32 1, 0, 0; int16 400, 16001; pstring ""; int16 17003;
        }
        object 'push' {
            pane { id 'Saku'; size 74, 22; location 330, 178; }
            ostype 'SAKU'; int32 0, 0, 1; int16 368, 0; pstring "Delete"; bool false;
        }
        object 'push' {
            pane { id 'Tuka'; size 74, 22; location 410, 178; }
            ostype 'TUKA'; int32 0, 0, 1; int16 368, 0; pstring "Add"; bool false;
        }
        object 'sepl' {
            pane { id 'Sep1'; size 468, 1; location 16, 254; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'push' {
            pane { id 'Toji'; size 90, 22; location 294, 266; }
            ostype 'TOJI'; int32 0, 0, 1; int16 368, 0; pstring "Close"; bool false;
        }
        object 'push' {
            pane { id 'Hozo'; size 90, 22; location 394, 266; }
            ostype 'HOZO'; int32 0, 0, 1; int16 368, 0; pstring "Save"; bool true;
        }
    }
}
resource 'RidL' (139) { pane 'Taru', 'Haba', 'Taka', 'Cont', 'Hozo', 'Saku', 'Tuka', 'Toji'; }
