// Korvex: names of the driver's folders and files, and the icons of the files it writes.

// The first scanner model's files. Item 1: the image-processing parameter file; item 2: the
// driver's folder inside Preferences; item 3: the parameter file of the 128-byte records of the
// gamma and masking database; item 4: the transport bundle the device module binds.
resource 'STR#' (16060, "Driver files") {
    "Velmora 5710K IPP.dat";
    "Velmora 5710K";
    "Velmora 5710K Param.dat";
    "/Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins/Pondrel.bundle";
}

// The same for the second scanner model (selected when STR# 16051 names the data source's
// product); it shares the transport.
resource 'STR#' (16061, "Driver files, second model") {
    "Velmora 5720K IPP.dat";
    "Velmora 5720K";
    "Velmora 5720K Param.dat";
    "/Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins/Pondrel.bundle";
}

// Files the driver writes for the user in its Preferences folder. Item 2: the preferences file
// (saved capabilities in the data fork; alert checks, window records and the custom icon in
// the resource fork).
resource 'STR#' (16062, "Settings files") {
    "Velmora 5710K Settings";
    "Velmora 5710K Preferences";
}

// The block selection's settings files in the driver's folder (data/thresholds). Items 1 and 2
// are not used. Item 3: the threshold file; item 4: the user's own values 3 to 6 of it, read
// from the user's driver folder only; item 5: the binarisation file.
resource 'STR#' (16200, "Settings files of the block selection") {
    "";
    "";
    "Velmora Threshold.txt";
    "Velmora Threshold User.txt";
    "Velmora Binarize.txt";
}

// Custom icons of the settings files (icons/make_icons.py draws them): the driver's settings
// and preferences, a tone file saved in a colour mode, any other tone file.
iconfamily (18000) { png "icons/settings-16.png"; png "icons/settings-32.png"; png "icons/settings-128.png"; }
iconfamily (18001) { png "icons/tone-colour-16.png"; png "icons/tone-colour-32.png"; png "icons/tone-colour-128.png"; }
iconfamily (18002) { png "icons/tone-grey-16.png"; png "icons/tone-grey-32.png"; png "icons/tone-grey-128.png"; }
