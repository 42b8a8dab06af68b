// Shared by the stream-creation, reanimator and control tests: big-endian byte builders for the
// class library's stream records, and a resource file of the test's own made from records.
#pragma once

#include "PaneTestSupport.h"

#include "platform/powerplant/LException.h"

#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/resources/ResourceFork.h"
#include "testsupport/TempRoot.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ppobtests {

// The code of the LException the call throws; noErr when it throws none.
inline ExceptionCode CodeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const LException& e) {
        // Only an LException is turned into a code; anything else f throws passes through to the
        // test. An LException that itself carries noErr looks the same as no throw.
        return e.GetErrorCode();
    }
    return noErr;
}

// Each builder call appends to b and returns the object, so a chain of calls reads in the byte
// order of the record. Shifting values out makes the result big-endian on any host.
struct Bytes {
    std::vector<UInt8> b;
    Bytes& u8(int v) { b.push_back(UInt8(v)); return *this; }
    // Keeps the low 16 bits, high byte first: 0x1234 gives 12 34, and -1 gives FF FF.
    Bytes& u16(int v) { b.push_back(UInt8(v >> 8)); b.push_back(UInt8(v)); return *this; }
    Bytes& u32(UInt32 v) { u16(int(v >> 16)); return u16(int(v & 0xFFFF)); }
    // A Pascal string: one length byte, then the characters, so s may hold at most 255.
    Bytes& str(const std::string& s) { u8(int(s.size())); b.insert(b.end(), s.begin(), s.end()); return *this; }
    // The order is top, left, bottom, right, not the left, top, width, height of PaneInfo.
    Bytes& rect(int t, int l, int bo, int r) { return u16(t).u16(l).u16(bo).u16(r); }
    Bytes& add(const Bytes& o) { b.insert(b.end(), o.b.begin(), o.b.end()); return *this; }
    size_t size() const { return b.size(); }
};

// SPaneInfo as a stream holds it.
inline Bytes PaneData(UInt32 id, int width, int height, int left, int top, bool visible = true,
                      bool enabled = true, UInt32 userCon = 0, UInt32 superView = 0xFFFFFFFF,
                      bool bindLeft = false, bool bindTop = false, bool bindRight = false,
                      bool bindBottom = false)
{
    Bytes b;
    b.u32(id).u16(width).u16(height).u8(visible).u8(enabled);
    b.u8(bindLeft).u8(bindTop).u8(bindRight).u8(bindBottom);
    // Negative positions go out as two's complement, so -1 becomes FF FF FF FF. The whole record
    // is 30 bytes.
    b.u32(UInt32(left)).u32(UInt32(top)).u32(userCon).u32(superView);
    return b;
}

// SViewInfo as a stream holds it.
inline Bytes ViewData(int imageWidth, int imageHeight, int scrollH = 0, int scrollV = 0,
                      int unitH = 1, int unitV = 1, int overhang = 0)
{
    Bytes b;
    b.u32(UInt32(imageWidth)).u32(UInt32(imageHeight)).u32(UInt32(scrollH)).u32(UInt32(scrollV));
    b.u32(UInt32(unitH)).u32(UInt32(unitV)).u16(overhang);
    return b;
}

// SWindowInfo as a stream holds it.
inline Bytes WindowData(int windID, int layer, UInt32 attributes, UInt32 userCon = 0)
{
    Bytes b;
    b.u16(windID).u16(layer).u32(attributes);
    b.u16(100).u16(80).u16(1000).u16(800).u16(640).u16(480).u32(userCon);
    return b;
}

inline Bytes WindData(int top, int left, int bottom, int right, const std::string& title,
                      bool visible = false, bool goAway = true)
{
    Bytes b;
    b.rect(top, left, bottom, right).u16(0).u16(visible).u16(goAway).u32(0).str(title);
    // The word after the title must start at an even offset. 18 bytes precede the title, so "Main"
    // (5 bytes with its length) ends at 23 and gets a pad byte, while "Doc" ends at 22 and gets
    // none.
    if (b.size() & 1)
        b.u8(0);
    return b.u16(0);
}

inline platform::resources::ResourceRecord Rec(ResType type, SInt16 id, const Bytes& data)
{
    platform::resources::ResourceRecord r;
    r.type = type;
    r.id = id;
    r.data = data.b;
    return r;
}

// Opens a resource file holding the records; closed again with the object.
class ResourceFile {
public:
    ResourceFile(const testsupport::TempRoot& root,
                 const std::vector<platform::resources::ResourceRecord>& records,
                 const std::string& name = "layouts.rsrc")
    {
        platform::resources::ResourceForkImage image;
        image.resources = records;
        std::vector<UInt8> bytes;
        // On failure m_refNum stays -1, so a test can check RefNum() and the destructor closes
        // nothing.
        if (platform::resources::SerializeResourceFork(image, bytes) != noErr)
            return;
        const std::string path = (root.root() / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened below.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        m_refNum = OpenResourceFileAtPath(path, fsRdPerm);
    }
    ~ResourceFile()
    {
        if (m_refNum != -1)
            CloseResFile(m_refNum);
    }
    // A copy would close the same reference number twice.
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    SInt16 RefNum() const { return m_refNum; }

private:
    SInt16 m_refNum = -1;
};

}  // namespace ppobtests
