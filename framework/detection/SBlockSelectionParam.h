// The request to block selection (CBlockSelection::ExecuteBlockSelection), filled by the image
// object's block selection and by the multi-scan step that finds the areas of one scan.
#pragma once

#include "framework/engine/ColorModes.h"

#include <cstddef>
#include <cstdint>

struct SBlockSelectionParam {
    EColorMode colorMode;    // a colour mode: three samples a pixel; black and white: one bit a
                             // pixel, rows of (width + 7) / 8 bytes, 1 black; else one sample
    uint32_t resolution;     // dpi of the data
    uint32_t width;          // pixels
    uint32_t height;         // rows
    const void* data;        // the rows, packed without padding
    uint16_t bytesPerSample; // 1, or 2 for 16-bit samples in host order
    // The card/photo result of the layout (1: pictures on a dark card), also called the photo
    // flag. The caller chose the threshold by it; block selection takes the dark card, not
    // bright paper, as the background.
    uint8_t cardFlag;
    uint8_t threshold;       // level at or below which the marked picture is content
    // The threshold-from-gamma flag (also called the gamma-adjusted flag): set when the preview
    // was taken with the 1.8 display gamma; block selection then takes the second edge level of
    // the binarisation file.
    uint8_t secondEdge;
};
static_assert(offsetof(SBlockSelectionParam, colorMode) == 0);
static_assert(offsetof(SBlockSelectionParam, resolution) == 4);
static_assert(offsetof(SBlockSelectionParam, width) == 8);
static_assert(offsetof(SBlockSelectionParam, height) == 12);
static_assert(offsetof(SBlockSelectionParam, data) == 16);
static_assert(offsetof(SBlockSelectionParam, bytesPerSample) == 16 + sizeof(void*));
static_assert(offsetof(SBlockSelectionParam, cardFlag) == 18 + sizeof(void*));
static_assert(offsetof(SBlockSelectionParam, threshold) == 19 + sizeof(void*));
static_assert(offsetof(SBlockSelectionParam, secondEdge) == 20 + sizeof(void*));
static_assert(sizeof(EColorMode) == 4);
