#include "framework/ui/pages/InterfaceLanguage.h"

#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/ui/pages/SimItemDesc.h"
#include "platform/resources/MacResources.h"

#include <cstring>

namespace {

bool LanguageIs(const char* inWord)
{
    StCurResAndSetLVResFile driverResources;
    Str255 word = {0};
    GetIndString(word, 17000, 1);
    const size_t length = std::strlen(inWord);
    return word[0] == length && std::memcmp(word + 1, inWord, length) == 0;
}

}  // namespace

bool IsJapaneseInterface() { return LanguageIs("Japanese"); }

bool IsEnglishInterface() { return LanguageIs("English"); }

UInt32 InterfaceUnits() { return IsEnglishInterface() ? kUnitsInches : kUnitsCentimetres; }
