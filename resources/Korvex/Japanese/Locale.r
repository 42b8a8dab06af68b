// Korvex, Japanese: the language of this resource file. "Japanese" gives the Japanese paper
// sizes (15, with the L, 2L and postcard formats), the print sizes of Japan and centimetres as
// the default units; it is the locale mark of the settings file and names the custom-size
// folder. The other texts come from English/: the interface draws Mac Roman text only.
resource 'STR#' (17000, "Locale") {
    "Japanese";
}
