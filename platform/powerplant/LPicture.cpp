/*
 * Draws a picture resource scaled to the view's frame, getting it by ID at each draw, so a new ID
 * needs only a refresh to show.
 */
#include "platform/powerplant/LPicture.h"

#include "platform/powerplant/LStream.h"
#include "platform/quickdraw/QDPictures.h"
#include "platform/resources/MacResources.h"

LPicture::LPicture(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, ResIDT inPictureID)
    : LView(inPaneInfo, inViewInfo), mPictureID(inPictureID)
{
}

// The ID follows the view's own data in the stream, so the base must read first.
LPicture::LPicture(LStream* inStream) : LView(inStream)
{
    *inStream >> mPictureID;
}

void LPicture::SetPictureID(ResIDT inPictureID)
{
    if (inPictureID == mPictureID)
        return;
    mPictureID = inPictureID;
    Refresh();
}

void LPicture::DrawSelf()
{
    PicHandle picture = GetPicture(mPictureID);
    if (!picture)
        return;
    Rect frame{};
    CalcLocalFrameRect(frame);
    DrawPicture(picture, &frame);
    ReleaseResource(reinterpret_cast<Handle>(picture));
}
