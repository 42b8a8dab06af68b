// Korvex: the floating tone windows of the advanced mode (brightness and contrast 1003, gamma
// 1004), their channel menus, help tags, icons and slider tracks.
//
// Each window's lower part 'vISt' (the curve) is laid out shown, the expand control 'vExp'
// saying so (user constant 1); the window folds it away when it is made, moving 'mItm' (the
// buttons) up by its height. A slider's track picture lies just above the slider, 6 pixels in
// from its left, so that the track's 256 steps run under the handle's 256 places.
//
// Control data: pane; value message, value, minimum, maximum; kind, text traits, title; then
// the class's own fields (an edit field's length and key filter and the driver's field flags;
// a pop-up's menu; a bevel button's behaviour, content, menu and alignment).

// Channel menus: colour tone modes, grey tone modes.
resource 'MENU' (16005, "Colour tone channel") { title "Channel"; item "Master"; item "Red"; item "Green"; item "Blue"; }
resource 'MENU' (5000, "Grey tone channel") { title "Channel"; item "Grey"; }

// Help tags of the tone windows (the histogram, tone-curve and after-adjustment windows take
// the items left empty here).
resource 'STR#' (16104, "Tone window help tags") {
    "";
    "";
    "";
    "";
    "";
    "Chooses what the settings apply to: the master (all colours together), or red, green or blue alone.";   // 6
    "";
    "Sets the contrast. Drag the handle, click the arrows, or type a value from -127 to 127 (0 leaves the contrast as it is).";  // 8
    "Sets the brightness. Drag the handle, click the arrows, or type a value from -127 to 127 (0 leaves the brightness as it is).";  // 9
    "";
    "The reciprocal of the gamma (1 / gamma), from 0.10 to 10.00. Type a value or click the arrows.";       // 11
    "The gamma, from 0.10 to 10.00: above 1.00 the middle tones get lighter, below it darker. Type a value or click the arrows.";  // 12
    "Drag the handle to set the gamma.";                                                                      // 13
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "Shows or hides the curves of the brightness and contrast settings.";                                   // 24
    "Sets the brightness and the contrast back to 0 in the master and in every colour.";                    // 25
    "Closes the window. The settings stay as they are.";                                                     // 26
    "Shows or hides the curves of the gamma settings.";                                                      // 27
    "Sets the gamma back to 1.80 for the master and to 1.00 for red, green and blue.";                      // 28
    "Closes the window. The settings stay as they are.";                                                     // 29
}

// The handles of the sliders and the histogram control, the histogram window's eyedroppers and
// the windows' legends (icons/make_tone_icons.py draws them).
iconfamily (20108) { png "icons/handle-shadow-16.png"; png "icons/handle-shadow-32.png"; }
iconfamily (20109) { png "icons/handle-midtone-16.png"; png "icons/handle-midtone-32.png"; }
iconfamily (20110) { png "icons/handle-highlight-16.png"; png "icons/handle-highlight-32.png"; }
iconfamily (20111) { png "icons/eyedropper-black-16.png"; png "icons/eyedropper-black-32.png"; }
iconfamily (20112) { png "icons/eyedropper-middle-16.png"; png "icons/eyedropper-middle-32.png"; }
iconfamily (20113) { png "icons/eyedropper-white-16.png"; png "icons/eyedropper-white-32.png"; }
iconfamily (20114) { png "icons/gamma-16.png"; png "icons/gamma-32.png"; }
iconfamily (30000) { png "icons/brightness-high-16.png"; png "icons/brightness-high-32.png"; }
iconfamily (30001) { png "icons/brightness-low-16.png"; png "icons/brightness-low-32.png"; }
iconfamily (30002) { png "icons/contrast-high-16.png"; png "icons/contrast-high-32.png"; }
iconfamily (30003) { png "icons/contrast-low-16.png"; png "icons/contrast-low-32.png"; }
iconfamily (30010) { png "icons/threshold-white-16.png"; png "icons/threshold-white-32.png"; }
iconfamily (30020) { png "icons/threshold-black-16.png"; png "icons/threshold-black-32.png"; }
iconfamily (30030) { png "icons/eyedropper-grey-16.png"; png "icons/eyedropper-grey-32.png"; }
iconfamily (30040) { png "icons/colour-16.png"; png "icons/colour-32.png"; }
iconfamily (30050) { png "icons/after-adjustment-16.png"; png "icons/after-adjustment-32.png"; }

// The sliders' tracks (pictures/make_tone_tracks.py draws them).
resource 'PICT' (16110, "Brightness track") { png "pictures/brightness-track.png"; }
resource 'PICT' (16111, "Contrast track") { png "pictures/contrast-track.png"; }
resource 'PICT' (16112, "Gamma track") { png "pictures/gamma-track.png"; }

// Brightness and contrast.
resource 'WIND' (1003) { bounds 90, 40, 490, 436; proc floatProc; goAway true; title "Brightness and Contrast"; }
resource 'PPob' (1003, "Brightness and contrast window") {
    object 'BrCn' {
        window { layer floating; attributes floating closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'stxt' {
            pane { id 'Ccha'; size 58, 16; location 12, 12; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Channel:";
        }
        object 'popb' {
            // The caption stands apart: the popup redraws its own part alone when it changes.
            pane { id 'Chnl'; size 120, 20; location 72, 10; }
            ostype 'Chnl'; int32 1, 1, 4; int16 400, 0; pstring "";
            int16 16005;
        }
        object 'sepl' {
            pane { id 'Sep1'; size 372, 2; location 12, 40; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'stxt' {
            pane { id 'Cbri'; size 120, 16; location 12, 48; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Brightness";
        }
        object 'LVic' {
            pane { id 'bdLi'; size 16, 16; location 14, 66; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'picd' { pane { id 'Tbri'; size 258, 12; location 38, 68; } view { } int16 16110; }
        object 'LVSd' { pane { id 'TnBr'; size 270, 16; location 32, 81; } view { } int32 1, 255, 128; }
        object 'LVic' {
            pane { id 'bhLi'; size 16, 16; location 304, 66; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'LVet' {
            pane { id 'TnBe'; size 40, 22; location 328, 64; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "0";
            int16 4; int8 4;                              // "-127": negative integers
            uint32 1;                                     // tidy
        }
        object 'larr' {
            pane { id 'arBe'; size 13, 24; location 371, 63; }
            ostype 'ArBr'; int32 128, 1, 255; int16 96, 0; pstring "";
        }
        object 'stxt' {
            pane { id 'Ccon'; size 120, 16; location 12, 104; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Contrast";
        }
        object 'LVic' {
            pane { id 'cdLi'; size 16, 16; location 14, 122; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'picd' { pane { id 'Tcon'; size 258, 12; location 38, 124; } view { } int16 16111; }
        object 'LVSd' { pane { id 'TnCo'; size 270, 16; location 32, 137; } view { } int32 1, 255, 128; }
        object 'LVic' {
            pane { id 'chLi'; size 16, 16; location 304, 122; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'LVet' {
            pane { id 'TnCe'; size 40, 22; location 328, 120; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "0";
            int16 4; int8 4;
            uint32 1;
        }
        object 'larr' {
            pane { id 'arCe'; size 13, 24; location 371, 119; }
            ostype 'ArCr'; int32 128, 1, 255; int16 96, 0; pstring "";
        }
        object 'view' {
            pane { id 'vISt'; size 396, 200; location 0, 160; }
            view { }
            object 'sepl' {
                pane { id 'Sep2'; size 372, 2; location 12, 2; }
                ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
            }
            object 'GamV' { pane { id 'TnV1'; size 180, 180; location 108, 12; } view { } uint32 0; }
        }
        object 'view' {
            pane { id 'mItm'; size 396, 40; location 0, 360; }
            view { }
            object 'bbut' {
                pane { id 'vExp'; size 22, 22; location 12, 8; userCon 1; }
                ostype 'vExp'; int32 0, 0, 1; int16 32, 0; pstring "";
                int16 0, 0, 0, 0, 0;                      // push, the icon set by the window
            }
            object 'push' {
                pane { id 'Rset'; size 80, 20; location 212, 9; }
                ostype 'Rset'; int32 0, 0, 1; int16 368, 0; pstring "Reset"; bool false;
            }
            object 'push' {
                pane { id 'Clse'; size 80, 20; location 304, 9; }
                ostype 'Clse'; int32 0, 0, 1; int16 368, 0; pstring "Close"; bool false;
            }
        }
    }
}
resource 'RidL' (1003) { pane 'Chnl', 'Rset', 'Clse', 'vExp', 'TnBe', 'TnCe', 'arBe', 'arCe'; }

// Gamma.
resource 'WIND' (1004) { bounds 90, 460, 474, 856; proc floatProc; goAway true; title "Gamma"; }
resource 'PPob' (1004, "Gamma window") {
    object 'Gama' {
        window { layer floating; attributes floating closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'stxt' {
            pane { id 'Ccha'; size 58, 16; location 12, 12; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Channel:";
        }
        object 'popb' {
            // The caption stands apart: the popup redraws its own part alone when it changes.
            pane { id 'Chnl'; size 120, 20; location 72, 10; }
            ostype 'Chnl'; int32 1, 1, 4; int16 400, 0; pstring "";
            int16 16005;
        }
        object 'sepl' {
            pane { id 'Sep1'; size 372, 2; location 12, 40; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'stxt' {
            pane { id 'Cgam'; size 120, 16; location 12, 48; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Gamma";
        }
        object 'LVic' {
            pane { id 'TCha'; size 16, 16; location 14, 66; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'picd' { pane { id 'Tgam'; size 258, 12; location 38, 68; } view { } int16 16112; }
        object 'LVSd' { pane { id 'TnGa'; size 270, 16; location 32, 81; } view { } int32 10, 1000, 180; }
        object 'stxt' {
            pane { id 'CgaV'; size 62, 16; location 32, 111; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Gamma:";
        }
        object 'LVet' {
            pane { id 'TnMG'; size 50, 22; location 96, 108; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "1.80";
            int16 5; int8 0;                              // decimals: the window's key filter
            uint32 1;
        }
        object 'larr' {
            pane { id 'ArMG'; size 13, 24; location 149, 107; }
            ostype 'ArrM'; int32 0, -1, 1; int16 96, 0; pstring "";
        }
        object 'stxt' {
            pane { id 'CreV'; size 78, 16; location 196, 111; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "1 / Gamma:";
        }
        object 'LVet' {
            pane { id 'TnSG'; size 50, 22; location 276, 108; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "0.56";
            int16 5; int8 0;
            uint32 1;
        }
        object 'larr' {
            pane { id 'ArSG'; size 13, 24; location 329, 107; }
            ostype 'ArrS'; int32 0, -1, 1; int16 96, 0; pstring "";
        }
        object 'view' {
            pane { id 'vISt'; size 396, 200; location 0, 144; }
            view { }
            object 'sepl' {
                pane { id 'Sep2'; size 372, 2; location 12, 2; }
                ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
            }
            object 'GamV' { pane { id 'TnV2'; size 180, 180; location 108, 12; } view { } uint32 0; }
        }
        object 'view' {
            pane { id 'mItm'; size 396, 40; location 0, 344; }
            view { }
            object 'bbut' {
                pane { id 'vExp'; size 22, 22; location 12, 8; userCon 1; }
                ostype 'vExp'; int32 0, 0, 1; int16 32, 0; pstring "";
                int16 0, 0, 0, 0, 0;
            }
            object 'push' {
                pane { id 'Rset'; size 80, 20; location 212, 9; }
                ostype 'Rset'; int32 0, 0, 1; int16 368, 0; pstring "Reset"; bool false;
            }
            object 'push' {
                pane { id 'Clse'; size 80, 20; location 304, 9; }
                ostype 'Clse'; int32 0, 0, 1; int16 368, 0; pstring "Close"; bool false;
            }
        }
    }
}
resource 'RidL' (1004) { pane 'Chnl', 'Rset', 'Clse', 'vExp', 'TnMG', 'TnSG', 'ArMG', 'ArSG'; }
