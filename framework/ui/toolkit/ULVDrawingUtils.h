// Drawing helpers of the driver's controls.
#pragma once

class ULVDrawingUtils {
public:
    // Frees the tab-parts offscreen.
    static void Terminate();
};
