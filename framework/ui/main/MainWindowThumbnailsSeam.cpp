// The film thumbnails and their pages until they are built (issue 75,
// W12): there are no thumbnails, so no pass runs, a preview is never a thumbnail pass (its
// idling does not go on), and the thumbnail messages change nothing.
#include "framework/ui/main/CLumivastUI.h"

void CLumivastUI::OnThumbnailTool() {}
void CLumivastUI::OnApplyMultiWizard(void*) {}
void CLumivastUI::OnThumbnailFocusChanged(void*) {}
void CLumivastUI::OnThumbnailFocusChanging(void*) {}
void CLumivastUI::ThumbnailSize(void*) {}
void CLumivastUI::AbortThumbnailThread() {}
void CLumivastUI::SetThumbnailImage(void*) {}
void CLumivastUI::ShowThumbProgDialog(void*) {}
void CLumivastUI::SetThumbnailProgress(LWindow*) {}
void CLumivastUI::ForceThumbnailCheck() {}
bool CLumivastUI::UnderThumbnailProcessing() { return false; }
bool CLumivastUI::CheckContinueIdling(short) { return false; }
void CLumivastUI::ReflectImageOfZoom(SThumbnail&) {}
void CLumivastUI::SetAllImageValue(const TRect<double>&, SThumbnail&) {}
void CLumivastUI::HideAndShowThumbView(LView*, long) {}
void CLumivastUI::DeleteThumbnailPanes() {}
void CLumivastUI::SetCapsResult(SCapsResult*) {}
void CLumivastUI::SetThumbnailFilmSize(long) {}
