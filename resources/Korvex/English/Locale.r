// Korvex: the language of this resource file. Item 1 is the locale word the driver compares
// with "English": it picks US Letter and inches as the defaults (any other word A4 and
// centimetres), and it is the locale mark of the settings file, which a change of language
// deletes at the next open.
resource 'STR#' (17000, "Locale") {
    "English";
}
