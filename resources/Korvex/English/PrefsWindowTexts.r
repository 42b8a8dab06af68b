// Korvex, English: the texts of the preferences window, its sound panel and the scanner test.

// The preferences tabs' titles are items 7 to 10 (tab 1, 2, 4 and 3 in that order of items);
// the other items belong to other windows.
resource 'STR#' (17002, "Preferences tab titles") {
    "";
    "";
    "";
    "";
    "";
    "";
    "Preview";       // 7: tab 1
    "Scanning";      // 8: tab 2
    "Other";         // 9: tab 4
    "Colour";        // 10: tab 3
}

// The second scanner model's name, as window titles show it (also what selects that model).
resource 'STR#' (16051, "Second model names") {
    "Velmora 5720K";
}

// The scanner test's message line: while the test runs, and after it passed.
resource 'STR#' (17004, "Scanner test") {
    "Testing the scanner. This takes a moment...";
    "The scanner passed the test.";
}

// The sound chooser's kinds.
resource 'STR#' (16027, "Sound kinds") {
    "All Sounds";
    "MIDI";
    "WAVE and AIFF";
    "MP3";
}

// Help tags of the preferences window.
resource 'STR#' (16107, "Preferences help tags") {
    "Scans documents as colour originals.";                                                    // 1
    "";
    "Makes a preview as soon as the scanning window opens.";                                   // 3
    "Shows the preview of the last session when the scanning window opens.";                   // 4
    "Opens the scanning window without a preview.";                                            // 5
    "Adjusts the tones of each preview automatically.";                                        // 6
    "Closes the scanning window once the scan has been delivered.";                            // 7
    "Frames the picture on the glass automatically after each preview.";                       // 8
    "Runs the scanner's own hardware test.";                                                   // 9
    "";
    "The folder where the scanner driver keeps its temporary files. Click Choose to change it.";  // 11
    "";
    "Minutes without use after which the lamp turns off: 4 to 56, in steps of 4.";             // 13
    "Makes the lamp-off time longer or shorter by 4 minutes.";                                 // 14
    "Delivers 16-bit images with the scanner's full range.";                                   // 15
    "";
    "The profile that describes the scanner's colours.";                                       // 17
    "The profile the colours are matched to.";                                                 // 18
    "Matches the colours to the display's profile.";                                           // 19
    "Leaves the colours as the scanner reads them.";                                           // 20
    "Adjusts the colours for this scanner.";                                                   // 21
    "Matches the colours from the scanner's profile to the target profile.";                   // 22
    "Keeps the frame you drew before the preview.";                                            // 23
    "Frames the preview in the proportions of the output size.";                               // 24
    "Runs the scanner slower and quieter.";                                                    // 25
    "Shows large film thumbnails.";                                                            // 26
    "Shows film thumbnails of medium size.";                                                   // 27
    "Shows small film thumbnails.";                                                            // 28
}

resource 'STR#' (16108, "Sound panel help tags") {
    "What plays when a scan ends.";
    "The sound file that plays when a scan ends.";
    "Plays a sound when a scan ends.";
    "Chooses the sound file.";
}
