// The device status byte: every operation answers 1 or 0, and after 0 the caller reads why
// with GetScannerStatus. The byte keeps its value until another operation stores one.
#pragma once

#include "platform/core/MacTypes.h"

enum EDeviceStatus : UInt8 {
    kDeviceOK = 0,
    kDeviceNotFound = 1,         // no scanner answers at the transport path
    kDeviceNoFilmUnit = 107,     // the film adapter unit is not attached
    kDeviceMotorMoving = 150,    // the carriage motor still moves: ask again
    kDeviceNoMemory = 152,       // no memory for the mark search
    kDeviceFailure = 155,        // a chip error, or a failed scan step
    kDeviceBadParameter = 161,   // the scan parameters are rejected
    kDeviceWarmingUp = 164,      // the lamp is warming up: ask again
    kDeviceBadGamma = 175,       // the gamma table is rejected
    kDeviceNotAtHome = 176,      // the carriage is not at its home position
    kDeviceNoMark = 177,         // the calibration mark was not found
    kDeviceNoLight = 178,        // the lamp gives no light
    kDeviceCarriageLocked = 179, // the carriage is locked
};
