// The multi-photo detector's settings: one global record, `mcParam`, filled from the
// multi-photo parameter file by MC_Initialize (MultiPhotoParameterFile.h) and read by the
// search and the cut-out. It is zero when the framework is loaded and has no defaults of its
// own: a key a file leaves out keeps what an earlier file gave, or 0.
#pragma once

#include <cstdint>

namespace caps {

// Fields in the order of the record; each bears the name of its key. Lengths are in work
// pixels (at BasisResolution), luminances of the search on the 16-bit scale, those of the
// cut-out on the 8-bit scale of the image cut.
struct MC_PARAM {
    int32_t Debug_flag;              // kept, not used
    int32_t BasisResolution;         // dpi of the work image: sources are reduced by whole factors
    double MinAngle;                 // degrees: an acceptable photo corner lies strictly between
    double MaxAngle;                 //   these two
    int32_t NgPaper;                 // too-short regions at which the whole search fails
    int32_t ImagePreprocessing_bkth; // border clean-up: a border darker than this ...
    int32_t ImagePreprocessing_defth; //  ... ends at a luminance step this large,
    int32_t ImagePreprocessing_len;  //   looked for from this far in,
    int32_t ImagePreprocessing_edge; //   when the first this-many pixels hold the dark
    int32_t WhiteBlack_eth;          // binarisation: background is flatter than this (Sobel),
    int32_t WhiteBlack_sth;          //   less saturated than this,
    int32_t WhiteBlack_vth;          //   and brighter than this
    int32_t WhiteBlack_start_edge;   // margin fill: from here ...
    int32_t WhiteBlack_end_edge;     //   ... to at most here
    int32_t NoiseS;                  // smallest region kept, in pixels
    int32_t MinLength;               // shortest photo side
    double MaxDiff;                  // cut-out: a step this large ends a bright side's search
    double WhiteTh;                  // cut-out: a side band darker than this searches its whole reach
    int32_t Trimming_adjust;         // inward shift after the first edge search
    int32_t Trimming_range;          // reach of the first edge search
    int32_t Trimming_white_range;    // band width of the white-border test
    int32_t Trimming_outer_th;       // the border's bands are brighter than this ...
    int32_t Trimming_inner_th;       //   ... and the bands inside it darker than this
    int32_t Trimming_inner_range;    // how far inside the border those bands lie
    int32_t Trimming_wf_adjust;      // inward shift after the white-border edge search
    int32_t Trimming_wf_range;       // reach of the white-border edge search
    int32_t Trimming_wf_start;       // start of the white-border edge search
};

extern MC_PARAM mcParam;

// The file's name: this item of STR# 16200 (kSettingsFileStrings), in the driver's Preferences
// folder.
inline constexpr int16_t kMultiPhotoFileItem = 6;

} // namespace caps
