// The rulers until the preview tools that show them are built: the window makes none, and one
// made draws an empty ruler strip.
#include "framework/ui/main/CRuler.h"

TArray<CRuler*> CRuler::sSiblings;
SInt32 CRuler::sLabelAdjust = 0;

CRuler::CRuler(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, LView* inView, ERulerType inType)
    : LView(inPaneInfo, inViewInfo), mView(inView), mType(inType)
{
    sSiblings.AddItem(this);
}

CRuler::~CRuler()
{
    const ArrayIndexT index = sSiblings.FetchIndexOf(this);
    if (index != LArray::index_Bad)
        sSiblings.RemoveItemsAt(1, index);
}

void CRuler::AdjustRuler(bool) {}
void CRuler::SetMousePosition(const Point&) {}
void CRuler::DrawMousePosition(short) {}
void CRuler::DrawLabel(unsigned char*, short, short, short) {}
void CRuler::RefreshSiblingRuler() {}
void CRuler::SpendTime(const EventRecord&) {}
void CRuler::DrawHorizontalPixelRuler() {}
void CRuler::DrawHorizontalInchRuler() {}
void CRuler::DrawHorizontalCentimeterRuler() {}
void CRuler::DrawVerticalPixelRuler() {}
void CRuler::DrawVerticalInchRuler() {}
void CRuler::DrawVerticalCentimeterRuler() {}
void CRuler::FinishCreateSelf() {}
void CRuler::DrawSelf() {}
