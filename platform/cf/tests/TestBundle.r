// Resources of the test bundle.
resource 'STR#' (128, "Test texts") { "first text"; "second text"; }
