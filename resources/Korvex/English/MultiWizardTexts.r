// Korvex: the multi-photo wizard's caption (STR# 17071: on the glass, on film) and the help
// tags of its film choices and descreening (STR# 16109).
resource 'STR#' (17071, "Multi-photo wizard captions") {
    "Place the photos on the glass a little apart from each other. Each one becomes an image of its own.";
    "Put the film holder in the film unit. Each frame becomes an image of its own.";
}
resource 'STR#' (16109, "Multi-photo wizard help tags") {
    "Scans the frames quickly at a resolution for viewing on screen.";
    "Scans each frame at a resolution fine enough for printing.";
    "Removes the dot pattern of photos printed in magazines or books.";
}
