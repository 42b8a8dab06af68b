// Korvex: names of the driver's folders and files, and the icons of the files it writes.

// The first scanner model's files, by item:
//  1  the image-processing parameter file (data/ippdef), in the driver's folder;
//  2  the driver's folder inside Preferences;
//  3  the gamma and masking database's file of tone-curve records, one per light path and film
//     type (data/gammamasking), in the driver's folder;
//  4  the transport bundle the device module binds;
//  5  the flatbed's input colour profile, in the ColorSync profiles folder;
//  6  the flatbed's gamma and masking file: masking matrices and base gamma tables for colour
//     and grey, two sets each (data/gammamasking), in the driver's folder;
//  7  the input colour profile of negative film, in the ColorSync profiles folder;
//  8  the gamma and masking file of negative film (data/gammamasking), in the driver's folder;
//  9  the input colour profile of positive film, in the ColorSync profiles folder;
// 10  the gamma and masking file of positive film (data/gammamasking), in the driver's folder;
// 11  the film-frame detection parameter file, in the driver's folder.
// The gamma and masking database names all four of its files through this list, for either
// model.
resource 'STR#' (16060, "Driver files") {
    "Velmora 5710K IPP.dat";
    "Velmora 5710K";
    "Velmora 5710K Param.dat";
    "/Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins/Pondrel.bundle";
    "Velmora 5710K Flatbed.icc";
    "Velmora 5710K Flatbed Gamma.dat";
    "Velmora 5710K Negative.icc";
    "Velmora 5710K Negative Gamma.dat";
    "Velmora 5710K Positive.icc";
    "Velmora 5710K Positive Gamma.dat";
    "Velmora 5710K Frames.txt";
}

// The same for the second scanner model (selected when STR# 16051 names the data source's
// product); it shares the transport.
resource 'STR#' (16061, "Driver files, second model") {
    "Velmora 5720K IPP.dat";
    "Velmora 5720K";
    "Velmora 5720K Param.dat";
    "/Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins/Pondrel.bundle";
    "Velmora 5720K Flatbed.icc";
    "Velmora 5720K Flatbed Gamma.dat";
    "Velmora 5720K Negative.icc";
    "Velmora 5720K Negative Gamma.dat";
    "Velmora 5720K Positive.icc";
    "Velmora 5720K Positive Gamma.dat";
    "Velmora 5720K Frames.txt";
}

// The first scanner model's names, by item:
//  1  the model's name, as window titles show it;
//  2  the device module's name, handed to the binding (which finds the module at its fixed
//     path inside the data source);
//  3, 4  not used;
//  5  the process name of the maker's scanner-button monitor, which is asked to let go of the
//     scanner while the driver uses it (its application is "Velmora_Quillorantine.app").
resource 'STR#' (16050, "Driver names") {
    "Velmora 5710K";
    "Drevant";
    "";
    "";
    "Velmora_Quillorantine";
}

// Files the driver writes for the user. Item 2: the preferences file in its Preferences folder
// (saved capabilities in the data fork; the locale mark, alert checks, window records and the
// custom icon in the resource fork). Items 6 and 7: the multi-scan's spool files in the
// temporary folder, 7 the whole-area scan, 6 the straightened area or the film index sheet.
resource 'STR#' (16062, "Settings files") {
    "Velmora 5710K Settings";
    "Velmora 5710K Preferences";
    "";
    "";
    "";
    "~LVMultiArea.tmp";
    "~LVMultiScan.tmp";
}

// The detectors' settings files in the driver's folder. Items 1 and 2 are not used. Item 3: the
// block selection's threshold file (data/thresholds); item 4: the user's own values 3 to 6 of
// it, read from the user's driver folder only; item 5: the binarisation file; item 6: the
// multi-photo detection's parameter file (data/multiphoto).
resource 'STR#' (16200, "Settings files of the detectors") {
    "";
    "";
    "Velmora Threshold.txt";
    "Velmora Threshold User.txt";
    "Velmora Binarize.txt";
    "Velmora Multi Photo.txt";
}

// Custom icons of the settings files (icons/make_icons.py draws them): the driver's settings
// and preferences, a tone file saved in a colour mode, any other tone file.
iconfamily (18000) { png "icons/settings-16.png"; png "icons/settings-32.png"; png "icons/settings-128.png"; }
iconfamily (18001) { png "icons/tone-colour-16.png"; png "icons/tone-colour-32.png"; png "icons/tone-colour-128.png"; }
iconfamily (18002) { png "icons/tone-grey-16.png"; png "icons/tone-grey-32.png"; png "icons/tone-grey-128.png"; }
