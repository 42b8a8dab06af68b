// Korvex, English: the advanced page's image sources (16016 with the film adapter, 16007
// without), colour modes (16022/16023 on the glass with 48-bit output, 16024/16025 without or
// for several photos, each for a CIS or CCD sensor; 16018 film with 48-bit output, 16034
// without), resolutions (20010 the glass, 20011 film, 16012 several photos on the glass), the
// unit names (17085) and data sizes (17019) of the status bar; the paper sizes (in the order of the paper-size list of any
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

resource 'MENU' (16007, "Image source without film") { title "Source"; item "Flatbed"; }
resource 'MENU' (16016, "Image source") {
    title "Source";
    item "Flatbed"; item "Colour Negative Film"; item "Colour Slide Film"; item "Black and White Negative";
    item "Black and White Slide";
}
resource 'MENU' (16022, "Colour mode, CIS") {
    title "Mode"; item "Black and White"; item "Greyscale"; item "Colour"; item "Colour 48-bit";
}
resource 'MENU' (16023, "Colour mode, CCD") {
    title "Mode"; item "Black and White"; item "Greyscale"; item "Colour"; item "Colour 48-bit";
}
resource 'MENU' (16024, "Standard colour mode, CIS") { title "Mode"; item "Black and White"; item "Greyscale"; item "Colour"; }
resource 'MENU' (16025, "Standard colour mode, CCD") { title "Mode"; item "Black and White"; item "Greyscale"; item "Colour"; }
resource 'MENU' (16018, "Film colour mode") {
    title "Mode"; item "Greyscale"; item "Greyscale 16-bit"; item "Colour"; item "Colour 48-bit";
}
resource 'MENU' (16034, "Film colour mode without 16-bit") { title "Mode"; item "Greyscale"; item "Colour"; }
resource 'MENU' (20010, "Resolution, flatbed") {
    title "Resolution";
    item "50"; item "75"; item "100"; item "150"; item "200"; item "300"; item "400"; item "600"; item "800";
    item "1200"; item "1600";
}
resource 'MENU' (20011, "Resolution, film") {
    title "Resolution";
    item "50"; item "75"; item "100"; item "150"; item "200"; item "300"; item "400"; item "600"; item "800";
    item "1200"; item "1600"; item "2400"; item "3200";
}
resource 'MENU' (16012, "Resolution, several photos") {
    title "Resolution"; item "75"; item "100"; item "150"; item "200"; item "300";
}

resource 'STR#' (17085, "Unit names") {
    "in";
    "cm";
    "pixels";
}

resource 'STR#' (17019, "Data sizes") {
    "KB";
    "MB";
    "GB";
}
