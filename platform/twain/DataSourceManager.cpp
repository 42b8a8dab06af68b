#include "platform/twain/DataSourceManager.h"

#include "platform/files/Folders.h"
#include "platform/files/PosixBridge.h"
#include "platform/twain/TwainStrings.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kSourcesSubfolder = "Image Capture/TWAIN Data Sources";
constexpr const char* kSourceExtension = ".ds";

bool IsKnownReturnCode(TW_UINT16 rc) { return rc <= TWRC_DATANOTAVAILABLE; }

// An identity a source answered is usable when every string fits its field and it has a name.
bool IsSoundIdentity(const TW_IDENTITY& identity)
{
    return IsValidTwString(identity.Version.Info) && IsValidTwString(identity.Manufacturer) &&
           IsValidTwString(identity.ProductFamily) && IsValidTwString(identity.ProductName) &&
           identity.ProductName[0] > 0 && identity.ProtocolMajor >= 1;
}

bool SameName(const unsigned char (&a)[34], const unsigned char (&b)[34])
{
    return TwString(a) == TwString(b);
}

} // namespace

DataSourceManager& DataSourceManager::Shared()
{
    // Never destroyed: at exit the bundle layer may be gone already, and a source an
    // application left open must not be unloaded through it then.
    static DataSourceManager* manager = new DataSourceManager;
    return *manager;
}

std::string DataSourceManager::SourcesFolder()
{
    std::string library;
    if (platform::files::FolderPath(kLocalDomain, kDomainLibraryFolderType, false, library) !=
        noErr)
        return std::string();
    return (std::filesystem::path(library) / kSourcesSubfolder).string();
}

TW_UINT16 DataSourceManager::Fail(TW_UINT16 condition, TW_UINT16 rc)
{
    if (m_condition)
        *m_condition = condition;
    return rc;
}

TW_UINT16 DataSourceManager::Succeed(TW_UINT16 rc)
{
    if (m_condition)
        *m_condition = TWCC_SUCCESS;
    return rc;
}

namespace {

// Points the manager's condition at one caller's for the length of one call, nested calls
// (an application calling from its callback) included.
class ConditionScope {
public:
    ConditionScope(TW_UINT16*& current, TW_UINT16* caller) : m_current(current), m_saved(current)
    {
        m_current = caller;
    }
    ~ConditionScope() { m_current = m_saved; }
    ConditionScope(const ConditionScope&) = delete;
    ConditionScope& operator=(const ConditionScope&) = delete;

private:
    TW_UINT16*& m_current;
    TW_UINT16* m_saved;
};

// Callers in state 2 remembered at once; the oldest is forgotten past this.
constexpr size_t kMaxUnopenedConditions = 32;

} // namespace

TW_UINT16 DataSourceManager::Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG,
                                   TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    if (!origin)
        return TWRC_FAILURE; // no caller to keep a condition for

    OpenSource* source = FindOpenSource(origin->Id);
    Application* app = source ? nullptr : FindApplication(origin->Id);
    if (source) {
        ConditionScope scope(m_condition, &source->condition);
        return Dispatch(origin, source, nullptr, dest, DG, DAT, MSG, data);
    }
    if (app) {
        ConditionScope scope(m_condition, &app->condition);
        return Dispatch(origin, nullptr, app, dest, DG, DAT, MSG, data);
    }
    // Not open yet: the condition is kept by the address of the caller's identity. The
    // record may be rewritten by MSG_OPENDSM, so its address is taken first.
    const void* key = origin;
    TW_UINT16 condition = UnopenedConditionOf(key);
    TW_UINT16 rc;
    {
        ConditionScope scope(m_condition, &condition);
        rc = Dispatch(origin, nullptr, nullptr, dest, DG, DAT, MSG, data);
    }
    KeepUnopenedCondition(key, FindApplication(origin->Id) ? TW_UINT16(TWCC_SUCCESS) : condition);
    return rc;
}

TW_UINT16 DataSourceManager::Dispatch(pTW_IDENTITY origin, OpenSource* source, Application* app,
                                      pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT,
                                      TW_UINT16 MSG, TW_MEMREF data)
{
    // A source speaking: the only operation it may send is the callback to its application.
    if (source) {
        if (DG == DG_CONTROL && DAT == DAT_CALLBACK && MSG == MSG_INVOKE_CALLBACK)
            return InvokeCallback(*source, static_cast<TW_CALLBACK*>(data));
        if (DG == DG_CONTROL && DAT == DAT_STATUS && MSG == MSG_GET && !dest)
            return ManagerStatus(static_cast<TW_STATUS*>(data));
        return Fail(TWCC_BADPROTOCOL);
    }

    if (DG == DG_CONTROL && DAT == DAT_PARENT)
        return ParentOperation(origin, MSG);

    // The manager's own status, valid from state 2 on.
    if (!dest && DG == DG_CONTROL && DAT == DAT_STATUS) {
        if (MSG != MSG_GET)
            return Fail(TWCC_BADPROTOCOL);
        return ManagerStatus(static_cast<TW_STATUS*>(data));
    }

    if (!app)
        return Fail(TWCC_SEQERROR); // the manager is not open for this caller

    if (DG == DG_CONTROL && DAT == DAT_IDENTITY)
        return IdentityOperation(*app, MSG, static_cast<pTW_IDENTITY>(data));

    if (!dest)
        return Fail(TWCC_BADDEST);
    return SourceOperation(*app, dest, DG, DAT, MSG, data);
}

TW_UINT16 DataSourceManager::ManagerStatus(TW_STATUS* status)
{
    if (!status)
        return Fail(TWCC_BADVALUE);
    status->ConditionCode = m_condition ? *m_condition : TW_UINT16(TWCC_SUCCESS);
    status->Reserved = 0;
    return Succeed();
}

TW_UINT16 DataSourceManager::UnopenedConditionOf(const void* origin) const
{
    for (const UnopenedCondition& kept : m_unopened)
        if (kept.origin == origin)
            return kept.condition;
    return TWCC_SUCCESS;
}

void DataSourceManager::KeepUnopenedCondition(const void* origin, TW_UINT16 condition)
{
    m_unopened.erase(std::remove_if(m_unopened.begin(), m_unopened.end(),
                                    [origin](const UnopenedCondition& kept) {
                                        return kept.origin == origin;
                                    }),
                     m_unopened.end());
    if (condition == TWCC_SUCCESS)
        return;
    if (m_unopened.size() >= kMaxUnopenedConditions)
        m_unopened.erase(m_unopened.begin());
    m_unopened.push_back(UnopenedCondition{origin, condition});
}

TW_UINT16 DataSourceManager::ParentOperation(pTW_IDENTITY origin, TW_UINT16 MSG)
{
    switch (MSG) {
    case MSG_OPENDSM: {
        if (origin->Id != 0 && FindApplication(origin->Id))
            return Fail(TWCC_SEQERROR);
        origin->Id = m_nextId++;
        m_applications.push_back(std::make_unique<Application>(Application{*origin, nullptr}));
        return Succeed();
    }
    case MSG_CLOSEDSM: {
        Application* app = FindApplication(origin->Id);
        if (!app)
            return Fail(TWCC_SEQERROR);
        for (const auto& source : m_open)
            if (source->appId == app->identity.Id)
                return Fail(TWCC_SEQERROR); // close its sources first
        // The caller's condition goes with it: back in state 2 it has none.
        m_condition = nullptr;
        m_applications.erase(std::find_if(m_applications.begin(), m_applications.end(),
                                          [app](const auto& open) { return open.get() == app; }));
        if (m_applications.empty()) {
            m_found.clear();
            m_foundValid = false;
            m_enumerating = false;
        }
        return TWRC_SUCCESS;
    }
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 DataSourceManager::IdentityOperation(Application& app, TW_UINT16 MSG,
                                               pTW_IDENTITY data)
{
    if (!data)
        return Fail(TWCC_BADVALUE);
    switch (MSG) {
    case MSG_GETFIRST:
    case MSG_GETNEXT: {
        if (MSG == MSG_GETFIRST) {
            FindSources(app);
            m_nextFound = 0;
            m_enumerating = true;
        } else if (!m_enumerating) {
            return Fail(TWCC_SEQERROR);
        }
        while (m_nextFound < m_found.size() && m_found[m_nextFound].condition != TWCC_SUCCESS)
            ++m_nextFound;
        if (m_nextFound < m_found.size()) {
            *data = m_found[m_nextFound++].identity;
            return Succeed();
        }
        m_enumerating = false;
        // Bundles were there but none of them is a usable source: say why.
        if (MSG == MSG_GETFIRST && !m_found.empty())
            return Fail(m_found.front().condition);
        return Succeed(TWRC_ENDOFLIST);
    }
    case MSG_GETDEFAULT:
    case MSG_USERSELECT: {
        // Headless: the user's choice is the default source.
        if (!m_foundValid)
            FindSources(app);
        const FoundSource* source = DefaultSource();
        if (!source)
            return Fail(TWCC_NODS);
        *data = source->identity;
        return Succeed();
    }
    case MSG_OPENDS:
        return OpenDataSource(app, data);
    case MSG_CLOSEDS:
        return CloseDataSource(app, data);
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 DataSourceManager::OpenDataSource(Application& app, pTW_IDENTITY requested)
{
    FindSources(app);
    const FoundSource* found = requested->ProductName[0] == 0 ? DefaultSource()
                                                              : FindByName(requested->ProductName);
    if (!found) {
        // A broken bundle named like the request: report why it cannot be opened.
        const std::string wanted = TwString(requested->ProductName);
        for (const FoundSource& candidate : m_found)
            if (candidate.condition != TWCC_SUCCESS && candidate.stem == wanted)
                return Fail(candidate.condition);
        return Fail(TWCC_NODS);
    }
    if (FindOpenSourceByPath(found->path))
        return Fail(TWCC_MAXCONNECTIONS); // one connection per source

    TW_UINT16 condition = TWCC_SUCCESS;
    std::string why;
    std::unique_ptr<SourceBundle> bundle = SourceBundle::Load(found->path, condition, why);
    if (!bundle)
        return Fail(condition);

    auto source = std::make_unique<OpenSource>();
    source->identity = found->identity;
    source->identity.Id = m_nextId++;
    source->appId = app.identity.Id;
    source->bundle = std::move(bundle);
    *requested = source->identity;

    TW_UINT16 rc = CallSource(*source, &app.identity, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, requested);
    requested->Id = source->identity.Id; // the Id is the manager's, whatever the source wrote
    if (rc == TWRC_SUCCESS) {
        if (IsSoundIdentity(*requested))
            source->identity = *requested;
        else
            *requested = source->identity;
        m_defaultPath = found->path;
        m_open.push_back(std::move(source));
        return Succeed();
    }

    // The open failed: the source, still loaded but closed, says why; then it is unloaded.
    const TW_UINT16 sourceCondition = IsKnownReturnCode(rc)
                                          ? ConditionFromSource(*source, app.identity)
                                          : TW_UINT16(TWCC_BUMMER);
    if (rc == TWRC_CANCEL)
        return Fail(sourceCondition, TWRC_CANCEL);
    return Fail(sourceCondition);
}

TW_UINT16 DataSourceManager::ConditionFromSource(OpenSource& source, const TW_IDENTITY& app)
{
    TW_IDENTITY origin = app;
    TW_STATUS status{TWCC_BUMMER, 0};
    const TW_UINT16 rc = CallSource(source, &origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    if (rc == TWRC_SUCCESS && status.ConditionCode != TWCC_SUCCESS)
        return status.ConditionCode;
    return TWCC_BUMMER;
}

TW_UINT16 DataSourceManager::CloseDataSource(Application& app, pTW_IDENTITY which)
{
    OpenSource* source = FindOpenSource(which->Id);
    if (!source || source->appId != app.identity.Id)
        return Fail(TWCC_BADDEST);
    if (source->callDepth > 0)
        return Fail(TWCC_SEQERROR); // the source is still running an operation
    TW_UINT16 rc = CallSource(*source, &app.identity, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, which);
    // A source that refuses to close stays open in its state, and says why.
    if (rc == TWRC_FAILURE)
        return Fail(ConditionFromSource(*source, app.identity));
    // Closed otherwise, the bundle goes; one answering nonsense is taken as closed and broken.
    m_open.erase(std::find_if(m_open.begin(), m_open.end(),
                              [source](const auto& open) { return open.get() == source; }));
    if (!IsKnownReturnCode(rc))
        return Fail(TWCC_BUMMER);
    return Succeed(rc);
}

TW_UINT16 DataSourceManager::SourceOperation(Application& app, pTW_IDENTITY dest, TW_UINT32 DG,
                                             TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    // Only a source this application opened is reached, its status included: another
    // application's source keeps its condition, and one not open has none to give (why an open
    // failed is the manager's condition).
    OpenSource* source = FindOpenSource(dest->Id);
    if (!source || source->appId != app.identity.Id)
        return Fail(TWCC_BADDEST);
    if (DG == DG_CONTROL && DAT == DAT_CALLBACK) {
        if (MSG != MSG_REGISTER_CALLBACK)
            return Fail(TWCC_BADPROTOCOL);
        const TW_CALLBACK* callback = static_cast<const TW_CALLBACK*>(data);
        if (!callback)
            return Fail(TWCC_BADVALUE);
        source->callback = reinterpret_cast<TWAINCALLBACKPROC>(callback->CallBackProc);
        source->refCon = callback->RefCon;
        return Succeed();
    }
    return Forward(*source, &app.identity, DG, DAT, MSG, data);
}

TW_UINT16 DataSourceManager::Forward(OpenSource& source, pTW_IDENTITY origin, TW_UINT32 DG,
                                     TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    const TW_UINT16 rc = CallSource(source, origin, DG, DAT, MSG, data);
    if (!IsKnownReturnCode(rc))
        return Fail(TWCC_BUMMER); // a source answering nonsense has failed
    return rc;
}

TW_UINT16 DataSourceManager::CallSource(OpenSource& source, pTW_IDENTITY origin, TW_UINT32 DG,
                                        TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
{
    source.callDepth++;
    const TW_UINT16 rc = source.bundle->Call(origin, DG, DAT, MSG, data);
    source.callDepth--;
    return rc;
}

TW_UINT16 DataSourceManager::InvokeCallback(OpenSource& source, TW_CALLBACK* callback)
{
    if (!callback)
        return Fail(TWCC_BADVALUE);
    Application* app = FindApplication(source.appId);
    if (!app || !source.callback)
        return Fail(TWCC_BUMMER); // nobody to tell: the application polls with DAT_EVENT
    // Copies: the application may call the manager from its callback.
    TW_IDENTITY sourceIdentity = source.identity;
    TW_IDENTITY appIdentity = app->identity;
    // The source is on the stack below: the application may not close it from its callback.
    source.callDepth++;
    source.callback(&sourceIdentity, &appIdentity, DG_CONTROL, DAT_NULL, callback->Message,
                    reinterpret_cast<TW_MEMREF>(source.refCon));
    source.callDepth--;
    return Succeed();
}

void DataSourceManager::FindSources(Application& app)
{
    std::vector<FoundSource> found;
    const std::string folder = SourcesFolder();
    std::error_code error;
    std::vector<std::filesystem::path> bundles;
    if (!folder.empty()) {
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::filesystem::path& path = it->path();
            if (path.extension() == kSourceExtension && it->is_directory(error))
                bundles.push_back(path);
        }
    }
    std::sort(bundles.begin(), bundles.end());
    for (const std::filesystem::path& path : bundles)
        found.push_back(Inspect(app, path.string()));
    m_found = std::move(found);
    m_foundValid = true;
}

DataSourceManager::FoundSource DataSourceManager::Inspect(Application& app,
                                                          const std::string& path)
{
    FoundSource found{path, std::filesystem::path(path).stem().string(), TW_IDENTITY{},
                      TWCC_SUCCESS};
    // An open source is asked through its connection, never loaded a second time.
    if (OpenSource* open = FindOpenSourceByPath(path)) {
        found.identity = open->identity;
        found.identity.Id = 0;
        return found;
    }
    std::string why;
    std::unique_ptr<SourceBundle> bundle = SourceBundle::Load(path, found.condition, why);
    if (!bundle)
        return found;
    TW_IDENTITY identity{};
    const TW_UINT16 rc = bundle->Call(&app.identity, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
    if (rc != TWRC_SUCCESS || !IsSoundIdentity(identity)) {
        found.condition = TWCC_BUMMER;
        return found;
    }
    identity.Id = 0;
    found.identity = identity;
    return found;
}

const DataSourceManager::FoundSource* DataSourceManager::DefaultSource() const
{
    const FoundSource* first = nullptr;
    for (const FoundSource& source : m_found) {
        if (source.condition != TWCC_SUCCESS)
            continue;
        if (source.path == m_defaultPath)
            return &source;
        if (!first)
            first = &source;
    }
    return first;
}

const DataSourceManager::FoundSource* DataSourceManager::FindByName(
    const unsigned char (&productName)[34]) const
{
    if (!IsValidTwString(productName))
        return nullptr;
    for (const FoundSource& source : m_found)
        if (source.condition == TWCC_SUCCESS && SameName(source.identity.ProductName, productName))
            return &source;
    return nullptr;
}

DataSourceManager::Application* DataSourceManager::FindApplication(TW_UINT32 id)
{
    for (const auto& app : m_applications)
        if (app->identity.Id == id)
            return app.get();
    return nullptr;
}

DataSourceManager::OpenSource* DataSourceManager::FindOpenSource(TW_UINT32 id)
{
    for (const auto& source : m_open)
        if (source->identity.Id == id)
            return source.get();
    return nullptr;
}

DataSourceManager::OpenSource* DataSourceManager::FindOpenSourceByPath(const std::string& path)
{
    for (const auto& source : m_open)
        if (source->bundle->path() == path)
            return source.get();
    return nullptr;
}
