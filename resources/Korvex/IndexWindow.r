// Korvex: the index sheet of a film holder. The index window (601, class 'IndW') shows the sheet
// in its image pane 'ImgX' while it is built, each frame appearing in its cell; 'OfNe' hands the
// sheet on, 'OfBa' discards it (Return and Enter press the one, Escape and Command-period the
// other). Dialog 602 ends a sheet's transfer while the scanning window is shown ('IFni').
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields (a push button's default flag).

// The frame numbers under the pictures of a sheet; the size is fitted to each label box.
resource 'Txtr' (16013, "Index sheet labels") { size 24; justification center; color 0x0000, 0x0000, 0x0000; font "Helvetica"; }

// Item 1: the title of the scan dialog while a sheet is transferred.
resource 'STR#' (17003, "Index sheet transfer") {
    "Transferring the Index Sheet";
}

resource 'WIND' (601) { bounds 60, 120, 640, 548; proc documentProc; goAway true; title "Film Index Sheet"; position alertPositionParentWindowScreen; }
resource 'PPob' (601, "Index window") {
    object 'IndW' {
        window { layer regular; attributes regular closeBox titleBar targetable enabled getSelectClick eraseOnUpdate; }
        object 'view' {
            pane { id 'ImgX'; size 404, 506; location 12, 12; }
            view { }
        }
        object 'push' {
            pane { id 'OfBa'; size 96, 20; location 216, 544; }
            ostype 'OfBa'; int32 0, 0, 1; int16 368, 0; pstring "Discard"; bool false;
        }
        object 'push' {
            pane { id 'OfNe'; size 96, 20; location 320, 544; }
            ostype 'OfNe'; int32 0, 0, 1; int16 368, 0; pstring "Use Sheet"; bool true;
        }
    }
}
resource 'RidL' (601) { pane 'OfNe', 'OfBa'; }

resource 'WIND' (602) { bounds 120, 200, 236, 600; proc movableDBoxProc; title "Index Sheet"; position alertPositionParentWindowScreen; }
resource 'PPob' (602, "Index sheet transferred") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 'IFni', 0;
        object 'stxt' {
            pane { id 'IFtx'; size 360, 48; location 20, 16; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "The index sheet of the film frames has been transferred.";
        }
        object 'push' {
            pane { id 'IFni'; size 80, 20; location 300, 80; }
            ostype 'IFni'; int32 0, 0, 1; int16 368, 0; pstring "OK"; bool true;
        }
    }
}
