// Pictures: recording through the bottlenecks and a custom putPicProc, playing back through
// the handle and a custom getPicProc, pixel opcodes of every pack type, damaged data.
#include "QDTestSupport.h"

#include "platform/core/MacMemory.h"
#include "platform/quickdraw/PictFormat.h"

#if VELMORA_QUICKDRAW_HAVE_RESOURCES
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/resources/ResourceFork.h"
#include "testsupport/TempRoot.h"
#include <fstream>
#endif

#include <cstring>
#include <random>

using namespace qdt;

namespace {

// Most tests draw one fixed scene of this size, record it, and compare playback with the pixels or
// bytes of another run. DrawScene draws into whatever port is current, Record wraps it in a
// picture, and Bytes and FromBytes turn a picture into a byte vector and back so that it can be
// cut or altered. The picture procedures get no context argument: they find their data through
// gCollected, gSizeKept, gFeed and gFeedAt, which must be set before recording or playback begins.
// Errors are read with QDError straight after DrawPicture.
const Rect kFrame = R(0, 0, 64, 48);

// Everything the picture opcodes cover, drawn into the current port.
void DrawScene()
{
    Rect all = kFrame;
    RGBColor sky = Rgb(180, 210, 240);
    RGBBackColor(&sky);
    EraseRect(&all);
    // White goes back as the background because later steps, such as the pattern fill and the
    // pixel copies, use that colour too.
    RGBColor white = Rgb(255, 255, 255);
    RGBBackColor(&white);
    RGBColor red = Rgb(220, 20, 20);
    RGBForeColor(&red);
    Rect box = R(3, 3, 20, 15);
    PaintRect(&box);
    ForeColor(blackColor);
    PenSize(2, 2);
    Rect oval = R(22, 2, 44, 18);
    FrameOval(&oval);
    PenNormal();
    MoveTo(0, 47);
    LineTo(63, 20);
    Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    Rect patch = R(46, 2, 62, 12);
    FillRect(&patch, &grey);
    Rect rr = R(46, 14, 62, 26);
    PaintRoundRect(&rr, 6, 6);
    Rect arc = R(2, 18, 20, 36);
    PaintArc(&arc, 45, 135);
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 22, 20, 34, 30);
    RgnHandle hole = NewRgn();
    SetRectRgn(hole, 25, 23, 30, 27);
    // The region is a rectangle with a hole, so the picture has to carry a real outline and not
    // just a bounding box.
    DiffRgn(rgn, hole, rgn);
    InvertRgn(rgn);
    DisposeRgn(rgn);
    DisposeRgn(hole);
    PolyHandle poly = OpenPoly();
    // While the polygon is open these calls only add points to it; PaintPoly draws the shape.
    MoveTo(36, 22);
    LineTo(44, 34);
    LineTo(36, 34);
    LineTo(36, 22);
    ClosePoly();
    PaintPoly(poly);
    KillPoly(poly);
    // The clip ends one line below the text's baseline at 45, so playback has to follow a clip
    // that changes in mid-picture.
    Rect clip = R(0, 0, 64, 46);
    ClipRect(&clip);
    TextSize(9);
    MoveTo(4, 45);
    // A Pascal string: the first byte is the length, 4. The escape ends there because S is not a
    // hexadecimal digit.
    DrawString((const unsigned char*)"\x04Scan");
    ClipRect(&all);

    // Pixels from worlds of every depth.
    Rect from = R(0, 0, 6, 4);
    for (int depth : {1, 8, 16, 32}) {
        GWorldPtr world = nullptr;
        CGrafPtr port;
        GDHandle device;
        // Remembers the scene's port, because each small world must be current while its pixels
        // are set.
        GetGWorld(&port, &device);
        ASSERT_EQ(NewGWorld(&world, SInt16(depth), &from, nullptr, nullptr, 0), noErr);
        SetGWorld(world, nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                RGBColor c = Rgb(uint8_t(x * 50), uint8_t(y * 80), uint8_t((x ^ y) * 40));
                SetCPixel(SInt16(x), SInt16(y), &c);
            }
        // The scene's port has to be current again before CopyBits, so that the copy becomes part
        // of the recording, and before the world is disposed of.
        SetGWorld(port, device);
        // Gives each depth its own 6x4 place: the left edges for 1, 8, 16 and 32 bits are 44, 52,
        // 44 and 48, the top edges 36, 36, 40 and 44, so no copy covers another.
        Rect to = R(40 + (depth % 5) * 4, 36 + depth / 16 * 4, 46 + (depth % 5) * 4, 40 + depth / 16 * 4);
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &from, &to, srcCopy, nullptr);
        DisposeGWorld(world);
    }
    // And a bare one-bit BitMap.
    static uint8_t bits[4][2] = {{0xF0, 0}, {0x3C, 0}, {0x0F, 0}, {0xC3, 0}};
    BitMap bm{reinterpret_cast<Ptr>(&bits[0][0]), 2, R(0, 0, 8, 4)};
    Rect bmFrom = R(0, 0, 8, 4), bmTo = R(54, 28, 62, 32);
    CGrafPtr here;
    GetPort(&here);
    CopyBits(&bm, GetPortBitMapForCopyBits(here), &bmFrom, &bmTo, srcCopy, nullptr);
    // A comment without data draws nothing; playback just has to step over it.
    PicComment(100, 0, nullptr);
}

// Points at the vector of the running test and is null otherwise, so the collecting procedure may
// only be attached while it is set.
std::vector<uint8_t>* gCollected = nullptr;
// The picture whose size field the procedure keeps up to date, as QuickDraw expects of it.
PicHandle gSizeKept = nullptr;
// Appends each block as it comes, without padding. With gSizeKept set it also rewrites the
// picture's size from the running total, so a block that arrived before gSizeKept was set is
// counted at the next call.
void CollectPutPic(const void* data, SInt16 count)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    gCollected->insert(gCollected->end(), p, p + count);
    if (gSizeKept) {
        const size_t size = 10 + gCollected->size();
        // The handle is dereferenced anew on each call, because a handle's block may have moved in
        // between.
        UInt8* field = reinterpret_cast<UInt8*>(*reinterpret_cast<Handle>(gSizeKept));
        // High byte first, and only the low 16 bits fit: a size of 300 is stored as 1 and 44.
        field[0] = uint8_t(size >> 8);
        field[1] = uint8_t(size);
    }
}

const std::vector<uint8_t>* gFeed = nullptr;
// Must be set to 0 before each playback. It stops at the end of the feed, so afterwards it tells
// how much of the data was taken.
size_t gFeedAt = 0;
void FeedGetPic(void* data, SInt16 count)
{
    // Past the end the procedure hands out zeros, as a reader of a short file would.
    for (SInt16 i = 0; i < count; ++i)
        static_cast<uint8_t*>(data)[i] = gFeedAt < gFeed->size() ? (*gFeed)[gFeedAt++] : 0;
}

// Opens, draws and closes in the current port; the caller owns the result. gSizeKept can only be
// set once OpenCPicture has returned the handle, and it is cleared at the end so that a later
// recording cannot write into this picture.
PicHandle Record(bool keepSize = false)
{
    OpenCPicParams params{kFrame, 72 << 16, 72 << 16, -2, 0, 0};
    PicHandle pic = OpenCPicture(&params);
    if (keepSize)
        gSizeKept = pic;
    ClipRect(&kFrame);
    DrawScene();
    ClosePicture();
    gSizeKept = nullptr;
    return pic;
}

// Copies the bytes into a new handle, which the caller releases with KillPicture.
PicHandle FromBytes(const std::vector<uint8_t>& bytes)
{
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(bytes.data(), &h, SInt32(bytes.size())), noErr);
    return reinterpret_cast<PicHandle>(h);
}

// Copies the block out of the handle, so the bytes stay valid after the picture is killed.
std::vector<uint8_t> Bytes(PicHandle pic)
{
    Handle h = reinterpret_cast<Handle>(pic);
    return std::vector<uint8_t>(*h, *h + GetHandleSize(h));
}

}  // namespace

TEST(Pictures, PlaybackDrawsWhatWasRecorded)
{
    World drawn(64, 48);
    // The recording is the only thing that draws into this world, and its pixels are the reference
    // for both playbacks.
    PicHandle pic = Record();
    ASSERT_NE(pic, nullptr);
    Rect bounds;
    QDGetPictureBounds(pic, &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &kFrame));
    std::vector<uint8_t> bytes = Bytes(pic);
    // The size field is 16 bits wide, high byte first, so a longer picture is compared by its low
    // bits.
    EXPECT_EQ(bytes[0] << 8 | bytes[1], int(bytes.size() & 0xFFFF));
    // Opcodes start at offset 10, after two bytes of size and eight of frame.
    EXPECT_EQ(bytes[10], 0x00);  // version 2 opcode
    EXPECT_EQ(bytes[11], 0x11);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xFF);

    World played(64, 48);
    DrawPicture(pic, &kFrame);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_TRUE(MatchesEverywhere(played, [&](int x, int y) { return drawn.at(x, y); }));

    // Played at an offset, it lands there (by whole pattern cells, as patterns keep to the map).
    World shifted(80, 60);
    Rect moved = kFrame;
    // 16 and 8 are multiples of the pattern's 8-pixel cell, so the filled patch looks the same in
    // its new place.
    OffsetRect(&moved, 16, 8);
    DrawPicture(pic, &moved);
    EXPECT_TRUE(MatchesEverywhere(shifted, [&](int x, int y) {
        // The moved 64x48 frame spans 16 to 80 and 8 to 56; around it the world must stay white.
        bool inside = x >= 16 && x < 80 && y >= 8 && y < 56;
        return inside ? drawn.at(x - 16, y - 8) : kWhite;
    }));
    KillPicture(pic);
}

TEST(Pictures, PixelPicturesStretchOnPlayback)
{
    World src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.set(x, y, RGB8{uint8_t(x * 60), uint8_t(y * 60), 99});
    Rect frame = R(0, 0, 4, 4);
    World recorder(4, 4);
    PicHandle pic = OpenPicture(&frame);
    CopyBits(src.bits(), recorder.bits(), &frame, &frame, srcCopy, nullptr);
    ClosePicture();
    World big(8, 8);
    Rect twice = R(0, 0, 8, 8);
    // The target is twice the frame in both directions, so (5, 2) shows source pixel (2, 1).
    DrawPicture(pic, &twice);
    EXPECT_TRUE(MatchesEverywhere(big, [&](int x, int y) { return src.at(x / 2, y / 2); }));
    KillPicture(pic);
}

TEST(Pictures, CustomPutPicProcGetsEveryByteAfterTheHeader)
{
    // The same scene recorded without a custom procedure shows what the complete handle holds; the
    // inner block lets its world go before the second run.
    std::vector<uint8_t> reference;
    {
        World w(64, 48);
        PicHandle pic = Record();
        reference = Bytes(pic);
        KillPicture(pic);
    }
    std::vector<uint8_t> collected;
    // Has to be set before the procedure is attached and recording starts, since the procedure
    // writes through it unchecked.
    gCollected = &collected;
    World w(64, 48);
    CQDProcs procs;
    SetStdCProcs(&procs);
    procs.putPicProc = CollectPutPic;
    SetPortGrafProcs(w.get(), &procs);
    PicHandle pic = Record(true);
    // The procedures come off before gCollected is cleared, so that no call can reach a null
    // vector.
    SetPortGrafProcs(w.get(), nullptr);
    gCollected = nullptr;
    // With the procedure taking the data, only the size and frame remain in the handle.
    ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(pic)), 10);
    std::vector<uint8_t> header = Bytes(pic);
    ASSERT_EQ(collected.size() + 10, reference.size());
    // Skips the header in the reference, so the two opcode streams are compared byte for byte.
    EXPECT_TRUE(std::equal(collected.begin(), collected.end(), reference.begin() + 10));
    // The field holds the full size although the data is elsewhere, because CollectPutPic kept
    // rewriting it.
    EXPECT_EQ(header[0] << 8 | header[1], int(reference.size() & 0xFFFF));
    EXPECT_EQ(collected.size() % 2, 0u);  // every opcode ends on a word boundary

    // Played back through a custom getPicProc from the collected bytes.
    World drawn(64, 48);
    // This time the scene is drawn directly, with no picture open, as the reference for the
    // playback below.
    DrawScene();
    World played(64, 48);
    gFeed = &collected;
    gFeedAt = 0;
    CQDProcs readProcs;
    SetStdCProcs(&readProcs);
    readProcs.getPicProc = FeedGetPic;
    SetPortGrafProcs(played.get(), &readProcs);
    // The handle has just its ten-byte header, so the opcodes can only come from FeedGetPic.
    DrawPicture(pic, &kFrame);
    SetPortGrafProcs(played.get(), nullptr);
    EXPECT_EQ(QDError(), noErr);
    // Playback must take the whole feed and not stop before the last byte.
    EXPECT_EQ(gFeedAt, collected.size());
    EXPECT_TRUE(MatchesEverywhere(played, [&](int x, int y) { return drawn.at(x, y); }));
    KillPicture(pic);
}

// Pixel data of an odd length: QuickDraw pads the next opcode only when the handle's size field
// is odd. A procedure that keeps the field gets what the handle would hold; one that leaves it
// gets the data unaligned, and puts the pad bytes in itself where the count is odd.
enum class SizeField { kept, left, leftAndAligned };
// Records the same one-line image twice and returns the header followed by the opcode data,
// wherever that data went. A null field means no custom procedure: the handle then holds
// everything and collected stays empty. Otherwise the field says whether the procedure keeps the
// size up to date, leaves it alone, or leaves it and pads.
std::vector<uint8_t> RecordOddPixels(GrafPtr port, const BitMap* grey, const SizeField* field)
{
    // The lambda below becomes a plain function pointer and cannot capture, so its state lives in
    // statics that are set again on each call.
    static bool align = false;
    static std::vector<uint8_t>* out = nullptr;
    std::vector<uint8_t> collected;
    gCollected = &collected;
    out = &collected;
    align = field && *field == SizeField::leftAndAligned;
    CQDProcs procs;
    SetStdCProcs(&procs);
    procs.putPicProc = [](const void* data, SInt16 count) {
        // Evens out the total before a new block is added, so a pad lands between two blocks and
        // not after the last.
        if (align && out->size() % 2)
            out->push_back(0);
        CollectPutPic(data, count);
    };
    if (field)
        SetPortGrafProcs(port, &procs);
    const Rect frame = R(0, 0, 10, 2), from = R(0, 0, 10, 1), top = R(0, 0, 10, 1), low = R(0, 1, 10, 2);
    OpenCPicParams params{frame, 72 << 16, 72 << 16, -2, 0, 0};
    PicHandle pic = OpenCPicture(&params);
    gSizeKept = field && *field == SizeField::kept ? pic : nullptr;
    ClipRect(&frame);
    CopyBits(grey, GetPortBitMapForCopyBits(port), &from, &top, srcCopy, nullptr);
    CopyBits(grey, GetPortBitMapForCopyBits(port), &from, &low, srcCopy, nullptr);
    // Closing still writes through the procedure, so the globals may be cleared only after it.
    ClosePicture();
    gSizeKept = nullptr;
    gCollected = nullptr;
    SetPortGrafProcs(port, nullptr);
    std::vector<uint8_t> bytes = Bytes(pic);
    KillPicture(pic);
    // Puts the collected bytes behind the header, so that all variants come back in the layout of
    // a complete picture.
    bytes.insert(bytes.end(), collected.begin(), collected.end());
    return bytes;
}

TEST(Pictures, OddPixelDataIsAlignedByThePictureSizeField)
{
    // One row of ten grey pixels whose runs pack to eleven bytes.
    CTabHandle greys = GetCTable(40);
    World grey(10, 1, 8, greys);
    // In PackBits the three fives take two bytes and the seven differing values eight; with the
    // row's count byte that is the odd eleven.
    const uint8_t values[10] = {5, 5, 5, 1, 2, 3, 4, 6, 7, 8};
    std::memcpy(grey.row(0), values, sizeof values);
    World canvas(10, 2);
    const std::vector<uint8_t> handle = RecordOddPixels(canvas.get(), grey.bits(), nullptr);
    const SizeField kept = SizeField::kept, left = SizeField::left, aligned = SizeField::leftAndAligned;
    const std::vector<uint8_t> withField = RecordOddPixels(canvas.get(), grey.bits(), &kept);
    const std::vector<uint8_t> without = RecordOddPixels(canvas.get(), grey.bits(), &left);
    const std::vector<uint8_t> ownPads = RecordOddPixels(canvas.get(), grey.bits(), &aligned);
    EXPECT_EQ(handle.size() % 2, 0u);
    // The headers are left out of the comparison because the size field differs when the procedure
    // does not maintain it.
    auto body = [](const std::vector<uint8_t>& b) { return std::vector<uint8_t>(b.begin() + 10, b.end()); };
    EXPECT_EQ(body(withField), body(handle));
    EXPECT_EQ(body(ownPads), body(handle));
    // Both pixel opcodes end odd: without the field and the procedure's own pads, two are missing.
    EXPECT_EQ(without.size() + 2, handle.size());
    // The handle's copy plays back as the two rows.
    World played(10, 2);
    PicHandle pic = FromBytes(handle);
    Rect frame = R(0, 0, 10, 2);
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), noErr);
    // The table runs from white to black, so a pixel with index 5 reads back as grey 250.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(played.at(x, y), (RGB8{uint8_t(255 - values[x]), uint8_t(255 - values[x]), uint8_t(255 - values[x])})) << x;
    KillPicture(pic);
    DisposeCTable(greys);
}

TEST(Pictures, VersionOnePicturesPlayBack)
{
    // Byte opcodes, no alignment: version, a short comment, a pen size, PaintRect, end.
    std::vector<uint8_t> v1 = {0, 0, 0, 0, 0, 0, 0, 10, 0, 10,
                               0x11, 0x01,
                               0xA0, 0x00, 0x82,
                               0x07, 0x00, 0x01, 0x00, 0x01,
                               0x31, 0x00, 0x02, 0x00, 0x03, 0x00, 0x06, 0x00, 0x08,
                               0xFF};
    // The size field above is zero, so playback has to find its end without relying on it.
    PicHandle pic = FromBytes(v1);
    World w(10, 10);
    Rect frame = R(0, 0, 10, 10);
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), noErr);
    // Rectangles are stored as top, left, bottom, right: 2, 3, 6, 8 covers x from 3 to 7 and y
    // from 2 to 5.
    EXPECT_TRUE(MatchesEverywhere(w, [](int x, int y) { return (x >= 3 && x < 8 && y >= 2 && y < 6) ? kBlack : kWhite; }));
    KillPicture(pic);
}

TEST(Pictures, PixelOpcodesOfEveryPackTypeRoundTrip)
{
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    struct Case {
        int depth;
        int packType;
        int width;
    };
    // The widths reach the special cases: 300 pixels at 8 bits need two-byte row counts, while one
    // pixel at 32 bits and nine at 1 bit make rows of 4 and 2 bytes, under the 8 bytes from which
    // QuickDraw packs rows.
    const Case cases[] = {{32, 0, 40}, {32, 1, 40}, {32, 2, 40}, {32, 4, 40}, {32, 4, 1},
                          {16, 0, 70}, {16, 1, 70}, {16, 3, 70}, {8, 0, 300}, {4, 0, 33}, {1, 0, 9}};
    for (const Case& c : cases) {
        pict::PixelOp op;
        op.image.depth = c.depth;
        op.image.isBitMap = c.depth == 1;
        op.image.bounds = R(0, 0, c.width, 5);
        // Indexed rows are rounded up to whole 16-bit words: 33 pixels of 4 bits are 132 bits, and
        // (132 + 15) / 16 * 2 gives 18 bytes.
        op.image.rowBytes = c.depth >= 16 ? c.width * c.depth / 8 : (c.width * c.depth + 15) / 16 * 2;
        if (c.depth <= 8 && !op.image.isBitMap)
            for (int i = 0; i < (1 << c.depth); ++i) op.image.table.push_back({uint16_t(i * 100), uint16_t(i * 7), 0});
        op.image.pixels.resize(size_t(op.image.rowBytes) * 5);
        for (size_t i = 0; i < op.image.pixels.size(); ++i) {
            // Runs and noise, so PackBits has both to do.
            op.image.pixels[i] = (i / 7) % 2 ? uint8_t(rng()) : uint8_t(i / 50);
            // The first byte of a 32-bit pixel and the top bit of a 16-bit one carry no colour.
            // They are zeroed because a packing that drops them could not bring other values back,
            // and the pixels are compared whole.
            if (c.depth == 32 && i % 4 == 0) op.image.pixels[i] = 0;
            if (c.depth == 16 && i % 2 == 0) op.image.pixels[i] &= 0x7F;
        }
        op.srcRect = op.image.bounds;
        op.dstRect = R(3, 4, 3 + c.width, 9);
        op.mode = srcCopy;
        pict::Bytes data;
        pict::WritePixelOp(data, op, c.packType);
        EXPECT_EQ(data.size() % 2, 0u);
        // Starts behind the two opcode bytes, which are decoded here and passed to the reader
        // separately.
        size_t at = 2;
        pict::PixelOp back;
        std::string error;
        uint16_t opcode = uint16_t(data[0] << 8 | data[1]);
        ASSERT_TRUE(pict::ReadPixelOp(opcode, [&](uint8_t* dst, size_t n) {
            // Refuses a read past the end, so a reader that asks for too much fails the test
            // instead of running out of the buffer.
            if (at + n > data.size()) return false;
            std::memcpy(dst, data.data() + at, n);
            at += n;
            return true;
        }, back, &error)) << c.depth << "/" << c.packType << ": " << error;
        // The reader must also take the pad byte, or the next opcode in a picture would be read
        // from the wrong place.
        EXPECT_EQ(at, data.size()) << c.depth << "/" << c.packType;
        EXPECT_EQ(back.image.pixels, op.image.pixels) << c.depth << "/" << c.packType;
        EXPECT_EQ(back.dstRect.left, 3);
    }
}

TEST(Pictures, EncodeRGBAPlaysBackAsTheImageOverWhite)
{
    const int w = 37, h = 9;
    std::vector<uint8_t> rgba(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[size_t((y * w + x) * 4)];
            // The last seven columns have alpha 0, and the check below expects white there
            // whatever their colour bytes are.
            p[0] = uint8_t(x * 7); p[1] = uint8_t(y * 25); p[2] = 200; p[3] = x < 30 ? 255 : 0;
        }
    pict::Bytes bytes = pict::EncodeRGBA(rgba.data(), w, h, size_t(w * 4), 144);
    ASSERT_FALSE(bytes.empty());
    PicHandle pic = FromBytes(bytes);
    World out(w, h);
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    EXPECT_EQ(frame.right, w);
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_TRUE(MatchesEverywhere(out, [&](int x, int y) {
        const uint8_t* p = &rgba[size_t((y * w + x) * 4)];
        return p[3] ? RGB8{p[0], p[1], p[2]} : kWhite;
    }));
    KillPicture(pic);
    // A width of zero gives no picture, and neither does a row size of 3 bytes where 37 pixels
    // need 148.
    EXPECT_TRUE(pict::EncodeRGBA(rgba.data(), 0, h, 0).empty());
    EXPECT_TRUE(pict::EncodeRGBA(rgba.data(), w, h, 3).empty());
}

TEST(Pictures, DamagedPicturesAnswerAnErrorNeverACrash)
{
    // An intact recording, from which the cut and the randomly altered pictures are made.
    std::vector<uint8_t> good;
    {
        World w(64, 48);
        PicHandle pic = Record();
        good = Bytes(pic);
        KillPicture(pic);
    }
    World w(64, 48);
    // Cut short anywhere after the header: never an end, always the error.
    for (size_t cut = 10; cut < good.size(); cut += 3) {
        std::vector<uint8_t> shortened(good.begin(), good.begin() + long(cut));
        PicHandle pic = FromBytes(shortened);
        DrawPicture(pic, &kFrame);
        // The end opcode is the last thing in the data, so no shortened copy still has it whole,
        // even when the cut falls between two opcodes.
        EXPECT_EQ(QDError(), pictureDataErr) << "cut at " << cut;
        KillPicture(pic);
    }
    struct Damage {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The damaged pictures keep a real size and frame, so the error has to come from the opcodes
    // that follow.
    std::vector<uint8_t> header(good.begin(), good.begin() + 10);
    auto with = [&](std::vector<uint8_t> tail) { std::vector<uint8_t> b = header; b.insert(b.end(), tail.begin(), tail.end()); return b; };
    // Apart from the first two, the tails begin with a correct version, so that playback gets as
    // far as the damage. The long comment, for example, announces 0x7FFF = 32767 bytes where only
    // two are left.
    const Damage damages[] = {
        {"no version", with({0x00, 0xFF})},
        {"wrong version", with({0x00, 0x11, 0x03, 0xFF, 0x00, 0xFF})},
        {"unknown opcode", with({0x00, 0x11, 0x02, 0xFF, 0x00, 0x12, 0x00, 0x00, 0x00, 0xFF})},
        {"clip region too short", with({0x00, 0x11, 0x02, 0xFF, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0xFF})},
        {"clip points unsorted", with({0x00, 0x11, 0x02, 0xFF, 0x00, 0x01, 0x00, 0x1A, 0, 0, 0, 0, 0, 9, 0, 9,
                                       0, 0, 0, 8, 0, 2, 0x7F, 0xFF, 0, 5, 0, 8, 0, 2, 0x7F, 0xFF, 0x7F, 0xFF, 0x00, 0xFF})},
        {"bits wider than rows", with({0x00, 0x11, 0x02, 0xFF, 0x00, 0x98, 0x80, 0x02, 0, 0, 0, 0, 0, 4, 0, 40})},
        {"pixel data overruns the row", with({0x00, 0x11, 0x02, 0xFF, 0x00, 0x90, 0x00, 0x02, 0, 0, 0, 0, 0, 1, 0, 16,
                                              0, 0, 0, 0, 0, 1, 0, 16, 0, 0, 0, 0, 0, 1, 0, 16, 0, 0})},
        {"comment longer than the picture", with({0x00, 0x11, 0x02, 0xFF, 0x00, 0xA1, 0, 1, 0x7F, 0xFF, 0x00, 0xFF})},
    };
    for (const Damage& d : damages) {
        PicHandle pic = FromBytes(d.bytes);
        DrawPicture(pic, &kFrame);
        EXPECT_EQ(QDError(), pictureDataErr) << d.name;
        KillPicture(pic);
    }
    // A null picture must give the same error as damaged data.
    DrawPicture(nullptr, &kFrame);
    EXPECT_EQ(QDError(), pictureDataErr);

    // Random damage: whatever it decodes to, it returns.
    std::mt19937 rng(9);
    for (int i = 0; i < 400; ++i) {
        std::vector<uint8_t> bytes = good;
        // Changes between one and six bytes: the limit is drawn anew at each step but is at least
        // 1 and at most 6. The first ten bytes stay as they are.
        for (int k = 0; k < 1 + int(rng() % 6); ++k) bytes[10 + rng() % (bytes.size() - 10)] = uint8_t(rng());
        PicHandle pic = FromBytes(bytes);
        DrawPicture(pic, &kFrame);
        OSErr err = QDError();
        // A changed byte may just alter a colour or a position, so success is allowed as well as
        // the two data errors.
        EXPECT_TRUE(err == noErr || err == pictureDataErr || err == badRgnDataErr) << err;
        KillPicture(pic);
    }
}

#if VELMORA_QUICKDRAW_HAVE_RESOURCES
TEST(Pictures, GetPictureReadsPICTResources)
{
    testsupport::TempRoot root;
    std::vector<uint8_t> rgba(4 * 4 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) { rgba[i] = 10; rgba[i + 1] = 220; rgba[i + 2] = 30; rgba[i + 3] = 255; }
    using namespace platform::resources;
    ResourceForkImage image;
    ResourceRecord record;
    record.type = FourCC("PICT");
    record.id = 128;
    // The resource holds the bare picture, without the 512 bytes a picture file has in front. Rows
    // are 4 pixels of 4 bytes, hence 16.
    record.data = pict::EncodeRGBA(rgba.data(), 4, 4, 16);
    image.resources.push_back(record);
    std::vector<UInt8> fork;
    ASSERT_EQ(SerializeResourceFork(image, fork), noErr);
    std::string path = (root.path() / "pictures.rsrc").string();
    // The temporary stream is closed at the end of the statement, so the resource file is complete
    // before it is opened.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(fork.data()), std::streamsize(fork.size()));
    SInt16 ref = OpenResourceFileAtPath(path, 1);
    ASSERT_GT(ref, 0);
    PicHandle pic = GetPicture(128);
    ASSERT_NE(pic, nullptr);
    World w(4, 4);
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    DrawPicture(pic, &frame);
    EXPECT_TRUE(MatchesEverywhere(w, [](int, int) { return RGB8{10, 220, 30}; }));
    // An id that is not in the file gives null.
    EXPECT_EQ(GetPicture(129), nullptr);
    // The picture is a resource and belongs to the open file, so it is not killed here; closing
    // the file releases it, which is why the drawing comes first.
    CloseResFile(ref);
}
#endif
