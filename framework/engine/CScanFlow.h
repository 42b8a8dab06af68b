// Scan flows: one row of a fixed table per kind of scan, light path and colour mode, saying in
// which format the device scans and which gamma, masking and final steps make the image. The
// source controller makes the one CScanFlow; whoever prepares a scan looks a row up and makes it
// current (Change); the scanner object and the final-image chain read the current row.
#pragma once

#include <cstdint>

// The key of a lookup.
struct SFlowHeader {
    uint32_t kind;       // flow kind (below)
    uint32_t film;       // 1: transmissive light path, or an image of a film class
    uint32_t colorMode;  // one colour-mode bit (below)
};

// Colour-mode bits, from EColorMode: black and white (0), grey 8-bit (1), grey 16-bit (2),
// colour 24-bit (3 and 4), colour 48-bit (5). Image-based callers use kFlowColor for any colour
// mode, kFlowGray8 for any grey mode and kFlowBlackWhite otherwise.
enum : uint32_t {
    kFlowColor = 0x1,
    kFlowColor48 = 0x2,
    kFlowGray8 = 0x10,
    kFlowGray16 = 0x20,
    kFlowBlackWhite = 0x1000,
};

// Flow kinds, chosen by the callers from the colour setting (private 0x8013 = 0, 1, 2):
// ordinary scans and images 0, 1, 2; images of film class 2: 3, 4, 5; scans without the user
// interface: 6, 7, 8; multi-scan: 9, 7, 10.
enum : uint32_t {
    kFlowOrdinary = 0,
    kFlowOrdinaryMatching = 1,
    kFlowOrdinaryPlain = 2,
    kFlowFilmImage = 3,
    kFlowFilmImageMatching = 4,
    kFlowFilmImagePlain = 5,
    kFlowNoUI = 6,
    kFlowNoUIMatching = 7,
    kFlowNoUIPlain = 8,
    kFlowMulti = 9,
    kFlowMultiPlain = 10,
};

// One row: eleven signed 32-bit fields in this order.
struct SScanFlow {
    int32_t kind;
    int32_t film;              // 0 flatbed, 1 film
    int32_t colorModes;        // mask of the colour-mode bits the row serves
    int32_t downloadMasking;   // 0 none, 1 linear, 2 the parameter database's table
    // Second gamma sent to the device: 1 linear, 2 gamma 1.8, 3 the monitor setting's gamma,
    // 4 the user gamma composed with the automatic tone gamma, 5 the first-stage download gamma.
    int32_t downloadGamma;
    // What the device delivers: 0 RGB 24-bit, 1 RGB 48-bit, 2 grey 8-bit, 3 grey 16-bit,
    // 4 black and white 1-bit.
    int32_t scanFormat;
    // 0 none, 1 conversion to 16 bits without a curve, 3 the default de-gamma curve,
    // 4 a curve of 1 / monitor gamma.
    int32_t monitorCurve;
    int32_t softMasking;       // 1: the software masking matrix on colour bands
    int32_t gammaStage;        // 0 none; 2 or 3 select the gamma applied in 16 bits
    int32_t colorToGray;       // non-zero converts colour bands to grey
    int32_t grayToBinary;      // 0 none, else the binarisation method
};
static_assert(sizeof(SScanFlow) == 11 * sizeof(int32_t));

inline constexpr int32_t sNumOfScanFlow = 56;
extern const SScanFlow sScanFlow[sNumOfScanFlow];

class CScanFlow {
public:
    // Becomes the current object, deleting the previous one.
    CScanFlow();
    ~CScanFlow();
    CScanFlow(const CScanFlow&) = delete;
    CScanFlow& operator=(const CScanFlow&) = delete;

    static CScanFlow* GetScanFlow() { return sCurrentScanFlow; }

    // The first row, in table order, of the header's kind and film flag whose colour-mode mask
    // shares a bit with the header's; null when none matches.
    const SScanFlow* Get(const SFlowHeader& header) const;
    // Makes Get's answer the current row (null included) and returns it.
    const SScanFlow* Change(const SFlowHeader& header);
    const SScanFlow* GetCurrent() const { return m_current; }

private:
    static CScanFlow* sCurrentScanFlow;
    const SScanFlow* m_current = nullptr;
};
