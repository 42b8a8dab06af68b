// Tuning of the tone analysis from module 0x10500 of the image-processing parameter file: the
// product block search (also used for module 0x10700), the parameter record and the choice of
// the recognition criteria by resolution.
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

struct tagSTAD_CRITERIA {
    SInt32 ResolutionMin;
    SInt32 ResolutionMax;
    float PureText_ALL;
    float Text_ALL;
    float Photo_ALL;
    float Photo_ONE;
    float PurePhoto_ALL;
};

constexpr int kMaxCriteria = 6;

// Index of the per-class entries of the second-base-gamma and selector arrays.
enum : int { kClassPhoto = 0, kClassText = 1, kClassIllustration = 2, kClassThrough = 3,
             kClassCMM = 4 };

struct tagSTAD_PARAMS {
    UInt32 ParamForm;           // 768 short, 769 long; 14 loading or not found, 15 wrong form
    float paraSTAD_LogClip;
    float paraSTAD_PureText_ALL;
    float paraSTAD_Text_ALL;
    float paraSTAD_Photo_ALL;
    float paraSTAD_Photo_ONE;
    float paraSTAD_PurePhoto_ALL;
    float fPhotoParameterF1;
    float fTextParameterF1;
    UInt8 SecondBaseGammaCode[5];
    UInt8 SecondBaseGammaSwitch[5];
    UInt8 SecondBaseGammaSelect[5];
    UInt32 Ver10Parameter[15];
    UInt8 GammaAlgorithm[5];
    double fPhotoParameterD1;
    UInt32 PhotoVer11Parameter[28];
    UInt32 IllustrationVer11Parameter[28];
    UInt32 ThroughVer11Parameter[22];
    UInt32 CMMVer11Parameter[22];
    UInt16 NumberOfCriteria;
    UInt32 Para_FracBase;
    float CriteriaLogClip;
    tagSTAD_CRITERIA Criteria[kMaxCriteria];
};

// Fields of both modules are little-endian; these give the host value of a field as it lies in
// memory.
UInt32 ConvertIntelDWORDtoDWORD(UInt32 value);
UInt16 ConvertIntelWORDtoWORD(UInt16 value);

// The product block of a module for a product code (16 bytes, blank-padded) and source kind:
// its size, its offset in the file, and the file offset of its product entry's timeStamp.
UInt8 SeekImageProcessingSubParameterBlock(UInt32 moduleId, const char* productId,
                                           UInt16 devTypeOption, UInt32 fileSize,
                                           const void* file, UInt32* entryOffset,
                                           UInt32* blockSize, UInt32* blockOffset);

UInt8 LoadParameterOfSTAD(const char* productId, const tagSTAD_IMAGE_INFO* info,
                          tagSTAD_PARAMS* params, UInt32* timeStamp, UInt32 fileSize,
                          const void* file);

// Decodes one second-base-gamma code; always writes all three outputs; 0 or 240.
UInt8 ConfigParameterForSecondBaseGamma(UInt8 code, UInt8* codeOut, UInt8* switchOut,
                                        UInt8* selectOut);

// The criteria set covering info's XResolution; 0 or 82 (selected -1).
UInt8 SelectParameterOfSTAD(const tagSTAD_IMAGE_INFO* info, tagSTAD_PARAMS* params, int* count,
                            int* selected);

} // namespace stad
