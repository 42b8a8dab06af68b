// Korvex: the titles of the information window's rows (STR# 17060 and 17061; which row takes
// which item is the advanced page's choice) and the units put after numbers (STR# 17008).
resource 'STR#' (17060, "Information titles") {
    "Driver Version:";          // 1 'dVer'
    "Firmware:";                // 2 'lVer'
    "Interface:";               // 3 'Intf'
    "Image Source:";            // 4 'iSrc'
    "Color Mode:";              // 5 'Colr'
    "Resolution:";              // 6 'Reso'
    "Paper Size:";              // 7 'PSiz' on the glass
    "Input Width:";             // 8 'iWid'
    "Input Height:";            // 9 'iHei'
    "Data Size:";               // 10 'dSiz'
    "Output Size:";             // 11
    "Output Width:";            // 12 'oWid'
    "Output Height:";           // 13 'oHei'
    "Scale:";                   // 14 'Scle'
    "Descreen:";                // 15 'Desc'
    "Unsharp Mask:";            // 16 'Unsh'
    "Dust Removal:";            // 17 'Dust'
    "Color Restoration:";       // 18 'grcC'
    "Grain Correction:";        // 19 'grcG'
    "Color Setting:";           // 20 'ColS'
    "Calibration:";             // 21 'Cali'
    "Color Matching:";          // 22 'SiCK'
    "Backlight Correction:";    // 23 'LIGh'
}
resource 'STR#' (17061, "Information titles, second set") {
    "";                         // 1
    "";                         // 2
    "";                         // 3
    "";                         // 4
    "";                         // 5
    "";                         // 6
    "Film Size:";               // 7 'PSiz' on the film unit
    "";                         // 8
    "";                         // 9
    "";                         // 10
    "";                         // 11
    "";                         // 12
    "";                         // 13
    "";                         // 14
    "";                         // 15
    "Dust and Scratches:";      // 16 'Dust' with infrared
    "";                         // 17
    "";                         // 18
    "";                         // 19
    "High Quality:";            // 20 'HihQ'
    "";                         // 21
    "Auto Gamma:";              // 22 'AuGa'
    "Auto Exposure:";           // 23 'AuEt'
    "Saturation:";              // 24 'SaAu'
    "Auto Tone:";               // 25 'AuTO'
    "Output Size:";             // 26 'OpSn'
}
resource 'STR#' (17008, "Units after numbers") {
    "dpi";                      // 1
}
