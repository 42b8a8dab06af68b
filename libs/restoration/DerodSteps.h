#pragma once
// The six restoration steps. Each analysis (View) reads the analysis area and writes its
// results into the record of the image's depth; each apply (Exec) corrects dwPixels pixels
// of one line in place from the record alone and returns 0.

#include <cstdint>

#include "libs/restoration/Tamrel.h"

using DerodView = uint32_t (*)(const tagDEROD_PARAM* paramSet, tagDEROD_RC_BIT_INFO_DAT* record,
                               uint32_t reserved, const tagDEROD_IMAGE_INFO* area,
                               const uint8_t* areaPixels);
using DerodExec = uint32_t (*)(const tagDEROD_RC_BIT_INFO_DAT* record,
                               const tagDEROD_LINE_INFO* lineInfo, uint8_t* line);

uint32_t ViewColorToneBalance(const tagDEROD_PARAM*, tagDEROD_RC_BIT_INFO_DAT*, uint32_t,
                              const tagDEROD_IMAGE_INFO*, const uint8_t*);
uint32_t ExecColorToneBalance(const tagDEROD_RC_BIT_INFO_DAT*, const tagDEROD_LINE_INFO*,
                              uint8_t*);

uint32_t ViewBlackBalance(const tagDEROD_PARAM*, tagDEROD_RC_BIT_INFO_DAT*, uint32_t,
                          const tagDEROD_IMAGE_INFO*, const uint8_t*);
uint32_t ExecBlackBalance(const tagDEROD_RC_BIT_INFO_DAT*, const tagDEROD_LINE_INFO*, uint8_t*);
uint32_t ViewWhiteBalance(const tagDEROD_PARAM*, tagDEROD_RC_BIT_INFO_DAT*, uint32_t,
                          const tagDEROD_IMAGE_INFO*, const uint8_t*);
uint32_t ExecWhiteBalance(const tagDEROD_RC_BIT_INFO_DAT*, const tagDEROD_LINE_INFO*, uint8_t*);

uint32_t ViewContrastBalance(const tagDEROD_PARAM*, tagDEROD_RC_BIT_INFO_DAT*, uint32_t,
                             const tagDEROD_IMAGE_INFO*, const uint8_t*);
uint32_t ExecContrastBalance(const tagDEROD_RC_BIT_INFO_DAT*, const tagDEROD_LINE_INFO*,
                             uint8_t*);

uint32_t ViewHighShadowBalance(const tagDEROD_PARAM*, tagDEROD_RC_BIT_INFO_DAT*, uint32_t,
                               const tagDEROD_IMAGE_INFO*, const uint8_t*);
uint32_t ExecHighShadowBalance(const tagDEROD_RC_BIT_INFO_DAT*, const tagDEROD_LINE_INFO*,
                               uint8_t*);
uint32_t ExecShineHigher(const tagDEROD_RC_BIT_INFO_DAT*, const tagDEROD_LINE_INFO*, uint8_t*);

// The level histogram of the black and white analyses: 65536 counters, allocated per
// analysis (the test build may make it fail).
uint32_t* DerodAllocHistogram();
void DerodFreeHistogram(uint32_t* histogram);
