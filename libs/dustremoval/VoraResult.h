// Result codes of the library.
#pragma once

namespace quenby {

// Zero alone means success, so callers can pass on any nonzero result. CheckImageInfo returns 16
// to 21; codes 209 to 216 belong to the parameter container.
enum : unsigned char {
    kVoraOk = 0,
    kVoraCancelled = 1,
    kVoraNoDefect = 2,
    kVoraNoSignal = 3,
    kVoraBadColors = 16,
    kVoraBadBits = 17,
    kVoraBadInterleave = 18,
    kVoraBadResolution = 19,
    kVoraBadFilmType = 20,
    kVoraBadSize = 21,
    kVoraBadPosition = 22,
    kVoraBadParam = 48,
    kVoraNullArgument = 64,
    kVoraBudgetTooSmall = 80,
    kVoraFileError = 96,
    kVoraBadContainer = 209,
    kVoraSizeMismatch = 210,
    kVoraNoModule = 211,
    kVoraModuleSize = 212,
    kVoraModuleTag = 213,
    kVoraNoProduct = 214,
    kVoraSubBlockSize = 215,
    kVoraBadRecord = 216,  // also a failed allocation
    // Returned for a product key that is null or not 16 characters long.
    kVoraOutOfRange = 255,
};

}  // namespace quenby
