// The language of the driver's interface (item 1 of STR# 17000): "Japanese" picks the
// Japanese paper sizes and print sizes, "English" inches as the units of paper sizes.
#pragma once

#include "platform/core/MacTypes.h"

#include <string>

// The word itself (it also names the folder of the custom output sizes).
std::string InterfaceLanguageWord();
bool IsJapaneseInterface();
bool IsEnglishInterface();
// The units paper sizes are shown in: inches in English, centimetres otherwise.
UInt32 InterfaceUnits();
