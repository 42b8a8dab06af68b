/*
 * Wraps File Manager and Resource Manager calls around one FSSpec and two fork reference numbers.
 * A number other than refNum_Undefined means this object has that fork open and must close it.
 * Opening comes before reading or writing, and failures are turned into exceptions, except in the
 * destructor.
 */
#include "platform/powerplant/LFile.h"

#include "platform/core/MacMemory.h"
#include "platform/core/TextUtils.h"
#include "platform/powerplant/UException.h"
#include "platform/resources/MacResources.h"

#include <cstring>

LFile::LFile() = default;

LFile::LFile(const FSSpec& inFileSpec) : m_macFileSpec(inFileSpec) {}

LFile::~LFile()
{
    // Calls FSClose directly, since CloseDataFork can throw and a destructor must not.
    if (m_dataForkRefNum != refNum_Undefined)
        FSClose(m_dataForkRefNum);
    if (m_resourceForkRefNum != refNum_Undefined)
        CloseResFile(m_resourceForkRefNum);
}

void LFile::SetSpecifier(const FSSpec& inFileSpec)
{
    // The forks close before the name changes, so an open fork belongs to the file that
    // m_macFileSpec names. If closing the data fork throws, the old specifier stays.
    CloseDataFork();
    CloseResourceFork();
    m_macFileSpec = inFileSpec;
}

Boolean LFile::UsesSpecifier(const FSSpec& inFileSpec) const
{
    // Names compare without regard to case but with regard to accents, so "Notes" matches "NOTES".
    return m_macFileSpec.vRefNum == inFileSpec.vRefNum && m_macFileSpec.parID == inFileSpec.parID &&
           EqualString(m_macFileSpec.name, inFileSpec.name, false, true);
}

Boolean LFile::SpecifierExists() const
{
    FInfo info;
    return FSpGetFInfo(&m_macFileSpec, &info) == noErr;
}

LFileAliasHandle LFile::MakeAlias(FSSpec*)
{
    const UInt8 nameLength = m_macFileSpec.name[0] > 63 ? 63 : m_macFileSpec.name[0];
    // The fixed fields take 13 bytes, so a 10-character name gives a record of 23.
    const Size size = 4 + 2 + 2 + 4 + 1 + nameLength;
    Handle h = NewHandleClear(size);
    ThrowIfMemFail_(h);
    unsigned char* p = reinterpret_cast<unsigned char*>(*h);
    // Writes the low bytes of a value, highest first, and moves p along: put(0x0102, 2) stores 01,
    // then 02. Since p points into a relocatable block, nothing may allocate memory while it is in
    // use.
    auto put = [&p](UInt32 value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            *p++ = UInt8(value >> (8 * i));
    };
    put(0, 4);
    put(UInt32(size), 2);
    put(UInt16(m_macFileSpec.vRefNum), 2);
    put(UInt32(m_macFileSpec.parID), 4);
    *p++ = nameLength;
    std::memcpy(p, m_macFileSpec.name + 1, nameLength);
    return reinterpret_cast<LFileAliasHandle>(h);
}

void LFile::CreateNewFile(OSType inCreator, OSType inFileType, ScriptCode inScriptCode)
{
    FSpCreateResFile(&m_macFileSpec, inCreator, inFileType, inScriptCode);
    // FSpCreateResFile returns no error itself; ResError has to be asked before another Resource
    // Manager call changes it.
    ThrowIfResError_();
}

void LFile::CreateNewDataFile(OSType inCreator, OSType inFileType, ScriptCode inScriptCode)
{
    ThrowIfOSErr_(FSpCreate(&m_macFileSpec, inCreator, inFileType, inScriptCode));
}

SInt16 LFile::OpenDataFork(SInt16 inPrivileges)
{
    SInt16 refNum = refNum_Undefined;
    const OSErr err = FSpOpenDF(&m_macFileSpec, SInt8(inPrivileges), &refNum);
    if (err != noErr) {
        m_dataForkRefNum = refNum_Undefined;
        Throw_(err);
    }
    m_dataForkRefNum = refNum;
    return refNum;
}

void LFile::CloseDataFork()
{
    if (m_dataForkRefNum == refNum_Undefined)
        return;
    const OSErr err = FSClose(m_dataForkRefNum);
    // Forgotten before the error is thrown, so the destructor does not close the same number
    // again.
    m_dataForkRefNum = refNum_Undefined;
    ThrowIfOSErr_(err);
}

Handle LFile::ReadDataFork()
{
    SInt32 length = 0;
    ThrowIfOSErr_(GetEOF(m_dataForkRefNum, &length));
    Handle data = NewHandle(length);
    ThrowIfMemFail_(data);
    OSErr err = SetFPos(m_dataForkRefNum, fsFromStart, 0);
    SInt32 count = length;
    if (err == noErr && length > 0)
        err = FSRead(m_dataForkRefNum, &count, *data);
    // A read that comes up short counts as a failure, and the handle is disposed of before the
    // throw. An empty fork skips the read and gives an empty handle.
    if (err == noErr && count != length)
        err = eofErr;
    if (err != noErr) {
        DisposeHandle(data);
        Throw_(err);
    }
    return data;
}

SInt32 LFile::WriteDataFork(const void* inBuffer, SInt32 inByteCount)
{
    ThrowIf_(inByteCount < 0);
    ThrowIfOSErr_(SetFPos(m_dataForkRefNum, fsFromStart, 0));
    SInt32 count = inByteCount;
    OSErr err = inByteCount > 0 ? FSWrite(m_dataForkRefNum, &count, inBuffer) : OSErr(noErr);
    // Cutting the fork at the count written removes the old tail: 10 bytes over a 100-byte fork
    // leave 10, and a count of 0 empties it. The first error is the one thrown.
    const OSErr eofErrCode = SetEOF(m_dataForkRefNum, count);
    if (err == noErr)
        err = eofErrCode;
    ThrowIfOSErr_(err);
    return count;
}

SInt16 LFile::OpenResourceFork(SInt16 inPrivileges)
{
    const SInt16 refNum = FSpOpenResFile(&m_macFileSpec, SInt8(inPrivileges));
    if (refNum == -1) {
        m_resourceForkRefNum = refNum_Undefined;
        const OSErr err = ResError();
        // If ResError has nothing to report, resFNotFound stands in, so a failed open still throws
        // a real error.
        Throw_(err != noErr ? err : OSErr(resFNotFound));
    }
    m_resourceForkRefNum = refNum;
    return refNum;
}

void LFile::CloseResourceFork()
{
    if (m_resourceForkRefNum == refNum_Undefined)
        return;
    CloseResFile(m_resourceForkRefNum);
    m_resourceForkRefNum = refNum_Undefined;
}
