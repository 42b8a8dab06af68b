// Korvex, English: the advanced page's paper sizes (in the order of the paper-size list of any
// language but Japanese) and 17102 the entries of the automatic-tone menu: apply, off, apply
// again to the moved area.

resource 'MENU' (4102, "Paper size") {
    title "Paper Size";
    item "Business Card"; item "4 x 6 in"; item "6 x 4 in"; item "A5"; item "A5 Landscape"; item "A4";
    item "US Letter"; item "Whole Glass"; item "US Legal"; item "B5"; item "B4"; item "A3";
}

resource 'STR#' (17102, "Automatic tone") {
    "On";
    "Off";
    "On Again";
}
