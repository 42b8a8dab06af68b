/*
 * Reads a picture file's data fork into a new handle, leaving out the file header. The caller owns
 * the handle on noErr; on an error the result stays null and LException is turned into a Mac error
 * code.
 */
#include "framework/twain/NativePicture.h"

#include "framework/engine/CForkStream.h"
#include "framework/twain/CPictExporter.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"

#include <cstring>
#include <memory>

namespace {

struct HandleDisposer {
    void operator()(char** h) const { DisposeHandle(h); }
};

// A picture holds at least its size, its frame and an end.
constexpr SInt64 kSmallestPicture = CPictExporter::kHeaderBytes + 12;

} // namespace

OSErr ReadNativePicture(const FSSpec& file, Handle& picture)
{
    picture = nullptr;
    try {
        CForkStream stream(file);
        stream.OpenDataFork(fsRdPerm);
        SInt64 length = 0;
        stream.GetLength(&length);
        if (length < kSmallestPicture)
            return eofErr;
        if (length > 0x7FFFFFFF)
            return memFullErr;
        Handle h = NewHandle(Size(length));
        if (!h) {
            OSErr tempErr = noErr;
            h = TempNewHandle(Size(length), &tempErr);
        }
        if (!h)
            return memFullErr;
        // From here the handle is disposed of on a short read or an exception, until release hands
        // it over.
        std::unique_ptr<char*, HandleDisposer> kept(h);
        const SInt32 data = SInt32(length - CPictExporter::kHeaderBytes);
        stream.SetMarker(SInt64(CPictExporter::kHeaderBytes), streamFrom_Start);
        SInt32 count = data;
        const ExceptionCode err = stream.GetBytes(*h, count);
        if (err != noErr || count != data)
            return err != noErr ? MacErrorOf(err) : OSErr(eofErr);
        // The handle has the full file length but the data is shorter by the header, so the
        // leftover tail is cleared rather than left with random bytes.
        std::memset(*h + data, 0, CPictExporter::kHeaderBytes);
        stream.CloseDataFork();
        picture = kept.release();
    } catch (const LException& e) {
        return MacErrorOf(e.GetErrorCode());
    }
    return noErr;
}
