// Korvex, English: the scanning window's texts. Help tags: 16100 the window's own panes,
// 16101 the simple page and the simple toolbar, 16103 the advanced page's main section, 16106
// its image-correction and tone sections. 17001 the window's changing captions and titles,
// 17100 the mode tabs.

resource 'STR#' (16100, "Help tags of the scanning window") {
    "Crop tool: drag across the preview to frame what you want to scan; drag a frame's edges or corners to change it.";
    "Hand tool: drag the magnified preview to see another part of it.";
    "Zoom tool: click the preview to magnify it. Hold down Option and click to reduce it.";
    "Scans a quick preview of the whole glass or film holder.";
    "Scans the framed area with the settings shown.";
    "Scans the framed area again, magnified, so that you can frame it more precisely.";
    "Returns from the magnified preview to the whole preview.";
    "Shows the chosen film frame magnified.";
    "Clears the preview and its frames.";
    "Finds the picture on the glass and frames it.";
    "Shows the preview as a negative or as a positive.";
    "Mirrors the preview from left to right.";
    "Turns the preview a quarter turn to the left.";
    "Turns the preview a quarter turn to the right.";
    "Shows or hides the rulers along the preview.";
    "Shows or hides the window with the details of the scan.";
    "Shows the film frames as separate thumbnails.";
    "Basic offers a few choices for quick scans; Advanced shows every setting.";
    "The colour mode of the scan.";
    "The resolution of the scan.";
    "The width of the scanned image.";
    "The height of the scanned image.";
    "The size of the scanned image's data.";
    "The preview of what lies on the glass. Frame the part you want to scan.";
}

resource 'STR#' (16101, "Help tags of the simple page") {
    "What lies on the glass or in the film holder.";
    "How large the scanned image comes out.";
    "Swaps the output size's width and height.";
    "Scans several photos on the glass, each into an image of its own.";
    "Scans a quick preview.";
    "Scans with the settings shown.";
    "Shows or hides the window with the details of the scan.";
    "Mirrors the preview from left to right.";
    "What the scan is for: printing, the screen, faxing or text recognition. It sets the resolution.";
    "Turns the preview a quarter turn to the left.";
    "Turns the preview a quarter turn to the right.";
    "Finds the picture on the glass and frames it.";
    "Shows the film frames as separate thumbnails.";
}

resource 'STR#' (16103, "Help tags of the advanced main section") {
    "What lies on the glass or in the film holder.";
    "The size of the film in the holder.";
    "The colour mode of the scan.";
    "The resolution of the scan.";
    "Type the resolution of the scan.";
    "The units of the sizes.";
    "The width of the framed area.";
    "The height of the framed area.";
    "The width of the scanned image.";
    "Frames each film frame on its own, so that each is scanned into an image of its own.";
    "Puts the film frames back into one frame.";
    "The height of the scanned image.";
    "The scale of the scanned image, in per cent of the framed area.";
    "Frames each photo on the glass on its own, so that each is scanned into an image of its own.";
    "Puts the photos' frames back into one frame.";
    "Keeps the frame's proportions while you change its size.";
}

resource 'STR#' (16106, "Help tags of the image and tone sections") {
    "Removes the dot pattern of printed pictures.";
    "Sharpens the edges in the image.";
    "Restores the colours of faded photos.";
    "Reduces the grain of film.";
    "Hides dust and scratches on the glass.";
    "Hides dust and scratches on the film.";
    "Brightens the shadows of pictures taken against the light.";
    "Scans film more slowly, for finer detail.";
    "Calibrates the scanner before every scan.";
    "Adjusts the tones automatically, or resets them.";
    "Sets the film's exposure by hand.";
    "Makes the exposure larger or smaller.";
    "Type the film's exposure, in per cent.";
    "Keeps this film's gradation for the next frames.";
    "Returns to each frame's own gradation.";
    "Calibrates the scanner now.";
    "The driver's preferences.";
    "Opens the brightness and contrast window.";
    "Opens the gamma window.";
    "Opens the histogram window.";
    "Opens the tone curve window.";
    "Shows or hides the image settings.";
    "Shows or hides the tone settings.";
    "Opens the threshold window.";
    "Opens the tone settings.";
    "Shows or hides the input and output settings.";
    "Loads tone settings from a file.";
    "Saves the tone settings in a file.";
}

resource 'STR#' (17001, "Captions of the scanning window") {
    "Preview";
    "Scan";
    "Clear";
    "Cancel";
    "Basic";
    "Advanced";
    "Stop";
    "Close";
    "Zoom";
    "Full View";
    "Scanning";
    "Previewing";
    "Making Thumbnails";
    "Film Frames";
    "Multiple Photos";
}

resource 'STR#' (17100, "Mode tabs") {
    "Basic";
    "Advanced";
}
