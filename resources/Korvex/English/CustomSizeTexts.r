// Korvex, English: the texts of the custom-size editor. 16110 its help tags (name, width,
// height, units, list, Save, Delete, Add, Close, destination), 17084 the base of a new size's
// name, 17087 the units it offers (centimetres, inches, pixels).

resource 'STR#' (16110, "Custom size help") {
    "The name of the output size, as the output-size menus show it.";
    "The width of the output size.";
    "The height of the output size.";
    "The units of the width and height.";
    "Your output sizes. Select one to see or change it.";
    "Keep the changes and close the window.";
    "Delete the selected output size.";
    "Add the output size in the fields, or replace the one of the same name.";
    "Close the window without keeping the changes.";
    "Whether the sizes listed are for printing or for the screen.";
}

resource 'STR#' (17084, "Custom size name") {
    "Custom Size";
}

resource 'STR#' (17087, "Custom size units") {
    "Centimetres";
    "Inches";
    "Pixels";
}
