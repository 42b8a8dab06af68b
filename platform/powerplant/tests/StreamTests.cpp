// Streams: the typed helpers write big-endian fields on any host, markers and lengths stay in
// bounds, memory streams refuse to run past their data with readErr/writErr, damaged sizes in a
// stream are refused, and the file stream works on a real data fork.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/core/MacMemory.h"
#include "platform/files/DirectoryTable.h"
#include "platform/powerplant/LDataStream.h"
#include "platform/powerplant/LFileStream.h"
#include "platform/powerplant/LHandleStream.h"
#include "platform/powerplant/UException.h"
#include "testsupport/TempRoot.h"

namespace {

// Copies the contents out, because the handle still belongs to the stream, which goes on using it.
std::vector<UInt8> Bytes(const LHandleStream& stream)
{
    Handle h = stream.GetDataHandle();
    const Size size = GetHandleSize(h);
    return std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + size);
}

TEST(Stream, TypedHelpersAreBigEndian)
{
    // The exact bytes are compared as well as the value read back, since a writer and a reader
    // that shared the same wrong byte order would still agree with each other. For example, -20005
    // is 0xFFFFB1DB and must appear as FF FF B1 DB. A Pascal string carries a one-byte length, a C
    // string a four-byte length and no terminator.
    struct Case {
        const char* what;
        std::function<void(LStream&)> write;
        std::vector<UInt8> bytes;
        std::function<bool(LStream&)> readsBack;
    } cases[] = {
        {"SInt8", [](LStream& s) { s << SInt8(-2); }, {0xFE},
         [](LStream& s) { SInt8 v; s >> v; return v == -2; }},
        {"UInt8", [](LStream& s) { s << UInt8(0xA5); }, {0xA5},
         [](LStream& s) { UInt8 v; s >> v; return v == 0xA5; }},
        {"SInt16", [](LStream& s) { s << SInt16(-2); }, {0xFF, 0xFE},
         [](LStream& s) { SInt16 v; s >> v; return v == -2; }},
        {"UInt16", [](LStream& s) { s << UInt16(0x1234); }, {0x12, 0x34},
         [](LStream& s) { UInt16 v; s >> v; return v == 0x1234; }},
        {"SInt32", [](LStream& s) { s << SInt32(-20005); }, {0xFF, 0xFF, 0xB1, 0xDB},
         [](LStream& s) { SInt32 v; s >> v; return v == -20005; }},
        {"UInt32 code", [](LStream& s) { s << UInt32('LVtp'); }, {'L', 'V', 't', 'p'},
         [](LStream& s) { UInt32 v; s >> v; return v == 'LVtp'; }},
        {"SInt64", [](LStream& s) { s << SInt64(0x0102030405060708LL); }, {1, 2, 3, 4, 5, 6, 7, 8},
         [](LStream& s) { SInt64 v; s >> v; return v == 0x0102030405060708LL; }},
        {"float", [](LStream& s) { s << 1.0f; }, {0x3F, 0x80, 0, 0},
         [](LStream& s) { float v; s >> v; return v == 1.0f; }},
        {"double", [](LStream& s) { s << -2.0; }, {0xC0, 0, 0, 0, 0, 0, 0, 0},
         [](LStream& s) { double v; s >> v; return v == -2.0; }},
        {"bool", [](LStream& s) { s << true << false; }, {1, 0},
         [](LStream& s) { bool a, b; s >> a >> b; return a && !b; }},
        {"Point is v then h", [](LStream& s) { s << Point{1, 2}; }, {0, 1, 0, 2},
         [](LStream& s) { Point p; s >> p; return p.v == 1 && p.h == 2; }},
        {"Rect is top left bottom right", [](LStream& s) { s << Rect{1, 2, 3, 4}; },
         {0, 1, 0, 2, 0, 3, 0, 4},
         [](LStream& s) { Rect r; s >> r; return r.top == 1 && r.left == 2 && r.bottom == 3 && r.right == 4; }},
        {"Pascal string", [](LStream& s) { const unsigned char t[] = {2, 'h', 'i'}; s << t; },
         {2, 'h', 'i'},
         [](LStream& s) { Str255 t; s >> t; return t[0] == 2 && t[1] == 'h' && t[2] == 'i'; }},
        {"C string", [](LStream& s) { s.WriteCString("ok"); }, {0, 0, 0, 2, 'o', 'k'},
         [](LStream& s) { char t[8]; s.ReadCString(t, 8); return std::strcmp(t, "ok") == 0; }},
    };
    for (const Case& c : cases) {
        LHandleStream stream;
        c.write(stream);
        EXPECT_EQ(Bytes(stream), c.bytes) << c.what;
        // Reading and writing share one marker, which stands at the end after the write. AtEnd
        // then proves that the reader takes exactly as many bytes as the writer put in.
        stream.SetMarker(0, streamFrom_Start);
        EXPECT_TRUE(c.readsBack(stream)) << c.what;
        EXPECT_TRUE(stream.AtEnd()) << c.what;
    }
}

TEST(Stream, MarkerStaysInBounds)
{
    char buffer[10] = {};
    LDataStream stream(buffer, sizeof buffer);
    // The order of the cases matters, because offsets from the marker build on the case before: 4,
    // then 4 + 2 = 6, then 6 - 10, which is held at 0. Offsets from the end count backwards, so 3
    // gives 10 - 3 = 7, while -5 would give 15 and is held at 10.
    struct Case {
        SInt32 offset;
        EStreamFrom from;
        SInt32 marker;
    } cases[] = {
        {4, streamFrom_Start, 4}, {2, streamFrom_Marker, 6}, {-10, streamFrom_Marker, 0},
        {3, streamFrom_End, 7},   {-5, streamFrom_End, 10}, {50, streamFrom_Start, 10},
        {-1, streamFrom_Start, 0},
    };
    for (const Case& c : cases) {
        stream.SetMarker(c.offset, c.from);
        EXPECT_EQ(stream.GetMarker(), c.marker) << c.offset << " from " << c.from;
    }
    stream.SetLength(100);  // cannot grow past the buffer
    EXPECT_EQ(stream.GetLength(), 10);
    stream.SetMarker(8, streamFrom_Start);
    // Cutting the length below the marker pulls the marker back with it, from 8 to 4.
    stream.SetLength(4);
    EXPECT_EQ(stream.GetMarker(), 4);
}

TEST(Stream, FixedStreamsStopAtTheEnd)
{
    char buffer[6] = {};
    LDataStream stream(buffer, sizeof buffer);
    // The count goes in as the number wanted and comes out as the number moved. Of 8 bytes only 6
    // fit; those 6 are kept even though the call reports writErr.
    SInt32 count = 8;
    EXPECT_EQ(stream.PutBytes("abcdefgh", count), writErr);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(std::memcmp(buffer, "abcdef", 6), 0);
    stream.SetMarker(4, streamFrom_Start);
    char out[8] = {};
    // From marker 4 only 2 of the 6 bytes are left, so the read delivers those 2 together with the
    // error.
    count = 8;
    EXPECT_EQ(stream.GetBytes(out, count), readErr);
    EXPECT_EQ(count, 2);
    // ReadData returns the number of bytes it got, so at the end it gives 0 and not an error code.
    EXPECT_EQ(stream.ReadData(out, 4), 0);

    // One byte is left, but the value needs two. The typed operators throw the code that GetBytes
    // would return.
    stream.SetMarker(5, streamFrom_Start);
    try {
        SInt16 value;
        stream >> value;
        FAIL() << "read past the end";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), readErr);
    }
    try {
        // Wherever the failed read left the marker, at 5 or at the end, two bytes cannot fit.
        stream.WriteBlock("xy", 2);
        FAIL() << "write past the end";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), writErr);
    }
    stream.SetMarker(0, streamFrom_Start);
    // Peeking delivers the bytes but leaves the marker where it was.
    EXPECT_EQ(stream.PeekData(out, 3), 3);
    EXPECT_EQ(stream.GetMarker(), 0);
}

TEST(Stream, DamagedSizesAreRefused)
{
    // Each case begins with a length that the data cannot back up: 0x1000 with two bytes behind
    // it, -2, the largest SInt32 with nothing behind it, 256 with one byte, and 9 with two. The C
    // string is refused although its buffer would keep only 3 characters, so the length is checked
    // against the data and not just against the room.
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        std::function<void(LStream&)> read;
    } cases[] = {
        {"handle size beyond the data", {0, 0, 0x10, 0, 1, 2},
         [](LStream& s) { Handle h = nullptr; s >> h; }},
        {"negative handle size", {0xFF, 0xFF, 0xFF, 0xFE, 1, 2},
         [](LStream& s) { Handle h = nullptr; s.ReadHandle(h); }},
        {"pointer size beyond the data", {0x7F, 0xFF, 0xFF, 0xFF},
         [](LStream& s) { Ptr p = nullptr; s.ReadPtr(p); }},
        {"C string length beyond the data", {0, 0, 1, 0, 'a'},
         [](LStream& s) { char t[4]; s.ReadCString(t, 4); }},
        {"Pascal string longer than the data", {9, 'a', 'b'},
         [](LStream& s) { Str255 t; s >> t; }},
    };
    for (const Case& c : cases) {
        std::vector<UInt8> bytes = c.bytes;
        LDataStream stream(bytes.data(), SInt32(bytes.size()));
        try {
            c.read(stream);
            // Unlike FAIL, this records the failure without leaving the function, so the remaining
            // cases still run.
            ADD_FAILURE() << c.what;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), readErr) << c.what;
        }
    }
}

TEST(Stream, ShortBuffersKeepWhatFits)
{
    LHandleStream stream;
    const unsigned char longText[] = {10, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    stream << longText;
    stream.WriteCString("abcdefgh");
    stream << SInt16(7);
    stream.SetMarker(0, streamFrom_Start);
    Str31 small;
    // The limit counts characters here and leaves out the length byte, so 4 of the 10 are kept.
    stream.ReadPString(small, 4);
    EXPECT_EQ(small[0], 4);
    char text[4];
    // Here the limit includes the terminator, so a buffer of 4 keeps 3 characters.
    stream.ReadCString(text, sizeof text);
    EXPECT_STREQ(text, "abc");
    SInt16 after = 0;
    stream >> after;  // both reads skipped what they did not keep
    EXPECT_EQ(after, 7);
}

TEST(Stream, HandlesRoundTrip)
{
    LHandleStream stream;
    Handle data = NewHandle(3);
    std::memcpy(*data, "xyz", 3);
    // A null handle is written as a size of 0, so it can be told from data when read back.
    stream << data << Handle(nullptr);
    DisposeHandle(data);
    stream.SetMarker(0, streamFrom_Start);
    // Starting from a value that is not null shows that reading an empty handle really sets it to
    // null.
    Handle back = nullptr, none = reinterpret_cast<Handle>(1);
    stream >> back >> none;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GetHandleSize(back), 3);
    EXPECT_EQ(std::memcmp(*back, "xyz", 3), 0);
    EXPECT_EQ(none, nullptr);
    // Reading makes a new handle, which the caller has to dispose of.
    DisposeHandle(back);

    // Detaching hands the data to the caller and leaves the stream empty. The size is 4 + 3 for
    // the first handle and its length, and 4 for the length of the null one.
    Handle detached = stream.DetachDataHandle();
    EXPECT_EQ(GetHandleSize(detached), 4 + 3 + 4);
    EXPECT_EQ(stream.GetLength(), 0);
    DisposeHandle(detached);
}

class FileStreamTest : public ::testing::Test {
protected:
    // Members are built before the constructor body and destroyed after the destructor body, so
    // the tables are forgotten once m_root is in place and again before it goes.
    FileStreamTest() { platform::files::ForgetDirectoryTables(); }
    ~FileStreamTest() override { platform::files::ForgetDirectoryTables(); }
    FSSpec Spec(const char* name)
    {
        Str255 pname;
        // The length has to fit in one byte, so names can be at most 255 characters long.
        pname[0] = UInt8(std::strlen(name));
        std::memcpy(pname + 1, name, pname[0]);
        FSSpec spec{};
        // The result is ignored because the file need not exist yet: FSMakeFSSpec then reports
        // fnfErr but still fills in the spec.
        FSMakeFSSpec(0, fsRtDirID, pname, &spec);
        return spec;
    }
    testsupport::TempRoot m_root;
};

TEST_F(FileStreamTest, WritesAndReadsTheDataFork)
{
    LFileStream file(Spec("tone.dat"));
    EXPECT_FALSE(file.SpecifierExists());
    file.CreateNewDataFile(FourCC("????"), 'ColO');
    // Creating over an existing file must fail and not replace it.
    try {
        file.CreateNewDataFile(FourCC("????"), 'ColO');
        FAIL() << "second create";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), dupFNErr);
    }
    EXPECT_THROW(file.SetMarker(0, streamFrom_Start), LException);  // fork not open yet
    file.OpenDataFork(fsRdWrPerm);
    file << SInt32(0x10) << UInt16(0xBEEF);
    EXPECT_EQ(file.GetLength(), 6);
    // The fork holds 4 + 2 bytes, so two back from the end is offset 4, where the UInt16 starts.
    file.SetMarker(2, streamFrom_End);
    UInt16 tail = 0;
    file >> tail;
    EXPECT_EQ(tail, 0xBEEF);
    char more[8];
    SInt32 count = 8;
    // At the end a file stream reports eofErr, where the memory streams above report readErr.
    EXPECT_EQ(file.GetBytes(more, count), eofErr);
    EXPECT_EQ(count, 0);

    // Reads the whole fork although the marker is at its end. The low byte of the big-endian 0x10
    // is at index 3.
    Handle whole = file.ReadDataFork();
    EXPECT_EQ(GetHandleSize(whole), 6);
    EXPECT_EQ(UInt8((*whole)[3]), 0x10);
    DisposeHandle(whole);
    // Writing the fork replaces its contents, so the length drops from 6 to 2.
    EXPECT_EQ(file.WriteDataFork("ab", 2), 2);
    EXPECT_EQ(file.GetLength(), 2);
    file.CloseDataFork();
    EXPECT_EQ(file.GetDataForkRefNum(), refNum_Undefined);

    LFileStream again(Spec("tone.dat"));
    // The name differs only in case and must still count as the same file.
    EXPECT_TRUE(again.UsesSpecifier(Spec("TONE.DAT")));
    again.OpenDataFork(fsRdPerm);
    char read[2];
    // Reading through a second object shows that the bytes reached the file itself.
    again.ReadBlock(read, 2);
    EXPECT_EQ(std::memcmp(read, "ab", 2), 0);
}

TEST_F(FileStreamTest, MissingFileThrowsItsCode)
{
    LFile file(Spec("absent"));
    try {
        file.OpenDataFork(fsRdPerm);
        FAIL();
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), fnfErr);
    }
    EXPECT_EQ(file.GetDataForkRefNum(), refNum_Undefined);
    // An alias can be made even though the file is not there.
    LFileAliasHandle alias = file.MakeAlias();
    ASSERT_NE(alias, nullptr);
    // The last two terms are the name as a Pascal string, a length byte and the 6 letters of
    // "absent", so another name would change the sum.
    EXPECT_EQ(GetHandleSize(Handle(alias)), 4 + 2 + 2 + 4 + 1 + 6);
    DisposeHandle(Handle(alias));
}

} // namespace
