// The records the framework and the device module exchange through the plug-in's calls. Both
// sides run in one process and pass them by pointer in host byte order; the layouts are fixed.
// Lengths and positions count 1/3200 inch unless a field says otherwise.
#pragma once

#include "devicemodule/api/tagsAgData.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)

// The scan request (the framework's SCANPARAMETER).
struct tagScanParameter {
    uint16_t xResolution;  // 67 selects the reduced preview mode
    uint16_t yResolution;
    uint16_t left;  // from the calibrated origin
    uint16_t top;
    uint16_t width;   // 0 is rejected
    uint16_t length;  // 0 is rejected
    uint8_t zero12[4];
    uint8_t colorMode;     // 2 gives a one-channel scan, any other value three channels
    uint8_t filmArea;      // non-zero: on the film adapter unit (shorter length limit)
    uint8_t bitsPerPixel;  // 16 and 48 give 16 bits a sample, anything else 8
    uint8_t frameworkSettings[12];
    uint8_t loadCalibration;  // 1: load the stored calibration of the class first
    uint8_t useGradation;     // 1: a final film scan scales its exposure by the set gains
    uint8_t keepCarriage;     // non-zero: the carriage stays where the scan stopped
    uint8_t options;          // bit 0: quiet mode
    uint8_t zero35;
};
using SCANPARAMETER = tagScanParameter;
static_assert(sizeof(tagScanParameter) == 36);
static_assert(offsetof(tagScanParameter, yResolution) == 2);
static_assert(offsetof(tagScanParameter, left) == 4);
static_assert(offsetof(tagScanParameter, top) == 6);
static_assert(offsetof(tagScanParameter, width) == 8);
static_assert(offsetof(tagScanParameter, length) == 10);
static_assert(offsetof(tagScanParameter, colorMode) == 16);
static_assert(offsetof(tagScanParameter, filmArea) == 17);
static_assert(offsetof(tagScanParameter, bitsPerPixel) == 18);
static_assert(offsetof(tagScanParameter, frameworkSettings) == 19);
static_assert(offsetof(tagScanParameter, loadCalibration) == 31);
static_assert(offsetof(tagScanParameter, useGradation) == 32);
static_assert(offsetof(tagScanParameter, keepCarriage) == 33);
static_assert(offsetof(tagScanParameter, options) == 34);

// What the device is and can do. Texts are NUL-terminated within their fields.
struct SCANNERABILITYEX {
    char vendorName[12];
    char modelName[20];
    char firmwareVersion[8];
    char portType[12];  // "USB2.0" or "USB1.1"
    char portAddress[8];
    char sensor[12];
    uint32_t reserved72;
    uint32_t reserved76;
    uint8_t reserved80[4];
    uint16_t maxWidth;
    uint16_t maxLength;
    uint16_t reserved88;
    uint16_t reserved90;
    uint16_t basicResolution;  // the dpi the area fields count in
    uint16_t ability94[6];     // offsets 94 to 104
    uint8_t reserved106[2];
    uint8_t ability108;
    uint8_t ability109;
    uint8_t reserved110[18];
    uint16_t ability128[5];  // offsets 128 to 136
    uint8_t reserved138[10];
};
static_assert(sizeof(SCANNERABILITYEX) == 148);
static_assert(offsetof(SCANNERABILITYEX, modelName) == 12);
static_assert(offsetof(SCANNERABILITYEX, firmwareVersion) == 32);
static_assert(offsetof(SCANNERABILITYEX, portType) == 40);
static_assert(offsetof(SCANNERABILITYEX, portAddress) == 52);
static_assert(offsetof(SCANNERABILITYEX, sensor) == 60);
static_assert(offsetof(SCANNERABILITYEX, reserved72) == 72);
static_assert(offsetof(SCANNERABILITYEX, maxWidth) == 84);
static_assert(offsetof(SCANNERABILITYEX, maxLength) == 86);
static_assert(offsetof(SCANNERABILITYEX, basicResolution) == 92);
static_assert(offsetof(SCANNERABILITYEX, ability94) == 94);
static_assert(offsetof(SCANNERABILITYEX, ability108) == 108);
static_assert(offsetof(SCANNERABILITYEX, ability109) == 109);
static_assert(offsetof(SCANNERABILITYEX, ability128) == 128);
static_assert(offsetof(SCANNERABILITYEX, reserved138) == 138);

// The light source.
struct tagTPUParameter {
    uint8_t unitAttached;  // written by GetTPUMode: the film adapter unit answers
    uint8_t zero1[2];
    uint8_t film;  // 1: through the film adapter unit
    uint8_t zero4;
    uint8_t infrared;  // with film 1: the infrared procedure
    uint8_t zero6[2];
    uint8_t filmKind;  // 1 and 5 balance the analog gains before a film scan, 0 and 4 keep them
    uint8_t zero9[4];
};
static_assert(sizeof(tagTPUParameter) == 13);
static_assert(offsetof(tagTPUParameter, film) == 3);
static_assert(offsetof(tagTPUParameter, infrared) == 5);
static_assert(offsetof(tagTPUParameter, filmKind) == 8);

// The size of the scan last set (the framework's tagDataStatus).
struct tagsDataStatus {
    uint32_t bytesPerLine;
    uint32_t lines;
    uint32_t totalBytes;
};
using tagDataStatus = tagsDataStatus;
static_assert(sizeof(tagsDataStatus) == 12);
static_assert(offsetof(tagsDataStatus, lines) == 4);
static_assert(offsetof(tagsDataStatus, totalBytes) == 8);

// The document feeder: only the first byte is written (0, no feeder).
struct tagADFParameter {
    uint8_t mode;
};

struct tagsButtonInfo {
    uint32_t kind;  // 3
    uint16_t count;  // 4
    uint16_t count2;  // 4
};
static_assert(sizeof(tagsButtonInfo) == 8);
static_assert(offsetof(tagsButtonInfo, count) == 4);
static_assert(offsetof(tagsButtonInfo, count2) == 6);

struct tagsReadButtonIndex {
    uint8_t pressed;  // 0x80 when a front-panel button is pressed
    uint8_t button;   // its bit: 1, 2, 4 or 8; 0 when none
    uint8_t zero2[4];
};
static_assert(sizeof(tagsReadButtonIndex) == 6);
static_assert(offsetof(tagsReadButtonIndex, button) == 1);

// Carriage state: GetCarriagePosition writes byte 2 (0 at home, 1 away).
struct tagDirectionControl {
    uint8_t reserved0[2];
    uint8_t awayFromHome;
    uint8_t reserved3;
};
static_assert(offsetof(tagDirectionControl, awayFromHome) == 2);

#pragma pack(pop)
