/*
 * Supplies the default behaviour behind a control pane: it remembers the pane, kind and text
 * traits, and hands hot spot and data tag calls back to the pane's LControl code. Init must run
 * before those calls, as they use the pane pointer without a check.
 */
#include "platform/powerplant/LControlImp.h"

#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/LStream.h"

LControlImp::LControlImp(LStream*) {}

LControlImp::~LControlImp() = default;

void LControlImp::Init(LControlPane* inControlPane, LStream* inStream)
{
    // The fields must be read in this order to keep the stream in step. The values then go through
    // the other virtual Init, so a subclass overriding that one also serves controls made from a
    // stream.
    SInt16 kind = 0;
    ResIDT traits = 0;
    Str255 title{};
    *inStream >> kind >> traits;
    inStream->ReadPString(title);
    Init(inControlPane, kind, title, traits, 0);
}

void LControlImp::Init(LControlPane* inControlPane, SInt16 inControlKind, ConstStringPtr, ResIDT inTextTraitsID,
                       SInt32)
{
    mControlPane = inControlPane;
    mControlKind = inControlKind;
    mTextTraitsID = inTextTraitsID;
}

StringPtr LControlImp::GetDescriptor(Str255 outDescriptor) const
{
    outDescriptor[0] = 0;
    return outDescriptor;
}

void LControlImp::SetDescriptor(ConstStringPtr) {}
// Before Init there is no pane, and the value reads as 0.
SInt32 LControlImp::GetValue() const { return mControlPane ? mControlPane->PaneValue() : 0; }
void LControlImp::SetValue(SInt32) {}
void LControlImp::PostSetValue() {}
void LControlImp::SetMinValue(SInt32) {}
void LControlImp::SetMaxValue(SInt32) {}

void LControlImp::SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr)
{
    // Naming LControl bypasses the pane's own override. A plain virtual call would be forwarded
    // back to this object and recurse without end; the hot spot methods below do the same.
    mControlPane->LControl::SetDataTag(inPartCode, inTag, inDataSize, inDataPtr);
}

void LControlImp::GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                             Size* outDataSize) const
{
    mControlPane->LControl::GetDataTag(inPartCode, inTag, inBufferSize, inBuffer, outDataSize);
}

SInt16 LControlImp::FindHotSpot(Point inPoint) const
{
    return mControlPane->LControl::FindHotSpot(inPoint);
}

Boolean LControlImp::PointInHotSpot(Point inPoint, SInt16 inHotSpot) const
{
    return mControlPane->LControl::PointInHotSpot(inPoint, inHotSpot);
}

Boolean LControlImp::TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16 inModifiers)
{
    return mControlPane->LControl::TrackHotSpot(inHotSpot, inPoint, inModifiers);
}

void LControlImp::HotSpotAction(SInt16, Boolean, Boolean) {}
void LControlImp::DoneTracking(SInt16, Boolean) {}
void LControlImp::DrawSelf() {}

Boolean LControlImp::GetForeAndBackColors(RGBColor*, RGBColor*) const
{
    return false;
}

void LControlImp::CalcBestControlRect(SInt16& outWidth, SInt16& outHeight, SInt16& outBaselineOffset) const
{
    // The base has no content to measure, so the present frame size is its best size, with a
    // baseline offset of 0.
    SDimension16 size;
    mControlPane->GetFrameSize(size);
    outWidth = size.width;
    outHeight = size.height;
    outBaselineOffset = 0;
}
