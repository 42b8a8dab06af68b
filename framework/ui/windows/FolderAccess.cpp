// The write test of a folder for the driver's temporary files, also run by the source controller
// on the saved folder before it is relied on.
#include "framework/ui/windows/CPrefsWindow.h"
#include "platform/files/MoreFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// A test file's name no one else uses: "~LVCheck-<process>-<try>.tmp". Another process's test
// file, or a user's file of that name, is never touched: a name taken is passed over.
void MakeTestFileName(Str255 name, int attempt)
{
    char text[64];
    std::snprintf(text, sizeof text, "~LVCheck-%ld-%d.tmp", long(getpid()), attempt);
    const size_t length = std::strlen(text);
    name[0] = UInt8(length);
    std::memcpy(name + 1, text, length);
}

constexpr int kTestFileAttempts = 16;

} // namespace

OSErr CPrefsWindow::CheckFolderAccess(const FSSpec& folder)
{
    FSSpec checked{};
    OSErr err = FSMakeFSSpec(folder.vRefNum, folder.parID, folder.name, &checked);
    if (err != noErr)
        return err;
    SInt32 directory = 0;
    Boolean isDirectory = false;
    err = FSpGetDirectoryID(&checked, &directory, &isDirectory);
    if (err != noErr)
        return err;
    if (!isDirectory)
        return dirNFErr;

    FSSpec testFile{};
    err = dupFNErr;
    for (int attempt = 0; attempt < kTestFileAttempts && err == dupFNErr; ++attempt) {
        Str255 name;
        MakeTestFileName(name, attempt);
        const OSErr made = FSMakeFSSpec(checked.vRefNum, directory, name, &testFile);
        if (made != fnfErr)
            continue; // taken (or unreadable): another name
        err = FSpCreate(&testFile, '????', '????', 0);
    }
    if (err != noErr)
        return err;

    // The file is ours alone: opened for reading and writing, it takes one byte, so that a
    // full disk is told from a folder that can be written.
    SInt16 fileRef = 0;
    err = FSpOpenDF(&testFile, fsRdWrPerm, &fileRef);
    if (err == noErr) {
        const char probe = 0;
        SInt32 count = 1;
        err = FSWrite(fileRef, &count, &probe);
        const OSErr closed = FSClose(fileRef);
        if (err == noErr)
            err = closed;
    }
    FSpDelete(&testFile);
    return err;
}
