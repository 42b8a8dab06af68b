// Korvex: the advanced page's sections, stacked in its scrolling area 'imaP' in the order
// 2006-2012, 2004, 2002, 2003. The rows 'Vie6' to 'Vi12' hold one image correction each and
// show only where it applies; 'Vie4' (tone), 'Vie5' (film) and 'Vie3' (quality) fold open with
// their expand control 'vExp' (its value message the section's id) to show their body 'vISt',
// and start with a separator 'Sepa'. Each section's 'RidL' names the controls the page and its
// sections hear.

// The correction menus: on/off, dust removal levels, correction strengths.
resource 'MENU' (4110, "Automatic tone") { title "Auto Tone"; item "On"; item "Off"; }
resource 'MENU' (4111, "Grain and gradation") { title "Gradation"; item "High"; item "Medium"; item "Low"; item "Off"; }
resource 'MENU' (4112, "On or off") { title "Switch"; item "On"; item "Off"; }
resource 'MENU' (4113, "Dust removal") { title "Dust Removal"; item "Off"; item "Low"; item "Medium"; item "High"; }
resource 'MENU' (4114, "Faded colour restoration") { title "Restoration"; item "High"; item "Medium"; item "Low"; item "Off"; }
resource 'MENU' (4115, "Backlight correction") { title "Backlight"; item "High"; item "Medium"; item "Low"; item "Off"; }

// 'Vie6': automatic tone, rebuilt by the window's control state; the live tone preview.
resource 'PPob' (2006, "Section Vie6") {
    object 'view' {
        pane { id 'Vie6'; size 306, 26; location 0, 0; bindings left top right; }
        view { }
        object 'stxt' {
            pane { id 'cie6'; size 90, 16; location 12, 5; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Auto Tone";
        }
        object 'cbox' {
            pane { id 'TnVV'; size 60, 18; location 96, 4; }
            ostype 'TnVV'; int32 0, 0, 1; int16 369, 16002; pstring "Live";
        }
        object 'popb' {
            pane { id 'auTs'; size 134, 20; location 160, 3; bindings right top; }
            ostype 'auTs'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4110;
        }
    }
}
resource 'RidL' (2006) { pane 'TnVV', 'auTs'; }

resource 'PPob' (2007, "Section Vie7") {
    object 'view' {
        pane { id 'Vie7'; size 306, 26; location 0, 0; bindings left top right; }
        view { }
        object 'stxt' {
            pane { id 'cie7'; size 140, 16; location 12, 5; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Grain and Gradation";
        }
        object 'popb' {
            pane { id 'gerG'; size 134, 20; location 160, 3; bindings right top; }
            ostype 'gerG'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4111;
        }
    }
}
resource 'RidL' (2007) { pane 'gerG'; }

resource 'PPob' (2008, "Section Vie8") {
    object 'view' {
        pane { id 'Vie8'; size 306, 26; location 0, 0; bindings left top right; }
        view { }
        object 'stxt' {
            pane { id 'cie8'; size 140, 16; location 12, 5; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Descreen";
        }
        object 'popb' {
            pane { id 'moIr'; size 134, 20; location 160, 3; bindings right top; }
            ostype 'moIr'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4112;
        }
    }
}
resource 'RidL' (2008) { pane 'moIr'; }

resource 'PPob' (2009, "Section Vie9") {
    object 'view' {
        pane { id 'Vie9'; size 306, 26; location 0, 0; bindings left top right; }
        view { }
        object 'stxt' {
            pane { id 'reDT'; size 140, 16; location 12, 5; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Dust Removal";
        }
        object 'stxt' {
            pane { id 'reDR'; size 140, 16; location 12, 5; visible false; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Dust and Scratches";
        }
        object 'popb' {
            pane { id 'reDu'; size 134, 20; location 160, 3; bindings right top; }
            ostype 'reDu'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4113;
        }
    }
}
resource 'RidL' (2009) { pane 'reDu'; }

resource 'PPob' (2010, "Section Vi10") {
    object 'view' {
        pane { id 'Vi10'; size 306, 26; location 0, 0; bindings left top right; }
        view { }
        object 'stxt' {
            pane { id 'ci10'; size 140, 16; location 12, 5; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Colour Restoration";
        }
        object 'popb' {
            pane { id 'gerC'; size 134, 20; location 160, 3; bindings right top; }
            ostype 'gerC'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4114;
        }
    }
}
resource 'RidL' (2010) { pane 'gerC'; }

resource 'PPob' (2011, "Section Vi11") {
    object 'view' {
        pane { id 'Vi11'; size 306, 26; location 0, 0; bindings left top right; }
        view { }
        object 'stxt' {
            pane { id 'ci11'; size 140, 16; location 12, 5; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Unsharp Mask";
        }
        object 'popb' {
            pane { id 'unSh'; size 134, 20; location 160, 3; bindings right top; }
            ostype 'unSh'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4112;
        }
    }
}
resource 'RidL' (2011) { pane 'unSh'; }

resource 'PPob' (2012, "Section Vi12") {
    object 'view' {
        pane { id 'Vi12'; size 306, 26; location 0, 0; bindings left top right; }
        view { }
        object 'stxt' {
            pane { id 'ci12'; size 140, 16; location 12, 5; }
            int32 0, 0, 0, 0; int16 288, 16002; pstring "Backlight Correction";
        }
        object 'popb' {
            pane { id 'LigH'; size 134, 20; location 160, 3; bindings right top; }
            ostype 'LigH'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4115;
        }
    }
}
resource 'RidL' (2012) { pane 'LigH'; }

// 'Vie4': the tone windows' buttons (colour and grey) or the threshold's (black and white).

resource 'PPob' (2004, "Section Vie4") {
    object 'view' {
        pane { id 'Vie4'; size 306, 78; location 0, 0; bindings left top right; }
        view { }
        object 'sepl' {
            pane { id 'Sepa'; size 282, 1; location 12, 1; bindings left top right; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'bbut' {
            pane { id 'vExp'; size 20, 20; location 8, 6; userCon 1; }
            ostype 'Vie4'; int32 0, 0, 1; int16 32, 0; pstring "";
            int16 0, 0, 0, 0, 0;
        }
        object 'stxt' {
            pane { id 'hie4'; size 240, 16; location 32, 8; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Tone";
        }
        object 'view' {
            pane { id 'vISt'; size 306, 48; location 0, 30; bindings left top right; }
            view { }
            object 'view' {
                pane { id 'coTv'; size 306, 44; location 0, 0; }
                view { }
                object 'fBut' {
                    pane { id 'TnBC'; size 36, 36; location 12, 4; }
                    ostype 'TnBC'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20104, 21104, 1, 0;
                }
                object 'fBut' {
                    pane { id 'TnGm'; size 36, 36; location 52, 4; }
                    ostype 'TnGm'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20105, 21105, 1, 0;
                }
                object 'fBut' {
                    pane { id 'TnHg'; size 36, 36; location 92, 4; }
                    ostype 'TnHg'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20106, 21106, 1, 0;
                }
                object 'fBut' {
                    pane { id 'TnCv'; size 36, 36; location 132, 4; }
                    ostype 'TnCv'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20107, 21107, 1, 0;
                }
                object 'fBut' {
                    pane { id 'ToSe'; size 36, 36; location 172, 4; }
                    ostype 'ToSe'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20118, 21118, 1, 0;
                }
                object 'fBut' {
                    pane { id 'ToLo'; size 36, 36; location 222, 4; }
                    ostype 'ToLo'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20100, 21100, 1, 0;
                }
                object 'fBut' {
                    pane { id 'ToSa'; size 36, 36; location 260, 4; }
                    ostype 'ToSa'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 20101, 21101, 1, 0;
                }
            }
            object 'view' {
                pane { id 'bwTv'; size 306, 44; location 0, 0; visible false; }
                view { }
                object 'fBut' {
                    pane { id 'TnBW'; size 36, 36; location 12, 4; }
                    ostype 'TnBW'; int32 0, 0, 1; int16 0, 0; pstring "";
                    int16 0, 0, 0, 0, 0; int16 0, 30007, 31007, 1, 0;
                }
                object 'stxt' {
                    pane { id 'cBW1'; size 200, 16; location 56, 14; }
                    int32 0, 0, 0, 0; int16 288, 16002; pstring "Threshold";
                }
            }
        }
    }
}

resource 'RidL' (2004) { pane 'vExp', 'TnBC', 'TnGm', 'TnHg', 'TnCv', 'ToSe', 'ToLo', 'ToSa', 'TnBW'; }

// 'Vie5': the film unit's automatic exposure and the exposure data it keeps.

resource 'PPob' (2002, "Section Vie5") {
    object 'view' {
        pane { id 'Vie5'; size 306, 110; location 0, 0; bindings left top right; }
        view { }
        object 'sepl' {
            pane { id 'Sepa'; size 282, 1; location 12, 1; bindings left top right; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'bbut' {
            pane { id 'vExp'; size 20, 20; location 8, 6; userCon 1; }
            ostype 'Vie5'; int32 0, 0, 1; int16 32, 0; pstring "";
            int16 0, 0, 0, 0, 0;
        }
        object 'stxt' {
            pane { id 'hie5'; size 240, 16; location 32, 8; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Film Exposure";
        }
        object 'view' {
            pane { id 'vISt'; size 306, 80; location 0, 30; bindings left top right; }
            view { }
            object 'cbox' {
                pane { id 'maCh'; size 200, 18; location 12, 4; }
                ostype 'maCh'; int32 0, 0, 1; int16 369, 16002; pstring "Automatic Exposure";
            }
            object 'push' {
                pane { id 'maVi'; size 88, 20; location 12, 28; }
                ostype 'maVi'; int32 0, 0, 1; int16 368, 0; pstring "Show"; bool false;
            }
            object 'push' {
                pane { id 'maSe'; size 88, 20; location 104, 28; }
                ostype 'maSe'; int32 0, 0, 1; int16 368, 0; pstring "Select"; bool false;
            }
            object 'push' {
                pane { id 'GEts'; size 136, 20; location 12, 54; }
                ostype 'GEts'; int32 0, 0, 1; int16 368, 0; pstring "Use Stored"; bool false;
            }
            object 'push' {
                pane { id 'ReSe'; size 136, 20; location 152, 54; }
                ostype 'ReSe'; int32 0, 0, 1; int16 368, 0; pstring "Reset Stored"; bool false;
            }
        }
    }
}

resource 'RidL' (2002) { pane 'vExp', 'maCh', 'maVi', 'maSe', 'GEts', 'ReSe'; }

// 'Vie3': the film unit's high-quality scan and the calibration before each scan.

resource 'PPob' (2003, "Section Vie3") {
    object 'view' {
        pane { id 'Vie3'; size 306, 86; location 0, 0; bindings left top right; }
        view { }
        object 'sepl' {
            pane { id 'Sepa'; size 282, 1; location 12, 1; bindings left top right; }
            ostype 'none'; int32 0, 0, 0; int16 144, 0; pstring "";
        }
        object 'bbut' {
            pane { id 'vExp'; size 20, 20; location 8, 6; userCon 1; }
            ostype 'Vie3'; int32 0, 0, 1; int16 32, 0; pstring "";
            int16 0, 0, 0, 0, 0;
        }
        object 'stxt' {
            pane { id 'hie3'; size 240, 16; location 32, 8; }
            int32 0, 0, 0, 0; int16 288, 16003; pstring "Quality";
        }
        object 'view' {
            pane { id 'vISt'; size 306, 56; location 0, 30; bindings left top right; }
            view { }
            object 'stxt' {
                pane { id 'cHQ1'; size 140, 16; location 12, 6; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "High Quality";
            }
            object 'popb' {
                pane { id 'hiQu'; size 134, 20; location 160, 4; bindings right top; }
                ostype 'hiQu'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4112;
            }
            object 'stxt' {
                pane { id 'cSC1'; size 140, 16; location 12, 32; }
                int32 0, 0, 0, 0; int16 288, 16002; pstring "Calibrate Every Scan";
            }
            object 'popb' {
                pane { id 'scCa'; size 134, 20; location 160, 30; bindings right top; }
                ostype 'scCa'; int32 1, 0, 0; int16 400, 16002; pstring ""; int16 4112;
            }
        }
    }
}

resource 'RidL' (2003) { pane 'vExp', 'hiQu', 'scCa'; }


// The film-size menus: the film holder's frames (4005) or the film formats (16070).
resource 'MENU' (4005, "Film holder frames") { title "Film Size"; item "35 mm Strip"; item "35 mm Slides"; item "Medium Format"; item "4 x 5 in"; }
resource 'MENU' (16070, "Film sizes") { title "Film Size"; item "35 mm"; item "Medium Format 6 x 4.5"; item "Medium Format 6 x 6"; item "Medium Format 6 x 7"; item "Medium Format 6 x 9"; item "Brownie"; item "4 x 5 in"; item "Whole Holder"; }

// The main section's menus: image source, colour mode, paper size, resolution, units; the
// output sizes are filled from the advanced purpose.
resource 'MENU' (4104, "Units") { title "Units"; item "Inches"; item "Centimetres"; item "Pixels"; }
resource 'MENU' (4105, "Output size") { title "Output Size"; item "Original Size"; }
