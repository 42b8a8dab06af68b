// Korvex: the questions with a "do not show again" box (DialogAlert). Each dialog has the check
// box 'Chek' (linked to the dialog by its 'RidL', so each click reaches the question), the
// default button 'Yes ' and the cancel button ' No '; dialog 304 shows the caller's text in
// 'reTe'. Alert 16004 asks with 301, 16001 with 302, 16002 with 303.
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields (a push button's default flag).

resource 'WIND' (301) { bounds 120, 200, 280, 640; proc movableDBoxProc; title "Large Image"; position alertPositionParentWindowScreen; }
resource 'PPob' (301, "Large image question") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 'Yes ', ' No ';
        object 'stxt' {
            pane { id 'Msg1'; size 400, 64; location 20, 16; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "The image will be 100 MB or larger. Scanning it takes a long time and needs much memory and disk space. Do you want to scan it?";
        }
        object 'cbox' {
            pane { id 'Chek'; size 300, 18; location 20, 92; }
            ostype 'Chek'; int32 0, 0, 1; int16 369, 0; pstring "Do not show this message again";
        }
        object 'push' {
            pane { id ' No '; size 80, 20; location 240, 124; }
            ostype ' No '; int32 0, 0, 1; int16 368, 0; pstring "No"; bool false;
        }
        object 'push' {
            pane { id 'Yes '; size 80, 20; location 340, 124; }
            ostype 'Yes '; int32 0, 0, 1; int16 368, 0; pstring "Yes"; bool true;
        }
    }
}
resource 'RidL' (301) { pane 'Chek'; }

resource 'WIND' (302) { bounds 120, 200, 280, 640; proc movableDBoxProc; title "16-Bit Colour"; position alertPositionParentWindowScreen; }
resource 'PPob' (302, "16-bit mode question") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 'Yes ', ' No ';
        object 'stxt' {
            pane { id 'Msg1'; size 400, 64; location 20, 16; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "This mode scans 16 bits per channel. Some applications cannot open such images, and the file is twice as large. Do you want to scan in this mode?";
        }
        object 'cbox' {
            pane { id 'Chek'; size 300, 18; location 20, 92; }
            ostype 'Chek'; int32 0, 0, 1; int16 369, 0; pstring "Do not show this message again";
        }
        object 'push' {
            pane { id ' No '; size 80, 20; location 240, 124; }
            ostype ' No '; int32 0, 0, 1; int16 368, 0; pstring "No"; bool false;
        }
        object 'push' {
            pane { id 'Yes '; size 80, 20; location 340, 124; }
            ostype 'Yes '; int32 0, 0, 1; int16 368, 0; pstring "Yes"; bool true;
        }
    }
}
resource 'RidL' (302) { pane 'Chek'; }

resource 'WIND' (303) { bounds 120, 200, 280, 640; proc movableDBoxProc; title "Preview Again"; position alertPositionParentWindowScreen; }
resource 'PPob' (303, "Film preview question") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 'Yes ', ' No ';
        object 'stxt' {
            pane { id 'Msg1'; size 400, 64; location 20, 16; }
            int32 0, 0, 0, 0; int16 288, 0;
            pstring "Previewing again discards the film frames shown and the settings made for them. Do you want to preview again?";
        }
        object 'cbox' {
            pane { id 'Chek'; size 300, 18; location 20, 92; }
            ostype 'Chek'; int32 0, 0, 1; int16 369, 0; pstring "Do not show this message again";
        }
        object 'push' {
            pane { id ' No '; size 80, 20; location 240, 124; }
            ostype ' No '; int32 0, 0, 1; int16 368, 0; pstring "No"; bool false;
        }
        object 'push' {
            pane { id 'Yes '; size 80, 20; location 340, 124; }
            ostype 'Yes '; int32 0, 0, 1; int16 368, 0; pstring "Yes"; bool true;
        }
    }
}
resource 'RidL' (303) { pane 'Chek'; }

// The caller's own question.
resource 'WIND' (304) { bounds 120, 200, 280, 640; proc movableDBoxProc; title "Scanner"; position alertPositionParentWindowScreen; }
resource 'PPob' (304, "Question with a text") {
    object 'dlog' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 'Yes ', ' No ';
        object 'stxt' {
            pane { id 'reTe'; size 400, 64; location 20, 16; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "";
        }
        object 'cbox' {
            pane { id 'Chek'; size 300, 18; location 20, 92; }
            ostype 'Chek'; int32 0, 0, 1; int16 369, 0; pstring "Do not show this message again";
        }
        object 'push' {
            pane { id ' No '; size 80, 20; location 240, 124; }
            ostype ' No '; int32 0, 0, 1; int16 368, 0; pstring "No"; bool false;
        }
        object 'push' {
            pane { id 'Yes '; size 80, 20; location 340, 124; }
            ostype 'Yes '; int32 0, 0, 1; int16 368, 0; pstring "Yes"; bool true;
        }
    }
}
resource 'RidL' (304) { pane 'Chek'; }
