// Korvex: the preferences window (133), its four tab panels (1331-1334), the end-of-scan sound
// panel (406) and the scanner test (205).
//
// The tabs 4000 switch the panels 4001 themselves (the panel view listens to them); the window
// hears the tab value too and puts the keyboard focus into the lamp-off time on the last tab.
// The tab titles come from STR# 17002 when the window is made. The profile pop-ups start with
// empty menus: the window fills them from the installed profiles the first time colour
// matching shows.
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields (a push button's default flag; a pop-up's menu; an edit field's length,
// key filter and the driver's field flags).

resource 'Txtr' (16010, "Path text") { size 10; justification left; color 0x3333, 0x3838, 0x4242; font "Lucida Grande"; }
resource 'tab#' (4000, "Preferences tabs") { tab "Preview"; tab "Scanning"; tab "Colour"; tab "Other"; }
resource 'MENU' (16040, "Scanner profiles") { title "Scanner profiles"; }
resource 'MENU' (16041, "Target profiles") { title "Target profiles"; }

resource 'WIND' (133) { bounds 80, 160, 500, 680; proc movableDBoxProc; goAway true; title "Preferences"; position alertPositionParentWindowScreen; }
resource 'PPob' (133, "Preferences window") {
    object 'preW' {
        window { layer modal; attributes closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'tabs' {
            pane { id 4000; size 496, 354; location 12, 12; }
            view { }
            ostype 4000; int32 4000, 0, 0;
            int16 128, 16001; pstring "";
            object 'mpvw' {
                pane { id 4001; size 472, 306; location 12, 40; }
                view { }
                int16 1; int32 4000; bool true;
                int16 4; int16 1331, 1332, 1333, 1334;
            }
        }
        object 'push' {
            pane { id 'pfCL'; size 90, 22; location 318, 384; }
            ostype 901; int32 0, 0, 1; int16 368, 0; pstring "Cancel"; bool false;
        }
        object 'push' {
            pane { id 'pfOK'; size 90, 22; location 418, 384; }
            ostype 900; int32 0, 0, 1; int16 368, 0; pstring "OK"; bool true;
        }
    }
}
resource 'RidL' (133) { pane 'pfOK', 'pfCL'; }

// ---- Tab 1: what a preview does.
resource 'PPob' (1331, "Preferences: preview") {
    object 'view' {
        pane { id 'Pnl1'; size 472, 306; location 0, 0; }
        view { }
        object 'stxt' {
            pane { id 'Cap1'; size 440, 16; location 8, 6; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "When the scanning window opens";
        }
        object 'rdbt' {
            pane { id 'aPTA'; size 420, 18; location 20, 28; }
            ostype 'aPTA'; int32 0, 0, 1; int16 370, 16001; pstring "Preview at once";
        }
        object 'rdbt' {
            pane { id 'aPTC'; size 420, 18; location 20, 50; }
            ostype 'aPTC'; int32 1, 0, 1; int16 370, 16001; pstring "Show the last preview again";
        }
        object 'rdbt' {
            pane { id 'aPTN'; size 420, 18; location 20, 72; }
            ostype 'aPTN'; int32 0, 0, 1; int16 370, 16001; pstring "Do not preview";
        }
        object 'radg' { attachment { } int16 3; ostype 'aPTA', 'aPTC', 'aPTN'; }
        object 'sepl' {
            pane { id 'Sp11'; size 456, 1; location 8, 100; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'stxt' {
            pane { id 'Cap2'; size 440, 16; location 8, 110; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "The scan frame after a preview";
        }
        object 'rdbt' {
            pane { id 'auTo'; size 420, 18; location 20, 132; }
            ostype 'auTo'; int32 1, 0, 1; int16 370, 16001; pstring "Frame the picture automatically";
        }
        object 'rdbt' {
            pane { id 'aCRO'; size 420, 18; location 20, 154; }
            ostype 'aCRO'; int32 0, 0, 1; int16 370, 16001; pstring "Keep the frame drawn before";
        }
        object 'rdbt' {
            pane { id 'aNON'; size 420, 18; location 20, 176; }
            ostype 'aNON'; int32 0, 0, 1; int16 370, 16001; pstring "Frame to the proportions of the output size";
        }
        object 'radg' { attachment { } int16 3; ostype 'auTo', 'aCRO', 'aNON'; }
        object 'sepl' {
            pane { id 'Sp12'; size 456, 1; location 8, 204; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'stxt' {
            pane { id 'Cap3'; size 440, 16; location 8, 214; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Film thumbnails";
        }
        object 'rdbt' {
            pane { id 'BigB'; size 120, 18; location 20, 236; }
            ostype 'BigB'; int32 0, 0, 1; int16 370, 16001; pstring "Large";
        }
        object 'rdbt' {
            pane { id 'MedB'; size 120, 18; location 150, 236; }
            ostype 'MedB'; int32 1, 0, 1; int16 370, 16001; pstring "Medium";
        }
        object 'rdbt' {
            pane { id 'SmaB'; size 120, 18; location 280, 236; }
            ostype 'SmaB'; int32 0, 0, 1; int16 370, 16001; pstring "Small";
        }
        object 'radg' { attachment { } int16 3; ostype 'BigB', 'MedB', 'SmaB'; }
    }
}
resource 'RidL' (1331) { }

// ---- Tab 2: how a scan runs, the scanner test and the end-of-scan sound.
resource 'PPob' (1332, "Preferences: scanning") {
    object 'view' {
        pane { id 'Pnl2'; size 472, 306; location 0, 0; }
        view { }
        object 'stxt' {
            pane { id 'Cap4'; size 440, 16; location 8, 6; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Scanning";
        }
        object 'cbox' {
            pane { id 'aATA'; size 440, 18; location 20, 28; }
            ostype 'aATA'; int32 0, 0, 1; int16 369, 16001; pstring "Adjust the tones automatically after each preview";
        }
        object 'cbox' {
            pane { id 'aCoD'; size 440, 18; location 20, 50; }
            ostype 'aCoD'; int32 0, 0, 1; int16 369, 16001; pstring "Scan documents as colour originals";
        }
        object 'cbox' {
            pane { id 'pBit'; size 440, 18; location 20, 72; }
            ostype 'pBit'; int32 0, 0, 1; int16 369, 16001; pstring "Deliver 16-bit images with their full range";
        }
        object 'cbox' {
            pane { id 'SiCk'; size 440, 18; location 20, 94; }
            ostype 'SiCk'; int32 0, 0, 1; int16 369, 16001; pstring "Quiet mode (the scanner runs slower and quieter)";
        }
        object 'cbox' {
            pane { id 'aAuQ'; size 440, 18; location 20, 116; }
            ostype 'aAuQ'; int32 0, 0, 1; int16 369, 16001; pstring "Close the scanning window after the scan";
        }
        object 'sepl' {
            pane { id 'Sp21'; size 456, 1; location 8, 144; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'mpvw' {
            pane { id 4002; size 456, 96; location 8, 152; }
            view { }
            int16 1; int32 0; bool false;
            int16 1; int16 406;
        }
        object 'sepl' {
            pane { id 'Sp22'; size 456, 1; location 8, 254; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'stxt' {
            pane { id 'Cap5'; size 300, 32; location 8, 266; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Runs the scanner's own hardware test.";
        }
        object 'push' {
            pane { id 'Test'; size 130, 22; location 334, 264; }
            ostype 'Test'; int32 0, 0, 1; int16 368, 0; pstring "Test Scanner..."; bool false;
        }
    }
}
resource 'RidL' (1332) { pane 'SiCk', 'Test'; }

// ---- Tab 3: colour adjustment and the colour profiles.
resource 'PPob' (1333, "Preferences: colour") {
    object 'view' {
        pane { id 'Pnl3'; size 472, 306; location 0, 0; }
        view { }
        object 'stxt' {
            pane { id 'Cap6'; size 440, 16; location 8, 6; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Colour adjustment";
        }
        object 'rdbt' {
            pane { id 'aCSR'; size 440, 18; location 20, 28; }
            ostype 'CSRe'; int32 1, 0, 1; int16 370, 16001; pstring "Adjust the colours for this scanner";
        }
        object 'rdbt' {
            pane { id 'aCSC'; size 440, 18; location 20, 50; }
            ostype 'CSCS'; int32 0, 0, 1; int16 370, 16001; pstring "Match the colours with colour profiles";
        }
        object 'stxt' {
            pane { id 'SouT'; size 110, 16; location 44, 78; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Scanner profile:";
        }
        object 'popb' {
            pane { id 'aSou'; size 300, 20; location 158, 75; }
            ostype 'aSou'; int32 0, 0, 0; int16 400, 16001; pstring ""; int16 16040;
        }
        object 'stxt' {
            pane { id 'TarT'; size 110, 16; location 44, 106; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Target profile:";
        }
        object 'popb' {
            pane { id 'aTar'; size 300, 20; location 158, 103; }
            ostype 'aTar'; int32 0, 0, 0; int16 400, 16001; pstring ""; int16 16041;
        }
        object 'cbox' {
            pane { id 'aMni'; size 400, 18; location 44, 132; }
            ostype 'aMni'; int32 0, 0, 1; int16 369, 16001; pstring "Use the display's profile as the target";
        }
        object 'rdbt' {
            pane { id 'NoCl'; size 440, 18; location 20, 160; }
            ostype 'NoCl'; int32 0, 0, 1; int16 370, 16001; pstring "No colour adjustment";
        }
        object 'radg' { attachment { } int16 3; ostype 'aCSR', 'aCSC', 'NoCl'; }
    }
}
resource 'RidL' (1333) { pane 'aCSR', 'aCSC', 'NoCl'; }

// ---- Tab 4: the folder for temporary files and the lamp.
resource 'PPob' (1334, "Preferences: other") {
    object 'view' {
        pane { id 'Pnl4'; size 472, 306; location 0, 0; }
        view { }
        object 'stxt' {
            pane { id 'Cap7'; size 440, 16; location 8, 6; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Folder for temporary files";
        }
        object 'stxt' {
            pane { id 'TmpF'; size 340, 16; location 20, 32; }
            int32 0, 0, 0, 0; int16 288, 16010; pstring "";
        }
        object 'push' {
            pane { id 'TmpB'; size 90, 22; location 370, 28; }
            ostype 'TmpB'; int32 0, 0, 1; int16 368, 0; pstring "Choose..."; bool false;
        }
        object 'sepl' {
            pane { id 'Sp41'; size 456, 1; location 8, 64; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'view' {
            pane { id 'vaOf'; size 456, 60; location 8, 72; }
            view { }
            object 'stxt' {
                pane { id 'Cap8'; size 440, 16; location 0, 2; }
                int32 0, 0, 0, 0; int16 288, 16003; pstring "Lamp";
            }
            object 'stxt' {
                pane { id 'Cap9'; size 150, 16; location 12, 30; }
                int32 0, 0, 0, 0; int16 288, 16001; pstring "Turn the lamp off after";
            }
            object 'LVet' {
                pane { id 'OfEd'; size 40, 22; location 166, 27; }
                ostype 0; int32 0, 0, 0; int16 272, 0; pstring "16";
                int16 2; int8 1;                              // whole minutes
                uint32 1;                                     // tidy
            }
            object 'larr' {
                pane { id 'OfSp'; size 13, 24; location 209, 26; }
                ostype 'OfSp'; int32 0, -1, 1; int16 96, 0; pstring "";
            }
            object 'stxt' {
                pane { id 'CapA'; size 200, 16; location 230, 30; }
                int32 0, 0, 0, 0; int16 288, 16001; pstring "minutes without use";
            }
        }
    }
}
resource 'RidL' (1334) { pane 'TmpB', 'OfEd', 'OfSp'; }

// ---- The end-of-scan sound panel.
resource 'PPob' (406, "End-of-scan sound") {
    object 'SndD' {
        pane { id 'SndD'; size 456, 96; location 0, 0; }
        view { }
        object 'stxt' {
            pane { id 'PlyM'; size 440, 16; location 0, 2; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Sound";
        }
        object 'cbox' {
            pane { id 'FinS'; size 440, 18; location 12, 24; }
            ostype 'FinS'; int32 0, 0, 1; int16 369, 16001; pstring "Play a sound when a scan ends";
        }
        object 'view' {
            pane { id 'PlyB'; size 444, 30; location 12, 50; }
            view { }
            object 'stxt' {
                pane { id 'FinE'; size 332, 16; location 24, 6; }
                int32 0, 0, 0, 0; int16 288, 16010; pstring "No sound chosen";
            }
            object 'push' {
                pane { id 'FinB'; size 90, 22; location 354, 2; }
                ostype 'FinB'; int32 0, 0, 1; int16 368, 0; pstring "Choose..."; bool false;
            }
        }
    }
}
resource 'RidL' (406) { pane 'FinS', 'FinB'; }

// ---- The scanner test.
resource 'WIND' (205) { bounds 120, 200, 270, 620; proc movableDBoxProc; title "Scanner Test"; position alertPositionParentWindowScreen; }
resource 'PPob' (205, "Scanner test") {
    object 'tsSn' {
        window { layer modal; attributes titleBar targetable enabled eraseOnUpdate; }
        int32 'Star', 'Clos';
        object 'stxt' {
            pane { id 'TsTl'; size 380, 16; location 20, 16; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Test of the %s";
        }
        object 'stxt' {
            pane { id 'dMes'; size 380, 48; location 20, 42; }
            int32 0, 0, 0, 0; int16 288, 16001; pstring "Click Start to test the scanner. Remove any originals from the glass first.";
        }
        object 'push' {
            pane { id 'Clos'; size 90, 22; location 220, 110; }
            ostype 'Clos'; int32 0, 0, 1; int16 368, 0; pstring "Close"; bool false;
        }
        object 'push' {
            pane { id 'Star'; size 90, 22; location 320, 110; }
            ostype 'Star'; int32 0, 0, 1; int16 368, 0; pstring "Start"; bool true;
        }
    }
}
resource 'RidL' (205) { pane 'Star', 'Clos'; }
