/*
 * Turns mouse tracking and state changes into redraws. Tracking goes through SetPushedState and
 * draws at once, while changes of value, activation or enabling only call Refresh on the pane.
 */
#include "platform/powerplant/LGAControlImp.h"

#include "platform/powerplant/LControlPane.h"

LGAControlImp::LGAControlImp(LStream* inStream) : LControlImp(inStream) {}

void LGAControlImp::SetPushedState(Boolean inPushed)
{
    if (mPushed == inPushed)
        return;
    mPushed = inPushed;
    DrawNow();
}

void LGAControlImp::HotSpotAction(SInt16, Boolean inCurrInside, Boolean inPrevInside)
{
    // Acts only when the mouse crosses the edge, so a drag that stays on one side draws nothing.
    if (inCurrInside != inPrevInside)
        SetPushedState(inCurrInside);
}

void LGAControlImp::DoneTracking(SInt16, Boolean)
{
    // If the mouse had already left, mPushed is false and this draws nothing more.
    SetPushedState(false);
}

void LGAControlImp::SetValue(SInt32)
{
    mControlPane->Refresh();
}

void LGAControlImp::ActivateSelf() { mControlPane->Refresh(); }
void LGAControlImp::DeactivateSelf() { mControlPane->Refresh(); }
void LGAControlImp::EnableSelf() { mControlPane->Refresh(); }
void LGAControlImp::DisableSelf() { mControlPane->Refresh(); }

SInt16 LGAControlImp::GetBitDepth()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    PixMapHandle pm = port ? GetPortPixMap(port) : nullptr;
    // Without a port or pixel map the answer is 32, which counts as colour.
    return pm && *pm ? (**pm).pixelSize : 32;
}

Boolean LGAControlImp::IsEnabledAndActive() const
{
    return mControlPane->IsEnabled() && mControlPane->IsActive();
}

void LGAControlImp::CalcLocalFrameRect(Rect& outRect) const
{
    mControlPane->CalcLocalFrameRect(outRect);
}

void LGAControlImp::DrawNow()
{
    if (mControlPane->IsVisible())
        mControlPane->Draw(nullptr);
}
