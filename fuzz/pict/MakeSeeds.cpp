// Seeds for the picture target: pictures recorded through QuickDraw's own recorder (every
// kind of shape, text, regions, clipping and pixel images at several depths), an image made
// by the PICT encoder, and damaged and hostile pictures.
#include "fuzz/support/Files.h"
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/PictFormat.h"
#include "platform/quickdraw/QuickDraw.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The picture as a picture exporter writes it: every byte through its own put-picture
// procedure, which leaves the size field alone and puts a pad byte in where the count is odd.
std::vector<uint8_t> gSpooled;
void Spool(const void* data, SInt16 count)
{
    // The pad goes in front of the next piece, not after the odd one, so an odd last piece stays
    // unpadded. The buffer starts with ten bytes, so its parity is also that of the offset within
    // the picture.
    if (gSpooled.size() % 2)
        gSpooled.push_back(0);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    gSpooled.insert(gSpooled.end(), p, p + count);
}

// Records what draw() draws in a 32-bit off-screen world; spooled, as an extended version 2
// picture through Spool, its header and size taken from the handle QuickDraw kept.
std::vector<uint8_t> Record(const Rect& frame, const std::function<void()>& draw, bool spooled = false)
{
    GWorldPtr gw = nullptr;
    Rect world{0, 0, 100, 120};
    NewGWorld(&gw, 32, &world, nullptr, nullptr, 0);
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(gw, nullptr);
    // Declared outside the branch because the port holds a pointer to it until SetPortGrafProcs
    // clears that below; it has to outlive draw() and ClosePicture().
    CQDProcs procs;
    PicHandle pic = nullptr;
    if (spooled) {
        // Filling in the standard procedures first means only the put-picture step differs;
        // drawing goes on as usual.
        SetStdCProcs(&procs);
        procs.putPicProc = Spool;
        SetPortGrafProcs(gw, &procs);
        // The procedure gets no context argument, hence the global, which is restarted for each
        // recording. Ten zero bytes hold the place of the size word and the eight-byte frame.
        gSpooled.assign(10, 0);
        // Resolutions are 16.16 fixed point, so 72 << 16 is 72 dpi, and -2 marks the extended
        // version 2 header.
        const OpenCPicParams params{frame, 72 << 16, 72 << 16, -2, 0, 0};
        pic = OpenCPicture(&params);
    } else {
        pic = OpenPicture(&frame);
    }
    draw();
    ClosePicture();
    SetPortGrafProcs(gw, nullptr);
    // The port goes back before the world is disposed of, so that the current port is never a
    // freed one.
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(gw);
    std::vector<uint8_t> bytes;
    if (pic) {
        Handle h = reinterpret_cast<Handle>(pic);
        if (spooled) {
            std::memcpy(gSpooled.data(), *h, 10);
            // The handle's own size does not count the spooled bytes, so the low 16 bits of the
            // real length replace it, high byte first: 300 bytes give 01 2C.
            gSpooled[0] = uint8_t(gSpooled.size() >> 8);
            gSpooled[1] = uint8_t(gSpooled.size());
            bytes = gSpooled;
        } else {
            // The length comes from the handle, not from the picture's size word, which has only
            // 16 bits.
            bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        }
        KillPicture(pic);
    }
    return bytes;
}

// Takes QuickDraw's order, top and left before bottom and right, and casts so that computed ints
// can fill the 16-bit fields.
Rect R(int top, int left, int bottom, int right) { return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)}; }

// Rows of grey pixels whose runs pack to an odd number of bytes.
void OddGreyRows()
{
    GWorldPtr src = nullptr;
    Rect b = R(0, 0, 1, 10);
    NewGWorld(&src, 8, &b, nullptr, nullptr, 0);
    PixMapHandle pm = GetGWorldPixMap(src);
    // In PackBits the three 5s become a two-byte run and the other seven values a count and seven
    // literals: ten bytes, or eleven with the row's length byte.
    const uint8_t row[10] = {5, 5, 5, 1, 2, 3, 4, 6, 7, 8};
    std::memcpy(GetPixBaseAddr(pm), row, sizeof row);
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    // Three one-row copies rather than one of three rows, so each is recorded as an image of its
    // own and more data follows the odd counts.
    for (int y = 0; y < 3; ++y) {
        Rect dst = R(y, 0, y + 1, 10);
        CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(port), &b, &dst, srcCopy, nullptr);
    }
    DisposeGWorld(src);
}

void Image(int depth)
{
    GWorldPtr src = nullptr;
    Rect b = R(0, 0, 12, 20);
    NewGWorld(&src, SInt16(depth), &b, nullptr, nullptr, 0);
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    // Painting here stays out of the picture, since recording belongs to the port that opened it.
    // That port must be current again before CopyBits.
    SetGWorld(src, nullptr);
    for (int i = 0; i < 6; ++i) {
        RGBColor c{UInt16(i * 9000), UInt16(65535 - i * 7000), UInt16(i * 3000)};
        RGBForeColor(&c);
        // Each rectangle overlaps the one before by two rows. The last, rows 10 to 14 and columns
        // 15 to 23, is clipped by the 12 by 20 world.
        Rect r = R(i * 2, i * 3, i * 2 + 4, i * 3 + 8);
        PaintRect(&r);
    }
    SetGWorld(port, device);
    // 24 rows by 40 columns, twice the source each way, so the recorded copy has to scale.
    Rect dst = R(10, 10, 34, 50);
    CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(port), &b, &dst, srcCopy, nullptr);
    DisposeGWorld(src);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string out = fuzz::SeedFolder(argc, argv);
    const Rect frame = R(0, 0, 100, 120);
    // Results are gathered with &= so that one failed write does not stop the later seeds, yet
    // still makes the exit status 1.
    bool ok = true;
    ok &= fuzz::WriteSeed(out, "shapes", Record(frame, [] {
        Rect r = R(5, 5, 40, 60);
        PaintRect(&r);
        PenSize(3, 2);
        FrameOval(&r);
        Rect rr = R(45, 10, 90, 100);
        Pattern gray;
        FillRoundRect(&rr, 20, 12, GetQDGlobalsGray(&gray));
        PaintArc(&rr, 30, 120);
        // Angles are a start and a sweep in degrees, so this arc runs from -45 to 155.
        FrameArc(&r, -45, 200);
        InvertOval(&rr);
        EraseRect(&r);
    }));
    ok &= fuzz::WriteSeed(out, "lines-and-polygons", Record(frame, [] {
        PenSize(2, 5);
        MoveTo(3, 3);
        LineTo(100, 80);
        Line(-20, 10);
        PenNormal();
        PolyHandle poly = OpenPoly();
        // While the polygon is open these lines are collected, not drawn. They form a five-pointed
        // star that crosses itself and ends where it began, so the fill rule matters.
        MoveTo(10, 90);
        LineTo(60, 10);
        LineTo(110, 90);
        LineTo(10, 40);
        LineTo(110, 40);
        LineTo(10, 90);
        ClosePoly();
        PaintPoly(poly);
        FramePoly(poly);
        KillPoly(poly);
    }));
    ok &= fuzz::WriteSeed(out, "regions-and-clip", Record(frame, [] {
        RgnHandle rgn = NewRgn();
        OpenRgn();
        Rect a = R(10, 10, 60, 70), b = R(30, 40, 90, 110);
        // The oval and the rectangle overlap in rows 30 to 60 and columns 40 to 70, so the region
        // is more than a plain union of separate shapes.
        FrameOval(&a);
        FrameRect(&b);
        CloseRgn(rgn);
        PaintRgn(rgn);
        PenSize(4, 4);
        FrameRgn(rgn);
        SetClip(rgn);
        Rect all = R(0, 0, 100, 120);
        InvertRect(&all);
        // Larger than the 100 by 120 frame, so the picture also holds a clip that reaches outside
        // it.
        Rect c = R(0, 0, 200, 200);
        ClipRect(&c);
        DisposeRgn(rgn);
    }));
    ok &= fuzz::WriteSeed(out, "text", Record(frame, [] {
        // A Pascal string: the first byte is the length, 11, and there is no terminator.
        const unsigned char hello[] = {11, 'V', 'e', 'l', 'm', 'o', 'r', 'a', ' ', 'S', 'c', 'n'};
        TextFont(kFontIDHelvetica);
        TextSize(14);
        MoveTo(5, 20);
        DrawString(hello);
        TextFace(bold | italic | underline);
        TextSize(24);
        MoveTo(5, 60);
        DrawString(hello);
        // TextFace replaces the style, so bold, italic and underline are gone from here on.
        TextFace(outline | shadow);
        TextMode(srcCopy);
        MoveTo(5, 95);
        DrawText("Film 35mm", 0, 9);
    }));
    ok &= fuzz::WriteSeed(out, "colours-patterns", Record(frame, [] {
        RGBColor fg{0xFFFF, 0x1000, 0x2000}, bg{0x1000, 0x2000, 0xE000};
        RGBForeColor(&fg);
        RGBBackColor(&bg);
        Pattern p{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
        PenPat(&p);
        PenMode(patXor);
        Rect r = R(0, 0, 50, 50);
        PaintRect(&r);
        BackPat(&p);
        EraseOval(&r);
    }));
    for (int depth : {1, 8, 32}) {
        ok &= fuzz::WriteSeed(out, "pixels-" + std::to_string(depth), Record(frame, [depth] { Image(depth); }));
    }
    ok &= fuzz::WriteSeed(out, "spooled-odd-pixel-data", Record(frame, [] {
        OddGreyRows();
        // An ordinary image after the odd rows shows whether a reader is still at the right
        // offset.
        Image(32);
    }, true));
    std::vector<uint8_t> rgba(16 * 12 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i * 7);
    pict::Bytes encoded = pict::EncodeRGBA(rgba.data(), 16, 12, 16 * 4, 72);
    ok &= fuzz::WriteSeed(out, "encoded-image", std::vector<uint8_t>(encoded.begin(), encoded.end()));

    // Hostile: a paint-arc over the whole 16-bit plane and its repeats, which once visited every
    // pixel of the arc's rectangle for each.
    std::vector<uint8_t> arc = {0x00, 0x00, 0x80, 0x00, 0x80, 0x00, 0x7F, 0xFF, 0x7F, 0xFF,  // size, frame
                                0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00,                          // version 2, header
                                0xFF, 0xFE, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00,
                                0x80, 0x00, 0x80, 0x00, 0x7F, 0xFF, 0x7F, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x61, 0x80, 0x00, 0x80, 0x00, 0x7F, 0xFF, 0x7F, 0xFF,  // paintArc
                                0x00, 0x1E, 0x00, 0x64};                                      // 30, 100
    // A same-arc opcode carries only the two angles and takes its rectangle from the arc before,
    // so six bytes ask for the whole plane again.
    for (int i = 0; i < 2; ++i)
        arc.insert(arc.end(), {0x00, 0x69, 0x00, 0x1E, 0x00, 0x64});                          // paintSameArc
    arc.insert(arc.end(), {0x00, 0xFF});
    ok &= fuzz::WriteSeed(out, "hostile-plane-arc", arc);
    // Damaged: cut short, and a region whose size runs past the end.
    std::vector<uint8_t> shapes = Record(frame, [] { Rect r = R(5, 5, 40, 60); PaintOval(&r); });
    // Takes off the end opcode and the bytes just before it, leaving the size word as it was. The
    // test keeps the unsigned subtraction from wrapping on an empty recording.
    shapes.resize(shapes.size() > 5 ? shapes.size() - 5 : 0);
    ok &= fuzz::WriteSeed(out, "damaged-truncated", shapes);
    std::vector<uint8_t> rgn = Record(frame, [] {
        RgnHandle h = NewRgn();
        Rect r = R(0, 0, 30, 30);
        RectRgn(h, &r);
        PaintRgn(h);
        DisposeRgn(h);
    });
    // Looks for the paint-region opcode, 0x0081, past the size and frame; the bound keeps the byte
    // after it in range.
    for (size_t i = 12; i + 2 < rgn.size(); ++i)
        if (rgn[i] == 0x00 && rgn[i + 1] == 0x81) {
            // This is the high byte of the region's size word: a size of 10, 00 0A, becomes 7F 0A,
            // or 32522.
            rgn[i + 2] = 0x7F;
            break;
        }
    ok &= fuzz::WriteSeed(out, "damaged-region-size", rgn);
    return ok ? 0 : 1;
}
