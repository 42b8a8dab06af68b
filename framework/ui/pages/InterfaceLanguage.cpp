/*
 * Reads the driver's language word from its string resource and derives the language tests and the
 * paper-size units from it, so one string decides them all.
 */
#include "framework/ui/pages/InterfaceLanguage.h"

#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/ui/pages/SimItemDesc.h"
#include "platform/resources/MacResources.h"


std::string InterfaceLanguageWord()
{
    StCurResAndSetLVResFile driverResources;
    Str255 word = {0};
    GetIndString(word, 17000, 1);
    // Str255 keeps its length in byte 0, so the text starts at word + 1; a length of 0 gives an
    // empty string.
    return std::string(reinterpret_cast<const char*>(word + 1), word[0]);
}

namespace {

bool LanguageIs(const char* inWord) { return InterfaceLanguageWord() == inWord; }

}  // namespace

bool IsJapaneseInterface() { return LanguageIs("Japanese"); }

bool IsEnglishInterface() { return LanguageIs("English"); }

UInt32 InterfaceUnits() { return IsEnglishInterface() ? kUnitsInches : kUnitsCentimetres; }
