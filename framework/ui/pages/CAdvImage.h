// The image-correction section of the advanced page, with the calibration it runs in a thread
// of its own.
#pragma once

class CPageAdvanced;

class CAdvImage {
public:
    explicit CAdvImage(CPageAdvanced* inPage);
    ~CAdvImage();

    // Whether the calibration thread still runs (the main window's idle task polls it).
    static bool IsCalibrating();
    // Ends the calibration: closes its dialog and frees its thread.
    static void EndCalibration();
};
