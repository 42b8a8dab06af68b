// Korvex: the multi-photo wizard (window 201, class 'mulW'): the image source with its colour
// mode or film type ('Mudb', menus 16031 to 16033), the resolution choices of the glass ('Mulw':
// 'mRs1' to 'mRs3', titled by the window from the scanner's table) or of film ('Mufw': 'mMlp',
// 'mMDi'), descreening ('mMag'), the caption 'MutX', Start ('MuSt') and Cancel ('MuNo'). Every
// control is linked to the window ('RidL' 201).
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields (a pop-up's menu, a push button's default flag).
resource 'WIND' (201) { bounds 100, 200, 360, 580; proc movableDBoxProc; title "Scan Several Photos"; position alertPositionParentWindowScreen; }
resource 'PPob' (201, "Multi-photo wizard") {
    object 'mulW' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        object 'stxt' {
            pane { id 'MutX'; size 340, 32; location 20, 14; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "";
        }
        object 'stxt' {
            pane { id 0; size 100, 16; location 20, 62; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Image source:";
        }
        object 'popb' {
            pane { id 'Mudb'; size 230, 20; location 130, 58; }
            ostype 'Mudb'; int32 1, 0, 0; int16 400, 16001; pstring ""; int16 16033;
        }
        object 'view' {
            pane { id 'Mulw'; size 340, 66; location 20, 92; }
            view { }
            object 'stxt' {
                pane { id 0; size 100, 16; location 0, 2; }
                int32 0, 0, 0, 0; int16 288, 16001; pstring "Resolution:";
            }
            object 'rdbt' {
                pane { id 'mRs1'; size 200, 18; location 110, 0; }
                ostype 'mRs1'; int32 0, 0, 1; int16 370, 16001; pstring "";
            }
            object 'rdbt' {
                pane { id 'mRs2'; size 200, 18; location 110, 22; }
                ostype 'mRs2'; int32 1, 0, 1; int16 370, 16001; pstring "";
            }
            object 'rdbt' {
                pane { id 'mRs3'; size 200, 18; location 110, 44; }
                ostype 'mRs3'; int32 0, 0, 1; int16 370, 16001; pstring "";
            }
            object 'radg' { attachment { } int16 3; ostype 'mRs1', 'mRs2', 'mRs3'; }
        }
        object 'view' {
            pane { id 'Mufw'; size 340, 66; location 20, 92; visible false; }
            view { }
            object 'stxt' {
                pane { id 0; size 100, 16; location 0, 2; }
                int32 0, 0, 0, 0; int16 288, 16001; pstring "Resolution:";
            }
            object 'rdbt' {
                pane { id 'mMlp'; size 220, 18; location 110, 0; }
                ostype 'mMlp'; int32 1, 0, 1; int16 370, 16001; pstring "For viewing (faster)";
            }
            object 'rdbt' {
                pane { id 'mMDi'; size 220, 18; location 110, 22; }
                ostype 'mMDi'; int32 0, 0, 1; int16 370, 16001; pstring "For printing (finer)";
            }
            object 'radg' { attachment { } int16 2; ostype 'mMlp', 'mMDi'; }
        }
        object 'cbox' {
            pane { id 'mMag'; size 230, 18; location 130, 166; }
            ostype 'mMag'; int32 0, 0, 1; int16 369, 16001; pstring "Descreen (printed originals)";
        }
        object 'sepl' {
            pane { id 0; size 348, 1; location 16, 196; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'push' {
            pane { id 'MuNo'; size 90, 22; location 170, 216; }
            ostype 'MuNo'; int32 0, 0, 1; int16 368, 0; pstring "Cancel"; bool false;
        }
        object 'push' {
            pane { id 'MuSt'; size 90, 22; location 270, 216; }
            ostype 'MuSt'; int32 0, 0, 1; int16 368, 0; pstring "Start"; bool true;
        }
    }
}
resource 'RidL' (201) { pane 'Mudb', 'mRs1', 'mRs2', 'mRs3', 'mMlp', 'mMDi', 'mMag', 'MuSt', 'MuNo'; }

// The image sources of the wizard: the glass in colour, grey, black and white, then the two
// film types when the film unit can be used. 16032: the same for the scanners of the other
// sensor.
resource 'MENU' (16031, "Several photos: glass") { title "Source"; item "Color Photos"; item "Grayscale Photos"; item "Black and White Documents"; }
resource 'MENU' (16032, "Several photos: glass, other sensor") { title "Source"; item "Color Photos"; item "Grayscale Photos"; item "Black and White Documents"; }
resource 'MENU' (16033, "Several photos: glass and film") { title "Source"; item "Color Photos"; item "Grayscale Photos"; item "Black and White Documents"; item "Color Negative Film"; item "Color Positive Film"; }
