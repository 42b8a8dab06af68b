// Sollary, the data-source bundle: its version and the texts it shows or reports itself.

// The identity's version: 1.0.2 gives MajorNum 1 and MinorNum 2; region 0 reports English, USA.
resource 'vers' (1) {
    version "1.0.2";
    stage final;
    prerelease 0;
    region 0;
    short "1.0.2";
    long "1.0.2, Velmora 5710K TWAIN driver";
}

// The name of the driver framework in the local Frameworks folder ("<name>.framework").
resource 'STR#' (16300, "Framework") {
    "Korvex";
}

// The product name clients see in their source lists.
resource 'STR#' (16301, "Product name") {
    "Velmora 5710K";
}

// Alerts of the data source itself, shown before the driver is running.
resource 'STR#' (16302, "Alerts") {
    "There is not enough memory to start the scanner driver.";
    "Quit other applications or close some documents, then try again.";
    "The scanner driver cannot be started because its files are missing or damaged. Please reinstall the Velmora 5710K driver.";
    "The scanner is in use by another application. Quit that application or close its scanning window, then try again.";
}

// The button of those alerts.
resource 'STR#' (16303, "Alert button") {
    "OK";
}
