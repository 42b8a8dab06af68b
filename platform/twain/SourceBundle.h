// One data-source bundle (*.ds) loaded through CFBundle, so the source can find its own bundle by
// identifier, with its DS_Entry bound. Unloaded when the object goes.
#pragma once

#include "platform/twain/TWAIN.h"

#include <memory>
#include <string>

class SourceBundle {
public:
    // Loads the bundle at a POSIX path. On failure answers null and the condition code:
    // TWCC_NODS for a folder that is no bundle, a bundle whose executable does not load, or an
    // executable without DS_Entry.
    static std::unique_ptr<SourceBundle> Load(const std::string& path, TW_UINT16& condition,
                                              std::string& why);
    ~SourceBundle();
    SourceBundle(const SourceBundle&) = delete;
    SourceBundle& operator=(const SourceBundle&) = delete;

    const std::string& path() const { return m_path; }
    TW_UINT16 Call(pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                   TW_MEMREF data) const
    {
        return m_entry(origin, DG, DAT, MSG, data);
    }

private:
    SourceBundle(std::string path, const void* bundle, DSENTRYPROC entry)
        : m_path(std::move(path)), m_bundle(bundle), m_entry(entry)
    {
    }

    std::string m_path;
    const void* m_bundle; // CFBundleRef, kept opaque so this header needs no CF
    DSENTRYPROC m_entry;
};
