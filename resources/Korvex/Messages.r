// Korvex: the texts of the driver's messages and alerts. Items used as formats carry exactly the
// conversions the message routine prints into them (noted per item); a literal percent sign is
// written %%. Items not used by any message are empty, so the numbering stays fixed.

// General and device messages.
resource 'STR#' (16020, "General messages") {
    "The scanner reported error %d. Switch the scanner off and on again, then try again.";  // 1: %d the status
    "The scanner does not respond. Check that it is switched on and that its USB cable is connected, then try again.";
    "The scanner's carriage cannot move. Release the transport lock under the scanner, then switch the scanner off and on again.";
    "The film adapter unit is not connected. Connect it to the scanner, or choose the flatbed as the image source.";
    "The scanner's light source is not ready.";
    "Check that the film adapter unit is connected and that nothing covers the lamp, then try again.";
}

// The driver's own messages.
resource 'STR#' (16021, "Driver messages") {
    "The value entered is outside the allowed range. Enter a value within the range.";
    "These settings cannot be used together. Change one of them, then try again.";
    "The settings \"%s\" will be replaced. Click OK to replace them.";                        // 3: %s
    "Do you want to reset all settings to their defaults?";
    "The scan area is too small. Make it larger, then try again.";
    "The current settings cannot be used for this operation. Check the settings, then try again.";
    "There is not enough memory. Quit other applications, or scan a smaller area or at a lower resolution, then try again.";
    "A file the scanner driver needs is missing. Install the scanner driver again.";
    "The disk is full. Make room on it, or choose another folder for temporary files, then try again.";
    "Unsharp mask and descreening are both on. Together they soften the image; turn one of them off for the best result.";
    "This resolution is not available. Choose one of %d, %d, %d, %d, %d or %d dpi.";       // 11: %d per value
    "Enter a value from %d to %d.";                                                          // 12: %d %d
    "The scanner driver could not complete the operation. Close the scanner window and try again.";
    "This function cannot be used with the current settings.";
    "The file \"%s\" the scanner driver needs is damaged. Install the scanner driver again.";  // 15: %s
    "No pictures were found in the preview. Place the pictures on the glass and preview again, or draw the scan area yourself.";
    "No pictures were found on the glass. Place the pictures on the glass, then scan again.";
    "Enter a lamp-off time from 4 to 56 minutes, in steps of 4 minutes.";
    "Do you want to clear the preview and the scan areas?";
    "The folder cannot be used. Click OK to use the default folder. %s";                     // 20: %s
    "";
    "The folder cannot be used for temporary files. Choose a folder on a local disk that you can write to. %s";  // 22: %s
    "No film frames were found. Check that the film is placed correctly in the holder, then preview again.";
    "Image-based dust removal cannot be used for the selected frames with the current film type or colour mode. Turn it off, then scan again. %s";  // 24: %s
    "The image will be about %.1f MB. Do you want to scan it?";                              // 25: %.1f
    "The scan may take a long time with these settings. Do you want to continue?";          // 26: no conversion
    "Image-based dust removal cannot be used with the current film type or colour mode. Turn it off, then scan again. %s";  // 27: %s
    "No film frames were found. The scan was cancelled.";
    "The disk of the chosen folder is full. Make room on it, or choose another folder.";
}

// Default and cancel button titles of the button sets.
resource 'STR#' (16022, "Button titles") {
    "OK";
    "Yes";
    "No";
    "Continue";
    "Cancel";
}

// Questions and notes.
resource 'STR#' (16023, "Questions") {
    "Do you want to apply the changed settings?";
    "This cannot be done while the scanner is busy. Wait until the scan ends, then try again.";
    "Changing the paper size discards the preview. Do you want to continue?";
    "Calibrating the scanner discards the preview. Do you want to continue?";
    "";
    "";
    "";
    "";
    "No film frame is selected. Select at least one frame, then scan again.";
    "";
    "Do you want to close the scanner window? Nothing will be scanned.";
    "The current settings will be lost. Do you want to continue?";
    "The preview will be discarded. Do you want to continue?";
    "The scan areas will be reset. Do you want to continue?";
    "Do you want to save the changed settings?";
    "The output image is too large: it can be at most %d pixels wide and %d pixels high. Make the scan area smaller or lower the resolution.";  // 16: %d %d
}

// Files.
resource 'STR#' (16024, "File messages") {
    "The file cannot be opened. It may be damaged or in use by another application.";
    "The file \"%s\" cannot be written. Check that the disk is neither full nor locked.";  // 2: %s
    "The name \"%s\" cannot be used for a file. Choose another name.";                    // 3: %s
    "The file cannot be saved. Check that the disk is neither full nor locked.";
    "This tone file does not fit the current colour mode, or it is damaged.";
    "The tone file cannot be read or written. Check the disk, then try again.";
}

// Changes that discard work.
resource 'STR#' (16026, "Change questions") {
    "Changing this setting discards the preview. Do you want to continue?";
    "Changing the image source discards the preview. Do you want to continue?";
    "Changing this setting resets the scan areas. Do you want to continue?";
    "Changing this setting discards the film frames found. Do you want to continue?";
    "Changing the film type ends the zoomed preview. Do you want to continue?";
    "This output size does not fit the preview area. The previous output size is used again.";
}

// Custom output sizes.
resource 'STR#' (16028, "Output size messages") {
    "No more output sizes can be added. Delete one you no longer need first.";
    "An output size named \"%s\" already exists. Do you want to replace it?";   // 2: %s
    "The name \"%s\" cannot be used. Enter a name that is not empty and not reserved.";  // 3: %s
    "Enter a size from %s to %s pixels.";                                        // 4: %s %s
    "Enter a size from %s to %s cm.";                                            // 5: %s %s
    "Enter a size from %s to %s inches.";                                        // 6: %s %s
    "The output size cannot be added. Enter a name and a size first.";
    "Do you want to delete the output size \"%s\"?";                             // 8: %s
}
