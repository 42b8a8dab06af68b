// Korvex: the floating tone windows of the advanced mode (brightness and contrast 1003, gamma
// 1004, histogram 1005, tone curve 1006, threshold 1007, histogram after adjustment 1008), their
// menus, help tags, icons, text traits and slider tracks.
//
// Where a histogram has a slider or the histogram control under it, the histogram view's inside
// (its frame less 2 pixels) is 256 wide and starts 7 pixels right of the control's left edge,
// so that each handle's tip stands on its level's bar.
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
// The tone curve window's kinds of curve.
resource 'MENU' (16006, "Tone curve kind") {
    title "Curve"; item "Straight"; item "Lighter"; item "Darker"; item "More Contrast"; item "Custom";
}

// The readouts' numbers and their headings.
resource 'Txtr' (16014, "Tone readout numbers") { size 11; justification right; color 0x1111, 0x1111, 0x1111; font "Lucida Grande"; }
resource 'Txtr' (16015, "Tone readout headings") { size 10; justification right; color 0x5555, 0x5858, 0x6060; font "Lucida Grande"; }
resource 'Txtr' (16017, "Tone readout values") { size 11; justification left; color 0x1111, 0x1111, 0x1111; font "Lucida Grande"; }
resource 'Txtr' (16016, "Tone readout captions") { size 11; style bold; justification left; color 0x5555, 0x5858, 0x6060; font "Lucida Grande"; }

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
    "The black point: levels at or below it become black. Drag the dark handle, type a level (at least 10 below the white point), or click the eyedropper and then the darkest part of the preview.";  // 15
    "The middle point: the level that becomes middle grey. Drag the grey handle, type a level (at least 5 from the black and white points), or click the eyedropper and then a middle tone of the preview.";  // 16
    "The white point: levels at or above it become white. Drag the light handle, type a level (at least 10 above the black point), or click the eyedropper and then the lightest part of the preview.";  // 17
    "";
    "Chooses a curve to start from: straight, lighter, darker or with more contrast. Drag the curve's points to make it your own.";  // 19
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
    "Click the eyedropper and then a part of the preview that should be neutral grey: red, green and blue are balanced so that it is.";  // 30
    "Sets the black, middle and white points back to 0, 128 and 255 in the master and in every colour, and the colours back to no grey balance.";  // 31
    "Closes the window. The settings stay as they are.";                                                     // 32
    "Sets the curves of the master and of every colour back to straight lines.";                            // 33
    "Closes the window. The curves stay as they are.";                                                       // 34
    "";
    "Closes the window.";                                                                                    // 36
}

// Help tags of the threshold window.
resource 'STR#' (16105, "Threshold window help tags") {
    "Sets the threshold back to the scanner's default.";                                                     // 1
    "The threshold, from 0 to 255: grey levels below it become black, the others white. Type a value or click the arrows.";  // 2
    "Drag the handle to set the threshold. The preview shows the result at once.";                          // 3
    "Closes the window. The threshold stays as it is.";                                                      // 4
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

// Histogram: the histogram of the crop with the three handles under it, the points' fields each
// beside its eyedropper, and the readout of the pixel under the pointer (red, green and blue
// with the grey eyedropper in the colour modes, the grey value in the grey modes).
resource 'WIND' (1005) { bounds 90, 880, 418, 1180; proc floatProc; goAway true; title "Histogram"; }
resource 'PPob' (1005, "Histogram window") {
    object 'Hist' {
        window { layer floating; attributes floating closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'stxt' {
            pane { id 'Ccha'; size 58, 16; location 12, 12; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Channel:";
        }
        object 'popb' {
            pane { id 'Chnl'; size 120, 20; location 72, 10; }
            ostype 'Chnl'; int32 1, 1, 4; int16 400, 0; pstring "";
            int16 16005;
        }
        object 'sepl' {
            pane { id 'Sep1'; size 276, 2; location 12, 40; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'GamV' { pane { id 'TnV3'; size 260, 140; location 20, 50; } view { } uint32 1; }
        object 'HstC' { pane { id 'Hstc'; size 270, 16; location 15, 192; } view { } }
        object 'bbut' {
            pane { id 'TnBB'; size 26, 22; location 20, 216; }
            ostype 'TnBB'; int32 0, 0, 1; int16 32, 0; pstring "";
            int16 256, 0, 0, 0, 0;                        // toggles, the icon set by the window
        }
        object 'LVet' {
            pane { id 'TnHB'; size 38, 22; location 50, 216; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "0";
            int16 3; int8 1;                              // "255": whole numbers
            uint32 1;
        }
        object 'bbut' {
            pane { id 'TnBM'; size 26, 22; location 116, 216; }
            ostype 'TnBM'; int32 0, 0, 1; int16 32, 0; pstring "";
            int16 256, 0, 0, 0, 0;
        }
        object 'LVet' {
            pane { id 'TnHM'; size 38, 22; location 146, 216; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "128";
            int16 3; int8 1;
            uint32 1;
        }
        object 'bbut' {
            pane { id 'TnBW'; size 26, 22; location 212, 216; }
            ostype 'TnBW'; int32 0, 0, 1; int16 32, 0; pstring "";
            int16 256, 0, 0, 0, 0;
        }
        object 'LVet' {
            pane { id 'TnHW'; size 38, 22; location 242, 216; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "255";
            int16 3; int8 1;
            uint32 1;
        }
        object 'sepl' {
            pane { id 'Sep2'; size 276, 2; location 12, 248; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'view' {
            pane { id 'vCol'; size 300, 30; location 0, 256; }
            view { }
            object 'bbut' {
                pane { id 'Gray'; size 26, 22; location 20, 4; }
                ostype 'Gray'; int32 0, 0, 1; int16 32, 0; pstring "";
                int16 256, 0, 0, 0, 0;
            }
            object 'stxt' {
                pane { id 'Cgba'; size 84, 16; location 52, 8; }
                int32 0, 0, 0, 0; int16 288, 0; pstring "Grey point";
            }
            object 'LVic' {
                pane { id 'coSe'; size 16, 16; location 150, 7; }
                ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
            }
            object 'stxt' { pane { id 'Cred'; size 12, 16; location 172, 8; } int32 0, 0, 0, 0; int16 288, 16016; pstring "R"; }
            object 'stxt' { pane { id 'rVal'; size 26, 16; location 185, 8; } int32 0, 0, 0, 0; int16 288, 16017; pstring ""; }
            object 'stxt' { pane { id 'Cgrn'; size 12, 16; location 212, 8; } int32 0, 0, 0, 0; int16 288, 16016; pstring "G"; }
            object 'stxt' { pane { id 'gVal'; size 26, 16; location 225, 8; } int32 0, 0, 0, 0; int16 288, 16017; pstring ""; }
            object 'stxt' { pane { id 'Cblu'; size 12, 16; location 252, 8; } int32 0, 0, 0, 0; int16 288, 16016; pstring "B"; }
            object 'stxt' { pane { id 'bVal'; size 26, 16; location 265, 8; } int32 0, 0, 0, 0; int16 288, 16017; pstring ""; }
        }
        object 'view' {
            pane { id 'vGra'; size 300, 30; location 0, 256; visible false; }
            view { }
            object 'stxt' { pane { id 'Cgry'; size 34, 16; location 212, 8; } int32 0, 0, 0, 0; int16 288, 16016; pstring "Grey"; }
            object 'stxt' { pane { id 'kVal'; size 30, 16; location 250, 8; } int32 0, 0, 0, 0; int16 288, 16017; pstring ""; }
        }
        object 'sepl' {
            pane { id 'Sep3'; size 276, 2; location 12, 290; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'push' {
            pane { id 'Rset'; size 80, 20; location 112, 298; }
            ostype 'Rset'; int32 0, 0, 1; int16 368, 0; pstring "Reset"; bool false;
        }
        object 'push' {
            pane { id 'Clse'; size 80, 20; location 204, 298; }
            ostype 'Clse'; int32 0, 0, 1; int16 368, 0; pstring "Close"; bool false;
        }
    }
}
resource 'RidL' (1005) { pane 'Chnl', 'Rset', 'Clse', 'TnBB', 'TnBM', 'TnBW', 'Gray', 'TnHB', 'TnHM', 'TnHW'; }

// Tone curve: the channel, the kind of curve, and the curve editor.
resource 'WIND' (1006) { bounds 90, 40, 474, 340; proc floatProc; goAway true; title "Tone Curve"; }
resource 'PPob' (1006, "Tone curve window") {
    object 'TCrv' {
        window { layer floating; attributes floating closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'stxt' {
            pane { id 'Ccha'; size 58, 16; location 12, 12; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Channel:";
        }
        object 'popb' {
            pane { id 'Chnl'; size 120, 20; location 72, 10; }
            ostype 'Chnl'; int32 1, 1, 4; int16 400, 0; pstring "";
            int16 16005;
        }
        object 'stxt' {
            pane { id 'Ckin'; size 58, 16; location 12, 40; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Curve:";
        }
        object 'popb' {
            pane { id 'TnSC'; size 120, 20; location 72, 38; }
            ostype 'TnSC'; int32 1, 1, 5; int16 400, 0; pstring "";
            int16 16006;
        }
        object 'sepl' {
            pane { id 'Sep1'; size 276, 2; location 12, 68; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'CvEV' { pane { id 'TnEC'; size 260, 260; location 20, 78; } view { } }
        object 'sepl' {
            pane { id 'Sep2'; size 276, 2; location 12, 346; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'push' {
            pane { id 'Rset'; size 80, 20; location 112, 354; }
            ostype 'Rset'; int32 0, 0, 1; int16 368, 0; pstring "Reset"; bool false;
        }
        object 'push' {
            pane { id 'Clse'; size 80, 20; location 204, 354; }
            ostype 'Clse'; int32 0, 0, 1; int16 368, 0; pstring "Close"; bool false;
        }
    }
}
resource 'RidL' (1006) { pane 'Chnl', 'Rset', 'Clse', 'TnSC'; }

// Threshold: the grey histogram with the threshold marked, the slider on its black-to-white
// track between the black and white legends, and the threshold's field with its arrows.
resource 'WIND' (1007) { bounds 90, 460, 358, 800; proc floatProc; goAway true; title "Threshold"; }
resource 'PPob' (1007, "Threshold window") {
    object 'Hftn' {
        window { layer floating; attributes floating closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'GamV' { pane { id 'TnV3'; size 260, 130; location 40, 14; } view { } uint32 2; }
        object 'LVic' {
            pane { id 'blaI'; size 16, 16; location 16, 152; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'picd' { pane { id 'Ttrk'; size 258, 12; location 41, 154; } view { } int16 16110; }
        object 'LVSd' { pane { id 'HtSS'; size 270, 16; location 35, 167; } view { } int32 0, 255, 128; }
        object 'LVic' {
            pane { id 'whtI'; size 16, 16; location 308, 152; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'stxt' {
            pane { id 'Cthv'; size 70, 16; location 100, 201; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Threshold:";
        }
        object 'LVet' {
            pane { id 'bwEd'; size 40, 22; location 172, 198; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "128";
            int16 3; int8 1;
            uint32 3;                                     // tidied, an empty text left for the check to refuse
        }
        object 'larr' {
            pane { id 'bwAr'; size 13, 24; location 215, 197; }
            ostype 'bwAr'; int32 128, 0, 255; int16 96, 0; pstring "";
        }
        object 'sepl' {
            pane { id 'Sep1'; size 316, 2; location 12, 230; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'push' {
            pane { id 'Rset'; size 80, 20; location 152, 238; }
            ostype 'Rset'; int32 0, 0, 1; int16 368, 0; pstring "Reset"; bool false;
        }
        object 'push' {
            pane { id 'Clse'; size 80, 20; location 244, 238; }
            ostype 'Clse'; int32 0, 0, 1; int16 368, 0; pstring "Close"; bool false;
        }
    }
}
resource 'RidL' (1007) { pane 'Rset', 'Clse', 'bwEd', 'bwAr'; }

// Histogram after adjustment: the total curves over the displayed preview's histogram, and the
// pixel under the pointer before and after the adjustment.
resource 'WIND' (1008) { bounds 440, 880, 788, 1180; proc floatProc; goAway true; title "Histogram After Adjustment"; }
resource 'PPob' (1008, "Histogram after adjustment window") {
    object 'AHst' {
        window { layer floating; attributes floating closeBox titleBar targetable enabled eraseOnUpdate; }
        object 'stxt' {
            pane { id 'Ccha'; size 58, 16; location 12, 12; }
            int32 0, 0, 0, 0; int16 288, 0; pstring "Channel:";
        }
        object 'popb' {
            pane { id 'Chnl'; size 120, 20; location 72, 10; }
            ostype 'Chnl'; int32 1, 1, 4; int16 400, 0; pstring "";
            int16 16005;
        }
        object 'sepl' {
            pane { id 'Sep1'; size 276, 2; location 12, 40; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'GamV' { pane { id 'TnV3'; size 260, 180; location 20, 50; } view { } uint32 1; }
        object 'sepl' {
            pane { id 'Sep2'; size 276, 2; location 12, 240; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'LVic' {
            pane { id 'seTo'; size 16, 16; location 20, 266; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'view' {
            pane { id 'vCol'; size 300, 56; location 0, 248; }
            view { }
            object 'stxt' { pane { id 'Hred'; size 44, 14; location 130, 2; } int32 0, 0, 0, 0; int16 288, 16015; pstring "Red"; }
            object 'stxt' { pane { id 'Hgrn'; size 44, 14; location 180, 2; } int32 0, 0, 0, 0; int16 288, 16015; pstring "Green"; }
            object 'stxt' { pane { id 'Hblu'; size 44, 14; location 230, 2; } int32 0, 0, 0, 0; int16 288, 16015; pstring "Blue"; }
            object 'stxt' { pane { id 'Cbef'; size 60, 16; location 48, 18; } int32 0, 0, 0, 0; int16 288, 0; pstring "Before:"; }
            object 'stxt' { pane { id 'toBr'; size 44, 16; location 130, 18; } int32 0, 0, 0, 0; int16 288, 16014; pstring ""; }
            object 'stxt' { pane { id 'toBg'; size 44, 16; location 180, 18; } int32 0, 0, 0, 0; int16 288, 16014; pstring ""; }
            object 'stxt' { pane { id 'toBb'; size 44, 16; location 230, 18; } int32 0, 0, 0, 0; int16 288, 16014; pstring ""; }
            object 'stxt' { pane { id 'Caft'; size 60, 16; location 48, 36; } int32 0, 0, 0, 0; int16 288, 0; pstring "After:"; }
            object 'stxt' { pane { id 'toAr'; size 44, 16; location 130, 36; } int32 0, 0, 0, 0; int16 288, 16014; pstring ""; }
            object 'stxt' { pane { id 'toAg'; size 44, 16; location 180, 36; } int32 0, 0, 0, 0; int16 288, 16014; pstring ""; }
            object 'stxt' { pane { id 'toAb'; size 44, 16; location 230, 36; } int32 0, 0, 0, 0; int16 288, 16014; pstring ""; }
        }
        object 'view' {
            pane { id 'vGra'; size 300, 56; location 0, 248; visible false; }
            view { }
            object 'stxt' { pane { id 'Hgry'; size 44, 14; location 230, 2; } int32 0, 0, 0, 0; int16 288, 16015; pstring "Grey"; }
            object 'stxt' { pane { id 'Cbeg'; size 60, 16; location 48, 18; } int32 0, 0, 0, 0; int16 288, 0; pstring "Before:"; }
            object 'stxt' { pane { id 'toBk'; size 44, 16; location 230, 18; } int32 0, 0, 0, 0; int16 288, 16014; pstring ""; }
            object 'stxt' { pane { id 'Cafg'; size 60, 16; location 48, 36; } int32 0, 0, 0, 0; int16 288, 0; pstring "After:"; }
            object 'stxt' { pane { id 'toAk'; size 44, 16; location 230, 36; } int32 0, 0, 0, 0; int16 288, 16014; pstring ""; }
        }
        object 'sepl' {
            pane { id 'Sep3'; size 276, 2; location 12, 310; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'push' {
            pane { id 'Clse'; size 80, 20; location 204, 318; }
            ostype 'Clse'; int32 0, 0, 1; int16 368, 0; pstring "Close"; bool false;
        }
    }
}
resource 'RidL' (1008) { pane 'Chnl', 'Clse'; }
