// Korvex, Japanese: the advanced page's paper sizes of Japan, in the order of the Japanese
// paper-size list.

resource 'MENU' (4102, "Paper size") {
    title "Paper Size";
    item "Business Card"; item "L"; item "L Landscape"; item "Postcard"; item "Postcard Landscape";
    item "2L"; item "2L Landscape"; item "A5"; item "A5 Landscape"; item "B5"; item "A4"; item "US Letter";
    item "Whole Glass"; item "B4"; item "A3";
}
