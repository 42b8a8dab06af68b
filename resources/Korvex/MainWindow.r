// Korvex: the scanning window (window 128, class 'LvUI') and its two pages. The preview sits on
// the left under the toolbar, the mode tabs with the pages on the right, the status bar along
// the bottom. The advanced toolbar 'Tool' and the simple one 'SToo' share their place (one is
// shown by the mode); in the advanced mode the preview frame's top strip holds the Preview,
// Zoom, Clear and Scan buttons. The window opens in the simple mode.
//
// Control data after the pane: value message, value, minimum, maximum (32-bit); the control
// kind, text traits, title; then the class's own fields. A flat button ('fBut') then has the
// bevel button's behaviour, content, resource, menu and alignment, and its options, icon,
// hovered icon, icon size (1: 32 pixels, 0: 16) and the hovered icon outside film thumbnails.

resource 'Txtr' (16001, "Window labels") { size 11; justification left; color 0x2222, 0x2626, 0x2E2E; font "Lucida Grande"; }
resource 'Txtr' (16002, "Status bar") { size 10; justification left; color 0x3333, 0x3838, 0x4242; font "Lucida Grande"; }
resource 'Txtr' (16003, "Page headings") { size 11; style bold; justification left; color 0x2222, 0x2626, 0x2E2E; font "Lucida Grande"; }

resource 'tab#' (3000, "Mode tabs") { tab "Basic"; tab "Advanced"; }

resource 'WIND' (128) { bounds 60, 80, 740, 1060; proc zoomDocProc; goAway true; title "Velmora 5710K"; position noAutoCenter; }
resource 'PPob' (128, "Scanning window") {
    object 'LvUI' {
        window {
            layer regular;
            attributes regular closeBox titleBar zoomable resizable sizeBox targetable enabled getSelectClick eraseOnUpdate;
            minimum 820, 600;
        }

        // ---- The advanced toolbar: the view tools, the image tools, the window tools.
        object 'view' {
            pane { id 'Tool'; size 480, 38; location 10, 6; visible false; bindings left top; }
            view { }
            object 'fBut' {
                pane { id 'tCrp'; size 36, 36; location 0, 1; }
                ostype 'tCrp'; int32 1, 0, 1; int16 0, 0; pstring "";
                int16 256, 0, 0, 0, 0; int16 0, 20300, 20301, 1, 0;
            }
            object 'fBut' {
                pane { id 'tMvI'; size 36, 36; location 38, 1; }
                ostype 'tMvI'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 256, 0, 0, 0, 0; int16 0, 20302, 20303, 1, 0;
            }
            object 'fBut' {
                pane { id 'tZom'; size 36, 36; location 76, 1; }
                ostype 'tZom'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 256, 0, 0, 0, 0; int16 0, 20304, 20305, 1, 0;
            }
            // Pressed while a point tool of a tone window is on, so that no tool stays down.
            object 'fBut' {
                pane { id 'tDmy'; size 36, 36; location 0, 1; visible false; }
                ostype 'tDmy'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 256, 0, 0, 0, 0; int16 0, 0, 0, 1, 0;
            }
            object 'radg' { attachment { } int16 4; ostype 'tCrp', 'tMvI', 'tZom', 'tDmy'; }
            object 'sepl' {
                pane { id 'Sep1'; size 1, 26; location 119, 6; }
                ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
            }
            object 'fBut' {
                pane { id 'AuCr'; size 36, 36; location 127, 1; }
                ostype 'AuCr'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 0, 0, 0, 0, 0; int16 0, 20306, 20307, 1, 0;
            }
            object 'fBut' {
                pane { id 'NePo'; size 36, 36; location 165, 1; }
                ostype 'NePo'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 0, 0, 0, 0, 0; int16 0, 20308, 20309, 1, 0;
            }
            object 'fBut' {
                pane { id 'Mirr'; size 36, 36; location 203, 1; }
                ostype 'Mirr'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 0, 0, 0, 0, 0; int16 0, 20310, 20311, 1, 0;
            }
            object 'fBut' {
                pane { id 't270'; size 36, 36; location 241, 1; }
                ostype 't270'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 0, 0, 0, 0, 0; int16 0, 20312, 20313, 1, 0;
            }
            object 'fBut' {
                pane { id 't 90'; size 36, 36; location 279, 1; }
                ostype 't 90'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 0, 0, 0, 0, 0; int16 0, 20314, 20315, 1, 0;
            }
            object 'sepl' {
                pane { id 'Sep2'; size 1, 26; location 323, 6; }
                ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
            }
            object 'fBut' {
                pane { id 'tRlr'; size 36, 36; location 331, 1; }
                ostype 'tRlr'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 256, 0, 0, 0, 0; int16 0, 20316, 20317, 1, 0;
            }
            object 'fBut' {
                pane { id 'tIfo'; size 36, 36; location 369, 1; }
                ostype 'tIfo'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 0, 0, 0, 0, 0; int16 0, 20318, 20319, 1, 0;
            }
            object 'fBut' {
                pane { id 'ThuB'; size 36, 36; location 407, 1; }
                ostype 'ThuB'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 256, 0, 0, 0, 0; int16 0, 20322, 20323, 1, 20321;
            }
        }

        // ---- The simple toolbar: information, orientation ('Stol'), automatic crop, thumbnails.
        object 'view' {
            pane { id 'SToo'; size 300, 38; location 10, 6; bindings left top; }
            view { }
            object 'fBut' {
                pane { id 'StIf'; size 36, 36; location 0, 1; }
                ostype 'StIf'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 0, 0, 0, 0, 0; int16 0, 20500, 20501, 1, 0;
            }
            object 'sepl' {
                pane { id 'Sep3'; size 1, 26; location 43, 6; }
                ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
            }
            object 'view' {
                pane { id 'Stol'; size 114, 38; location 51, 0; }
                view { }
                object 'fBut' {
                    pane { id 'SMir'; size 36, 36; location 0, 1; }
                    ostype 'SMir'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20502, 20503, 1, 0;
                }
                object 'fBut' {
                    pane { id 'St27'; size 36, 36; location 38, 1; }
                    ostype 'St27'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20504, 20505, 1, 0;
                }
                object 'fBut' {
                    pane { id 'St90'; size 36, 36; location 76, 1; }
                    ostype 'St90'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20506, 20507, 1, 0;
                }
            }
            object 'sepl' {
                pane { id 'Sep4'; size 1, 26; location 173, 6; }
                ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
            }
            object 'fBut' {
                pane { id 'SAuC'; size 36, 36; location 181, 1; }
                ostype 'SAuC'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 0, 0, 0, 0, 0; int16 0, 20508, 20509, 1, 0;
            }
            object 'fBut' {
                pane { id 'SThu'; size 36, 36; location 219, 1; }
                ostype 'SThu'; int32 0, 0, 1; int16 0, 0; pstring "";
                int16 256, 0, 0, 0, 0; int16 0, 20512, 20513, 1, 20511;
            }
        }

        // ---- The preview: its frame, the image views' container, the scroller and the view.
        object 'PFrV' {
            pane { id 'PFrm'; size 620, 592; location 10, 49; bindings left top right bottom; }
            view { }
            object 'view' {
                pane { id 'Imge'; size 412, 566; location 104, 13; }
                view { }
                object 'ImgS' {
                    pane { id 'ImgS'; size 412, 566; location 0, 0; bindings left top right bottom; }
                    view { }
                    int16 0, 15, 0, 15;
                    ostype 'ImgV';
                    bool true;
                    object 'ImgV' {
                        pane { id 'ImgV'; size 395, 549; location 1, 1; bindings left top right bottom; }
                        view { }
                    }
                }
            }
            object 'push' {
                pane { id 'PrvB'; size 96, 22; location 12, 10; visible false; bindings left top; }
                ostype 'PrvB'; int32 0, 0, 1; int16 368, 0; pstring "Preview"; bool false;
            }
            object 'push' {
                pane { id 'ZomB'; size 96, 22; location 116, 10; visible false; bindings left top; }
                ostype 'ZomB'; int32 0, 0, 1; int16 368, 0; pstring "Zoom"; bool false;
            }
            object 'push' {
                pane { id 'Cler'; size 96, 22; location 220, 10; visible false; bindings left top; }
                ostype 'Cler'; int32 0, 0, 1; int16 368, 0; pstring "Clear"; bool false;
            }
            object 'push' {
                pane { id 'Scan'; size 96, 22; location 512, 10; visible false; bindings right top; }
                ostype 'Scan'; int32 0, 0, 1; int16 368, 0; pstring "Scan"; bool true;
            }
        }

        // ---- The mode tabs over the two pages.
        object 'tabs' {
            pane { id 3000; size 330, 633; location 640, 8; bindings right top bottom; }
            view { }
            ostype 3000; int32 3000, 0, 0;
            int16 128, 16001; pstring "";
            object 'mpvw' {
                pane { id 3001; size 306, 580; location 12, 40; bindings left top right bottom; }
                view { }
                int16 1; int32 0; bool false;
                int16 2; int16 129, 130;
            }
        }

        // ---- The status bar: colour mode, resolution, output width and height, data size.
        object 'view' {
            pane { id 'stPl'; size 980, 28; location 0, 652; bindings left right bottom; }
            view { }
            object 'cers' { attachment { message 811; executeHost false; } rgb 0xE4E4, 0xE6E6, 0xEAEA; }
            object 'sepl' {
                pane { id 'Sep5'; size 980, 1; location 0, 0; bindings left right; }
                ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
            }
            object 'LVic' {
                pane { id 'stCI'; size 16, 16; location 12, 6; }
                ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
            }
            object 'stxt' {
                pane { id 'stCM'; size 110, 16; location 32, 6; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "";
            }
            object 'LVic' {
                pane { id 'stRe'; size 16, 16; location 152, 6; }
                ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
            }
            object 'stxt' {
                pane { id 'stRs'; size 90, 16; location 172, 6; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "";
            }
            object 'LVic' {
                pane { id 'stHo'; size 16, 16; location 272, 6; }
                ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
            }
            object 'stxt' {
                pane { id 'stHz'; size 100, 16; location 292, 6; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "";
            }
            object 'LVic' {
                pane { id 'stVe'; size 16, 16; location 402, 6; }
                ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
            }
            object 'stxt' {
                pane { id 'stVt'; size 100, 16; location 422, 6; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "";
            }
            object 'stxt' {
                pane { id 'DaSi'; size 120, 16; location 540, 6; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "";
            }
            object 'stxt' {
                pane { id 'stPt'; size 280, 16; location 674, 6; bindings right; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "";
            }
        }
    }
}
// The window listens to the controls that broadcast to it (the mode tabs and the preview view
// it joins itself).
resource 'RidL' (128) {
    pane 'tCrp', 'tMvI', 'tZom', 'tDmy', 'AuCr', 'NePo', 'Mirr', 't270', 't 90', 'tRlr', 'tIfo', 'ThuB';
    pane 'StIf', 'SMir', 'St27', 'St90', 'SAuC', 'SThu';
    pane 'PrvB', 'ZomB', 'Cler', 'Scan';
}

// ---- The simple page: what lies on the glass, what the scan is for and how large it comes
// out; the Preview and Scan buttons at the bottom.
resource 'MENU' (3100, "Image source") { title "Image source"; item "Photo or Document"; }
resource 'MENU' (3101, "Purpose") { title "Purpose"; item "Print"; }
resource 'MENU' (3102, "Output size") { title "Output size"; item "Original Size"; }
resource 'PPob' (129, "Simple page") {
    object 'PgSm' {
        pane { id 'PgSm'; size 306, 580; location 0, 0; bindings left top right bottom; }
        view { }
        object 'stxt' {
            pane { id 'Ims1'; size 280, 16; location 12, 16; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Image source";
        }
        object 'popb' {
            pane { id 'sIms'; size 282, 20; location 12, 36; bindings left top right; }
            ostype 'sIms'; int32 1, 0, 0; int16 400, 16001; pstring ""; int16 3100;
        }
        object 'stxt' {
            pane { id 'Pps1'; size 280, 16; location 12, 72; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Purpose";
        }
        object 'popb' {
            pane { id 'sPps'; size 282, 20; location 12, 92; bindings left top right; }
            ostype 'sPps'; int32 1, 0, 0; int16 400, 16001; pstring ""; int16 3101;
        }
        object 'stxt' {
            pane { id 'Osz1'; size 280, 16; location 12, 128; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Output size";
        }
        object 'popb' {
            pane { id 'sOsz'; size 248, 20; location 12, 148; bindings left top right; }
            ostype 'sOsz'; int32 1, 0, 0; int16 400, 16001; pstring ""; int16 3102;
        }
        object 'fBut' {
            pane { id 'sAsp'; size 26, 26; location 268, 145; bindings right top; }
            ostype 'sAsp'; int32 0, 0, 1; int16 0, 0; pstring "";
            int16 0, 0, 0, 0, 0; int16 0, 20400, 21400, 0, 0;
        }
        object 'sepl' {
            pane { id 'Sepl'; size 282, 1; location 12, 192; bindings left top right; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'push' {
            pane { id 'MuPh'; size 180, 22; location 12, 208; }
            ostype 'MuPh'; int32 0, 0, 1; int16 368, 0; pstring "Multiple Photos..."; bool false;
        }
        object 'push' {
            pane { id 'Prev'; size 136, 26; location 12, 542; bindings left bottom; }
            ostype 'PrvB'; int32 0, 0, 1; int16 368, 0; pstring "Preview"; bool false;
        }
        object 'push' {
            pane { id 'SScn'; size 136, 26; location 158, 542; bindings right bottom; }
            ostype 'Scan'; int32 0, 0, 1; int16 368, 0; pstring "Scan"; bool true;
        }
    }
}
resource 'RidL' (129) { pane 'sIms', 'sPps', 'sOsz', 'sAsp', 'MuPh'; }

// ---- The advanced page: the main section's input, resolution, scale and output size at the
// top, the scrolling area 'imaP' below, where the correction and tone sections stack.
resource 'PPob' (130, "Advanced page") {
    object 'PgAd' {
        pane { id 'PgAd'; size 306, 580; location 0, 0; bindings left top right bottom; }
        view { }
        object 'stxt' {
            pane { id 'aIm1'; size 84, 16; location 12, 12; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Source";
        }
        object 'popb' {
            pane { id 'aIms'; size 194, 20; location 100, 10; bindings left top right; }
            ostype 'ImSr'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 16016;
        }
        object 'stxt' {
            pane { id 'aCM1'; size 84, 16; location 12, 38; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Mode";
        }
        object 'popb' {
            pane { id 'aCMd'; size 194, 20; location 100, 36; bindings left top right; }
            ostype 'CrMd'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 16023;
        }
        object 'view' {
            pane { id 'vaPr'; size 294, 22; location 0, 62; }
            view { }
            object 'stxt' {
                pane { id 'aPS1'; size 84, 16; location 12, 2; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "Paper size";
            }
            object 'popb' {
                pane { id 'aPSz'; size 194, 20; location 100, 0; bindings left top right; }
                ostype 'PSiz'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4102;
            }
        }
        object 'stxt' {
            pane { id 'vaFT'; size 84, 16; visible false; location 12, 64; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Film size";
        }
        object 'view' {
            pane { id 'vaFm'; size 294, 22; location 0, 62; visible false; }
            view { }
            object 'popb' {
                pane { id 'aFSz'; size 194, 20; location 100, 0; bindings left top right; }
                ostype 'FSiz'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 16070;
            }
        }
        object 'sepl' {
            pane { id 'Sep1'; size 282, 1; location 12, 92; bindings left top right; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'stxt' {
            pane { id 'aRs1'; size 84, 16; location 12, 102; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Resolution";
        }
        object 'popb' {
            pane { id 'aRes'; size 120, 20; location 100, 100; bindings left top right; }
            ostype 'Reso'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 20010;
        }
        object 'LVet' {
            pane { id 'aCRs'; size 44, 22; location 226, 99; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 8; int8 2;
            uint32 1;
        }
        object 'stxt' {
            pane { id 'aRs2'; size 24, 16; location 274, 102; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "dpi";
        }
        object 'stxt' {
            pane { id 'aSc1'; size 84, 16; location 12, 128; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Scale";
        }
        object 'view' {
            pane { id 'vScl'; size 120, 24; location 100, 125; }
            view { }
            object 'LVet' {
                pane { id 'aSca'; size 56, 22; location 0, 0; }
                ostype 0; int32 0, 0, 0; int16 272, 0; pstring "100";
                int16 8; int8 2;
                uint32 1;
            }
            object 'larr' {
                pane { id 'ScaV'; size 13, 24; location 58, 0; }
                ostype 'ArrS'; int32 100, 1, 3200; int16 96, 0; pstring "";
            }
            object 'stxt' {
                pane { id 'aSc2'; size 20, 16; location 76, 4; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "%";
            }
        }
        object 'stxt' {
            pane { id 'aUn1'; size 84, 16; location 12, 154; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Units";
        }
        object 'popb' {
            pane { id 'aUnt'; size 120, 20; location 100, 152; bindings left top right; }
            ostype 'Unit'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4104;
        }
        object 'sepl' {
            pane { id 'Sep2'; size 282, 1; location 12, 182; bindings left top right; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'stxt' {
            pane { id 'aOs1'; size 84, 16; location 12, 192; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Output size";
        }
        object 'popb' {
            pane { id 'SOSz'; size 164, 20; location 100, 190; bindings left top right; }
            ostype 'SOSz'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4105;
        }
        object 'fBut' {
            pane { id 'OsIC'; size 22, 22; location 272, 189; }
            ostype 'OsIC'; int32 0, 0, 1; int16 0, 0; pstring "";
            int16 0, 0, 0, 0, 0; int16 0, 20400, 21400, 0, 0;
        }
        object 'LVic' {
            pane { id 'icWi'; size 16, 16; location 100, 221; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'LVet' {
            pane { id 'aWid'; size 62, 22; location 118, 217; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 8; int8 2;
            uint32 1;
        }
        object 'fBut' {
            pane { id 'KPro'; size 22, 22; location 184, 217; }
            ostype 'Prop'; int32 0, 0, 1; int16 0, 0; pstring "";
            int16 256, 0, 0, 0, 0; int16 0, 20003, 21003, 1, 0;
        }
        object 'LVic' {
            pane { id 'icHe'; size 16, 16; location 210, 221; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'LVet' {
            pane { id 'aHei'; size 62, 22; location 228, 217; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 8; int8 2;
            uint32 1;
        }
        object 'stxt' {
            pane { id 'aPr1'; size 84, 16; location 12, 248; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Print size";
        }
        object 'LVet' {
            pane { id 'aWiS'; size 62, 22; location 118, 245; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 8; int8 2;
            uint32 1;
        }
        object 'LVic' {
            pane { id 'Cha1'; size 16, 16; location 192, 249; }
            ostype 0; int32 0, 0, 0; int16 325, 0; pstring ""; int16 0;
        }
        object 'LVet' {
            pane { id 'aHeS'; size 62, 22; location 228, 245; }
            ostype 0; int32 0, 0, 0; int16 272, 0; pstring "";
            int16 8; int8 2;
            uint32 1;
        }
        object 'stxt' {
            pane { id 'aMul'; size 120, 16; location 12, 278; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Multiple Photos";
        }
        object 'push' {
            pane { id 'MuCp'; size 80, 20; location 132, 274; }
            ostype 'MuCp'; int32 0, 0, 1; int16 368, 0; pstring "Crop All"; bool false;
        }
        object 'push' {
            pane { id 'RsMc'; size 80, 20; location 216, 274; }
            ostype 'RsMc'; int32 0, 0, 1; int16 368, 0; pstring "Reset"; bool false;
        }
        object 'sepl' {
            pane { id 'Sep3'; size 282, 1; location 12, 304; bindings left top right; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'AdSV' {
            pane { id 'imaP'; size 306, 270; location 0, 310; bindings left top right bottom; }
            view { }
        }
    }
}
resource 'RidL' (130) {
    pane 'aIms', 'aCMd', 'aPSz', 'aFSz', 'aRes', 'aCRs', 'aSca', 'ScaV', 'aUnt', 'SOSz', 'OsIC', 'KPro';
    pane 'aWid', 'aHei', 'aWiS', 'aHeS', 'MuCp', 'RsMc';
}

// The size box the window draws in its bottom-right corner (dimmed while inactive).
resource 'cicn' (19000, "Size box") { png "icons/window/size-box.png"; }
