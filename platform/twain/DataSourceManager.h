// The Data Source Manager: applications open it, enumerate and open data sources through it and
// send every source operation through it; sources send their notifications through it.
#pragma once

#include "platform/twain/SourceBundle.h"
#include "platform/twain/TWAIN.h"

#include <memory>
#include <string>
#include <vector>

class DataSourceManager {
public:
    DataSourceManager() = default;
    DataSourceManager(const DataSourceManager&) = delete;
    DataSourceManager& operator=(const DataSourceManager&) = delete;

    // The one manager of the process, behind DSM_Entry.
    static DataSourceManager& Shared();

    TW_UINT16 Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT,
                    TW_UINT16 MSG, TW_MEMREF data);

    // Where sources are looked for: the local domain's "Image Capture/TWAIN Data Sources".
    static std::string SourcesFolder();

private:
    struct Application {
        TW_IDENTITY identity;
        TW_MEMREF parent;
        TW_UINT16 condition = TWCC_SUCCESS; // of the last operation the manager answered it
    };
    // The condition of a caller that has not opened the manager (state 2), known by its
    // identity record's address: applications keep one record for the whole session.
    struct UnopenedCondition {
        const void* origin;
        TW_UINT16 condition;
    };
    // A bundle found in the sources folder; condition is TWCC_SUCCESS when it answered a sound
    // identity, else why it cannot be used.
    struct FoundSource {
        std::string path;
        std::string stem; // the bundle's name without ".ds"
        TW_IDENTITY identity;
        TW_UINT16 condition;
    };
    struct OpenSource {
        TW_IDENTITY identity;
        TW_UINT32 appId;
        std::unique_ptr<SourceBundle> bundle;
        TWAINCALLBACKPROC callback = nullptr;
        TW_UINTPTR refCon = 0;
        TW_UINT16 condition = TWCC_SUCCESS; // of the source's own calls to the manager
        int callDepth = 0; // calls into the source in progress: it must not be unloaded
    };

    TW_UINT16 Fail(TW_UINT16 condition, TW_UINT16 rc = TWRC_FAILURE);
    TW_UINT16 Succeed(TW_UINT16 rc = TWRC_SUCCESS);

    TW_UINT16 Dispatch(pTW_IDENTITY origin, OpenSource* source, Application* app,
                       pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                       TW_MEMREF data);
    // Answers DAT_STATUS / MSG_GET to the manager from the caller's own condition, then clears it.
    TW_UINT16 ManagerStatus(TW_STATUS* status);
    TW_UINT16 UnopenedConditionOf(const void* origin) const;
    void KeepUnopenedCondition(const void* origin, TW_UINT16 condition);
    TW_UINT16 ConditionFromSource(OpenSource& source, const TW_IDENTITY& app);

    TW_UINT16 ParentOperation(pTW_IDENTITY origin, TW_UINT16 MSG);
    TW_UINT16 IdentityOperation(Application& app, TW_UINT16 MSG, pTW_IDENTITY data);
    TW_UINT16 OpenDataSource(Application& app, pTW_IDENTITY requested);
    TW_UINT16 CloseDataSource(Application& app, pTW_IDENTITY which);
    TW_UINT16 SourceOperation(Application& app, pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT,
                              TW_UINT16 MSG, TW_MEMREF data);
    TW_UINT16 InvokeCallback(OpenSource& source, TW_CALLBACK* callback);
    TW_UINT16 Forward(OpenSource& source, pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT,
                      TW_UINT16 MSG, TW_MEMREF data);
    // One call into the source, counted in its callDepth while it runs; the raw return code.
    TW_UINT16 CallSource(OpenSource& source, pTW_IDENTITY origin, TW_UINT32 DG, TW_UINT16 DAT,
                         TW_UINT16 MSG, TW_MEMREF data);

    void FindSources(Application& app);
    FoundSource Inspect(Application& app, const std::string& path);
    const FoundSource* DefaultSource() const;
    const FoundSource* FindByName(const unsigned char (&productName)[34]) const;

    Application* FindApplication(TW_UINT32 id);
    OpenSource* FindOpenSource(TW_UINT32 id);
    OpenSource* FindOpenSourceByPath(const std::string& path);

    std::vector<std::unique_ptr<Application>> m_applications; // stable across nested calls
    std::vector<UnopenedCondition> m_unopened;
    std::vector<FoundSource> m_found;
    bool m_foundValid = false;
    size_t m_nextFound = 0;
    bool m_enumerating = false;
    std::vector<std::unique_ptr<OpenSource>> m_open;
    std::string m_defaultPath; // the source last opened in this process
    TW_UINT32 m_nextId = 1;
    // Where the condition of the operation being answered goes: the calling application's,
    // the calling source's, or the caller's that has not opened the manager yet.
    TW_UINT16* m_condition = nullptr;
};
