// Korvex: the settings table of the film scan dialog (window 210): film types in the advanced
// mode (17015) and in the simple mode (17022), the film colour modes (17021), the levels of the
// corrections (17010) and the unsharp-mask switch (17012, also the information window's).
resource 'STR#' (17015, "Film types, advanced") {
    "Color Negative";
    "Color Positive";
    "B&W Negative";
    "B&W Positive";
}
resource 'STR#' (17022, "Film types, simple") {
    "Negative Film";
    "Positive Film";
    "B&W Negative Film";
    "B&W Positive Film";
}
resource 'STR#' (17021, "Film colour modes") {
    "Grayscale";
    "16-bit Grayscale";
    "Color";
    "48-bit Color";
}
resource 'STR#' (17010, "Correction levels") {
    "High";
    "Medium";
    "Low";
    "Off";
}
resource 'STR#' (17012, "On and off") {
    "On";
    "Off";
}
