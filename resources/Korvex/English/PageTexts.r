// Korvex, English: the names of the simple page's items. 17080 the image sources, 17081 the
// purposes, 17082 the output sizes, by the name index of each built-in item; 17083 item 1 the
// entry that opens the custom-size editor (a name no custom size may take). Items 6 and 7 of
// 17081 name the custom-size editor's destinations.

resource 'STR#' (17080, "Image sources") {
    "Colour Photo";
    "Magazine or Newspaper";
    "Text or Line Art";
    "Greyscale Photo";
    "Colour Negative Film";
    "Colour Slide Film";
}

resource 'STR#' (17081, "Purposes") {
    "Print";
    "Screen or Web";
    "Fax";
    "Print";
    "Text Recognition (OCR)";
    "Screen or Web";                // the custom-size editor's destinations: screen
    "Printing";                     // and print
}

resource 'STR#' (17082, "Output sizes") {
    "Original Size";
    "L Landscape (127 x 89 mm)";
    "2L Landscape (178 x 127 mm)";
    "4 x 6 in";
    "Postcard (100 x 148 mm)";
    "A4 (210 x 297 mm)";
    "US Letter (8.5 x 11 in)";
    "Whole Glass";
    "640 x 480 pixels";
    "800 x 600 pixels";
    "1024 x 768 pixels";
    "1600 x 1200 pixels";
    "2048 x 1536 pixels";
    "128 x 128 pixels";
    "1280 x 1024 pixels";
    "2272 x 1704 pixels";
    "2592 x 1944 pixels";
    "Business Card (90 x 55 mm)";
    "A5 (148 x 210 mm)";
    "B5 (182 x 257 mm)";
    "US Legal (8.5 x 14 in)";
    "B4 (257 x 364 mm)";
    "A3 (297 x 420 mm)";
}

resource 'STR#' (17083, "Custom output sizes") {
    "Custom Size...";
}
