/*
 * Makes, fills, closes and deletes the picture file for the exporter subclasses. CreateFile opens
 * it and leaves m_stream pointing into the object that m_file owns, so the two are set and cleared
 * together; WriteAt and Append go through that pointer. The first error of a write or close stays
 * in m_error and turns later writes into no-ops, so a subclass can go on writing and have GetError
 * looked at once.
 */
#include "framework/twain/CImageExporter.h"

#include "framework/engine/CForkStream.h"
#include "framework/engine/PrivateTempFiles.h"
#include "platform/core/MacErrors.h"
#include "platform/core/TextUtils.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LFileStream.h"

CImageExporter* CImageExporter::sExporter = nullptr;

namespace {

bool InPrivateTempFolder(const FSSpec& file)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    return kFindPrivateTempFolder(&volume, &folder) == noErr && volume == file.vRefNum && folder == file.parID;
}


} // namespace

CImageExporter::CImageExporter()
{
    sExporter = this;
}

CImageExporter::~CImageExporter()
{
    CloseFile();
    // A newer exporter may have taken over sExporter by now, and the end of an older one must not
    // clear it.
    if (sExporter == this)
        sExporter = nullptr;
}

bool CImageExporter::WritesTo(const FSSpec& file) const
{
    return m_file && m_spec.vRefNum == file.vRefNum && m_spec.parID == file.parID &&
           EqualString(m_spec.name, file.name, true, true);
}

void CImageExporter::CloseFile()
{
    if (!m_file)
        return;
    try {
        // Only the fork is closed. m_file stays set, so WritesTo still matches the file and
        // DeleteFile can still remove it. The exception ends here because the destructor also
        // comes this way.
        m_file->CloseDataFork();
    } catch (const LException& e) {
        KeepError(MacErrorOf(e.GetErrorCode()));
    }
}

OSErr CImageExporter::CreateFile(const FSSpec& file, OSType creator, OSType type)
{
    m_spec = file;
    m_private = InPrivateTempFolder(file);
    try {
        if (m_private) {
            auto fork = std::make_unique<CForkStream>(file);
            fork->CreatePrivate();
            m_stream = fork.get();
            m_file = std::move(fork);
        } else {
            // fnfErr is the normal case of a new name; other errors stop before anything is
            // created.
            const OSErr gone = FSpDelete(&file);
            if (gone != noErr && gone != fnfErr)
                return gone;
            auto stream = std::make_unique<LFileStream>(file);
            stream->CreateNewDataFile(creator, type, smSystemScript);
            stream->OpenDataFork(fsRdWrPerm);
            m_stream = stream.get();
            m_file = std::move(stream);
            return noErr;
        }
    } catch (const LException& e) {
        m_file.reset();
        m_stream = nullptr;
        return MacErrorOf(e.GetErrorCode());
    }
    // Only the private branch gets here. CreatePrivate took no type or creator, so both are set in
    // the Finder information afterwards.
    FInfo info{};
    if (const OSErr err = FSpGetFInfo(&file, &info); err != noErr)
        return err;
    info.fdType = type;
    info.fdCreator = creator;
    return FSpSetFInfo(&file, &info);
}

void CImageExporter::WriteAt(SInt64 offset, const void* data, SInt32 count)
{
    if (!m_stream || m_error != 0)
        return;
    try {
        m_stream->SetMarker(offset, streamFrom_Start);
    } catch (const LException& e) {
        KeepError(MacErrorOf(e.GetErrorCode()));
        return;
    }
    Append(data, count);
}

void CImageExporter::Append(const void* data, SInt32 count)
{
    if (!m_stream || m_error != 0 || count <= 0)
        return;
    SInt32 written = count;
    const ExceptionCode err = m_stream->PutBytes(data, written);
    // A short count without an error code is kept as ioErr, so a cut-off file is not taken for a
    // complete one.
    if (err != noErr || written != count)
        KeepError(err != noErr ? MacErrorOf(err) : OSErr(ioErr));
}

void CImageExporter::DeleteFile()
{
    CloseFile();
    if (!m_file)
        return;
    m_file.reset();
    m_stream = nullptr;
    FSpDelete(&m_spec);
}
