/*
 * Redirects the drawing of a view tree by changing the port it finds: while m_world is set,
 * GetMacPort answers the offscreen port, and LView::Draw with everything below it works there.
 * Draw copies the window's pixels into the world, lets the views draw over them and copies the
 * result back. m_world is set only around that inner drawing, and the focus is dropped at each
 * change of port.
 */
#include "platform/powerplant/LOffscreenView.h"

#include "platform/powerplant/LException.h"
#include "platform/powerplant/LGWorld.h"

#include <memory>

LOffscreenView::LOffscreenView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo)
    : LView(inPaneInfo, inViewInfo)
{
}

LOffscreenView::LOffscreenView(LStream* inStream) : LView(inStream) {}

CGrafPtr LOffscreenView::GetMacPort() const
{
    return m_world ? m_world->GetMacGWorld() : LView::GetMacPort();
}

void LOffscreenView::Draw(RgnHandle inSuperDrawRgn)
{
    Rect frame;
    // The m_world test keeps a nested Draw from starting a second world while the first is in use.
    if (m_world || !CalcPortExposedRect(frame))
        return;
    if (inSuperDrawRgn && !RectInRgn(&frame, inSuperDrawRgn))
        return;
    CGrafPtr windowPort = LView::GetMacPort();
    if (!windowPort)
        return;

    // The world spans port coordinates from (0, 0), so the views' origins mean the same there.
    std::unique_ptr<LGWorld> world;
    // Temporary memory is tried first, then memory without that flag, and last the plain drawing
    // into the window.
    try {
        world = std::make_unique<LGWorld>(Rect{0, 0, frame.bottom, frame.right}, 32, useTempMem);
    } catch (const LException&) {
        try {
            world = std::make_unique<LGWorld>(Rect{0, 0, frame.bottom, frame.right}, 32, 0);
        } catch (const LException&) {
            LView::Draw(inSuperDrawRgn);
            return;
        }
    }

    GrafPtr savePort = nullptr;
    GetPort(&savePort);
    // What the window shows there already is the background of whatever the view leaves.
    SetPort(windowPort);
    SetOrigin(0, 0);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    // CopyBits colorizes with the port's colors; black on white leaves the pixels as they are.
    RGBForeColor(&black);
    RGBBackColor(&white);
    CopyBits(GetPortBitMapForCopyBits(windowPort), GetPortBitMapForCopyBits(world->GetMacGWorld()), &frame,
             &frame, srcCopy, nullptr);

    // Makes the views focus again, now on the world's port, instead of relying on the focus they
    // had on the window.
    OutOfFocus(nullptr);
    if (world->BeginDrawing()) {
        m_world = world.get();
        try {
            LView::Draw(inSuperDrawRgn);
        } catch (...) {
            // The world is destroyed as the exception leaves, so m_world must not go on pointing
            // at it, and later drawing has to find the window's port again.
            m_world = nullptr;
            world->EndDrawing();
            OutOfFocus(nullptr);
            throw;
        }
        m_world = nullptr;
        // The copy below reads the world in the coordinates it was made with.
        SetOrigin(0, 0);
        world->EndDrawing();
    }
    OutOfFocus(nullptr);

    SetPort(windowPort);
    SetOrigin(0, 0);
    // Limits the transfer to the exposed part, whatever clip the port had before.
    ClipRect(&frame);
    RGBForeColor(&black);
    RGBBackColor(&white);
    CopyBits(GetPortBitMapForCopyBits(world->GetMacGWorld()), GetPortBitMapForCopyBits(windowPort), &frame,
             &frame, srcCopy, nullptr);
    if (savePort)
        SetPort(savePort);
}
