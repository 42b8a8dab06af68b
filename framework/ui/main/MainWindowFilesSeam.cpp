// The window's settings file until it is built: nothing is restored (the window opens in its
// default mode) and nothing is saved.
#include "framework/ui/main/CLumivastUI.h"

void CLumivastUI::LoadSettingFile() {}

void CLumivastUI::SaveSettingUIFile(unsigned char) {}
