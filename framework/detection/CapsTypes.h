// The records of the film-frame detection: the preview it measures, the statistics it takes
// of it, the rectangles and small parameter blocks it passes around, the gaps of one strip
// and a list of frames. All are plain records; the detectors are plain functions.
#pragma once

#include <cfloat>
#include <cstdint>

namespace caps {

// The preview: 48-bit RGB, three unsigned 16-bit samples (red, green, blue) in host order,
// six bytes a pixel, row y at data + y * rowBytes. The search needs rowBytes >= width * 6.
struct CAPS2_IMAGE_INFO {
    uint16_t width;
    uint16_t height;
    uint16_t xResolution; // carried for the caller, not read by the detectors
    uint16_t yResolution;
    uint16_t rowBytes;
};

struct Pixel48 {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// Channel-wise statistics; the fourth value is the luminance of the three (0 from
// CalcMonochrome).
struct PixelStat {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    uint16_t luminance;
};

// What an edge strength reads where the side was not measured: the largest float, as a
// double.
inline constexpr double kUnmeasuredEdge = double(FLT_MAX);

// A rectangle in preview pixels (right and bottom exclusive) with the edge strengths the edge
// refinement measured on its sides.
struct CapsRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    double edgeLeft;
    double edgeRight;
    double edgeTop;
    double edgeBottom;
};

// The length range of one film format along the strip, in preview rows.
struct FilmLength {
    int32_t film_min_length; // a frame between gaps must be longer than this
    int32_t film_max_length; // ... and shorter than this
    int32_t film_length;     // nominal frame length: the pitch of estimates and interpolation
    int32_t type;            // the format code (FilmFormat), set by the reader
};

// Settings of one edge refinement.
struct SnakesParameter {
    int32_t LeftAdjust;
    int32_t RightAdjust;
    int32_t TopAdjust;
    int32_t BottomAdjust;
    int32_t Xrange;
    int32_t Yrange;
    double RatioX;
    double RatioY;
    double MaxDiff;
    int32_t MinDiff;
};

// Settings of the gap detection of one reading.
struct DividerParameter {
    double StartRatio;
    double EndRatio;
    int32_t NonBinarizeTh;
    int32_t Difference;
};

// The panorama test of the negative edge refinement.
struct PanoramaParameter {
    int32_t Mean;
    double Sigma;
    int32_t Length;
    int32_t RangeS;
    int32_t RangeE;
};

// Film format codes a frame carries.
enum FilmFormat : int32_t {
    kFormat35Full = 0,
    kFormatMount = 1,
    kFormatBlowne45 = 2,
    kFormatBlowne60 = 3,
    kFormatBlowne70 = 4,
    kFormatBlowne80 = 5,
    kFormatBlowne90 = 6,
    kFormatBlowne120 = 7,
    kFormatLarge = 8,
    kFormat35Half = 9,
};

// Marker of a frame's film.
inline constexpr int32_t kPositiveFilm = 0;
inline constexpr int32_t kNegativeFilm = 256;

// Model codes of "Scanner" with branches of their own; any other value takes the general ones.
inline constexpr int32_t kModel5710 = 5710; // this scanner
inline constexpr int32_t kModel2760 = 2760;
inline constexpr int32_t kModel7340 = 7340;
inline constexpr int32_t kModel6120 = 6120;
inline constexpr int32_t kModel47 = 47;
inline constexpr int32_t kModel930 = 930;

// The gaps of one strip. Entry 0 is the preview above the strip area, the last entry the part
// below it, the entries between them the gaps found, in row order; frames lie between the end
// of one entry and the start of the next.
inline constexpr int kDividerEntries = 1024;

struct Divider {
    int32_t count;
    int32_t start[kDividerEntries]; // first row of each entry
    int32_t end[kDividerEntries];   // last row of each entry
    PixelStat baseMax;              // film base measured in the gaps (CalcFilmBase)
    PixelStat baseMin;
    int32_t wideGaps;               // 1 when more than one inner gap is longer than a half frame
};

// A list of frames.
inline constexpr int kMaxFrames = 60;

enum FrameMethod : int32_t {
    kMethodGaps = 0,         // between gaps
    kMethodInterpolated = 2, // gaps plus frames filled in at the pitch
    kMethodEstimated = 3,    // one frame placed by rule
};

struct FilmPosition {
    int32_t count;
    int32_t strip[kMaxFrames];  // strip area index of each frame (GetFilmPositionFinal)
    CapsRect rect[kMaxFrames];
    int32_t format[kMaxFrames]; // FilmFormat
    int32_t negPos[kMaxFrames]; // kPositiveFilm or kNegativeFilm
    PixelStat base[kMaxFrames]; // film base of the frame's strip; zero where none was measured
    int32_t method;             // FrameMethod
};

} // namespace caps
