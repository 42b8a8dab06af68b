// Korvex, Japanese: in place of English/AdvancedPageTexts.r, the advanced page's paper sizes of
// Japan in the order of the Japanese paper-size list, and the automatic-tone menu's entries.

resource 'MENU' (4102, "Paper size") {
    title "Paper Size";
    item "Business Card"; item "L"; item "L Landscape"; item "Postcard"; item "Postcard Landscape";
    item "2L"; item "2L Landscape"; item "A5"; item "A5 Landscape"; item "B5"; item "A4"; item "US Letter";
    item "Whole Glass"; item "B4"; item "A3";
}

resource 'STR#' (17102, "Automatic tone") {
    "On";
    "Off";
    "On Again";
}
