// A file named by an FSSpec with its data fork and resource fork, each opened and closed on
// request. Both forks are closed when the object goes; errors there are not reported.
#pragma once

#include "platform/core/IntlResources.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/PPTypes.h"

// An alias record as MakeAlias builds it: user type, total size, then the volume, the parent
// folder id and the name of the target (big-endian fields).
struct LFileAliasRecord {
    OSType userType;
    UInt16 aliasSize;
};
using LFileAliasHandle = LFileAliasRecord**;

constexpr SInt16 refNum_Undefined = -1;

class LFile {
public:
    LFile();
    explicit LFile(const FSSpec& inFileSpec);
    LFile(const LFile&) = delete;
    LFile& operator=(const LFile&) = delete;
    virtual ~LFile();

    void GetSpecifier(FSSpec& outFileSpec) const { outFileSpec = m_macFileSpec; }
    // Closes both forks first.
    virtual void SetSpecifier(const FSSpec& inFileSpec);
    Boolean UsesSpecifier(const FSSpec& inFileSpec) const;
    Boolean SpecifierExists() const;
    // A new handle (the caller's) with an alias record of this file; inFromFile is not used.
    virtual LFileAliasHandle MakeAlias(FSSpec* inFromFile = nullptr);
    // Data and resource forks (the resource fork through the Resource Manager); errors thrown,
    // dupFNErr for a file that exists.
    virtual void CreateNewFile(OSType inCreator, OSType inFileType,
                               ScriptCode inScriptCode = smSystemScript);
    virtual void CreateNewDataFile(OSType inCreator, OSType inFileType,
                                   ScriptCode inScriptCode = smSystemScript);
    // Answers the reference number; a failure throws and leaves the fork closed.
    virtual SInt16 OpenDataFork(SInt16 inPrivileges);
    virtual void CloseDataFork();
    // The whole data fork in a new handle (the caller's).
    virtual Handle ReadDataFork();
    // Replaces the data fork's contents; answers the bytes written.
    virtual SInt32 WriteDataFork(const void* inBuffer, SInt32 inByteCount);
    // Opens the resource fork (it becomes the current resource file).
    virtual SInt16 OpenResourceFork(SInt16 inPrivileges);
    virtual void CloseResourceFork();

    SInt16 GetDataForkRefNum() const { return m_dataForkRefNum; }
    SInt16 GetResourceForkRefNum() const { return m_resourceForkRefNum; }

protected:
    FSSpec m_macFileSpec{};
    SInt16 m_dataForkRefNum = refNum_Undefined;
    SInt16 m_resourceForkRefNum = refNum_Undefined;
};
