// What a TWAIN client sends: operations through our Data Source Manager to the installed data
// source (Sollary, which loads the framework), with TW_IDENTITY records of any strings and ids
// and every DAT's record filled from the input. Pointers inside records always point at
// storage of the record's size (a client that passes wild pointers cannot be defended
// against); every value is the input's.
//
// Input: a sequence of steps, each a kind byte and its fields; at the end every source the
// steps opened is closed and the manager closed, so inputs do not meet each other.
#include "fuzz/support/FuzzInput.h"
#include "platform/core/MacMemory.h"
#include "platform/events/MacEvents.h"
#include "platform/twain/DSM.h"
#include "testsupport/TempRoot.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Setup {
    testsupport::TempRoot root;
    Setup()
    {
        // The data source and the framework as the build stages them, in a root of our own
        // (the source's single-user lock lives there too).
        const char* build = std::getenv("VELMORA_BUILD_DIR");
        const fs::path staged = fs::path(build ? build : "build") / "root/Library";
        const fs::path source = root.root() / "Library/Image Capture/TWAIN Data Sources/Sollary.ds";
        const fs::path framework = root.root() / "Library/Frameworks/Korvex.framework";
        fs::create_directories(source.parent_path());
        fs::create_directories(framework.parent_path());
        fs::copy(staged / "Image Capture/TWAIN Data Sources/Sollary.ds", source, fs::copy_options::recursive);
        fs::copy(staged / "Frameworks/Korvex.framework", framework, fs::copy_options::recursive);
        // Loaded for good: the source unloads the framework after a failed open, and a fuzzer
        // keeps the coverage counters of every module it has seen.
        for (const fs::path& code : {source / "Contents/MacOS/Sollary", framework / "Contents/MacOS/Korvex"})
            if (!dlopen(code.c_str(), RTLD_NOW | RTLD_NODELETE))
                std::abort();
    }
};

TW_UINT16 Callback(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF)
{
    return TWRC_SUCCESS;
}

TW_IDENTITY Client()
{
    TW_IDENTITY id{};
    id.Version.MajorNum = 1;
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 9;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    const char* names[] = {"Velmora", "Scanning", "twscan fuzz"};
    unsigned char* fields[] = {id.Manufacturer, id.ProductFamily, id.ProductName};
    for (int i = 0; i < 3; ++i) {
        fields[i][0] = UInt8(std::strlen(names[i]));
        std::memcpy(fields[i] + 1, names[i], fields[i][0]);
    }
    return id;
}

const TW_UINT16 kDats[] = {DAT_CAPABILITY, DAT_EVENT, DAT_IDENTITY, DAT_PARENT, DAT_PENDINGXFERS,
                           DAT_SETUPMEMXFER, DAT_SETUPFILEXFER, DAT_STATUS, DAT_USERINTERFACE, DAT_XFERGROUP,
                           DAT_CUSTOMDSDATA, DAT_DEVICEEVENT, DAT_CALLBACK, DAT_IMAGEINFO, DAT_IMAGELAYOUT,
                           DAT_IMAGEMEMXFER, DAT_IMAGENATIVEXFER, DAT_IMAGEFILEXFER, DAT_GRAYRESPONSE,
                           DAT_RGBRESPONSE, DAT_PALETTE8, DAT_SETUPFILEXFER2, 0x8001};
const TW_UINT16 kMsgs[] = {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_GETFIRST, MSG_GETNEXT, MSG_SET, MSG_RESET,
                           MSG_QUERYSUPPORT, MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK, MSG_DEVICEEVENT,
                           MSG_OPENDSM, MSG_CLOSEDSM, MSG_OPENDS, MSG_CLOSEDS, MSG_USERSELECT, MSG_DISABLEDS,
                           MSG_ENABLEDS, MSG_ENABLEDSUIONLY, MSG_PROCESSEVENT, MSG_ENDXFER, MSG_PASSTHRU,
                           MSG_REGISTER_CALLBACK, MSG_INVOKE_CALLBACK, 0x8001, 0x8002, 0x8003};

// A record for the DAT, filled from the input, with its pointers made good; what a call hands
// back (containers, images) is disposed of afterwards.
class Record {
public:
    Record(TW_UINT16 dat, fuzz::Input& in) : m_dat(dat)
    {
        in.Fill(m_bytes, sizeof m_bytes);
        switch (dat) {
        case DAT_CAPABILITY: {
            auto* cap = As<TW_CAPABILITY>();
            std::vector<uint8_t> container = in.Run();
            m_handle = container.empty() ? nullptr : NewHandle(Size(container.size()));
            if (m_handle)
                std::memcpy(*m_handle, container.data(), container.size());
            cap->hContainer = m_handle;
            break;
        }
        case DAT_EVENT:
            in.Fill(&m_event, sizeof m_event);
            As<TW_EVENT>()->pEvent = &m_event;
            break;
        case DAT_USERINTERFACE:
            As<TW_USERINTERFACE>()->hParent = nullptr;
            break;
        case DAT_CALLBACK:
            As<TW_CALLBACK>()->CallBackProc = reinterpret_cast<TW_MEMREF>(&Callback);
            break;
        case DAT_IMAGEMEMXFER: {
            auto* mem = As<TW_IMAGEMEMXFER>();
            mem->Memory.Length %= 65537;
            m_buffer.assign(mem->Memory.Length, 0);
            if (mem->Memory.Flags & TWMF_HANDLE) {
                m_handle = NewHandleClear(Size(mem->Memory.Length));
                mem->Memory.TheMem = m_handle;
            } else {
                mem->Memory.TheMem = m_buffer.data();
            }
            break;
        }
        case DAT_SETUPFILEXFER2:
            in.Fill(m_name, sizeof m_name);
            As<TW_SETUPFILEXFER2>()->FileName = m_name;
            break;
        case DAT_IMAGENATIVEXFER:
            std::memset(m_bytes, 0, sizeof(Handle));
            break;
        case DAT_CUSTOMDSDATA: {
            // InfoLength, then the handle of the data.
            TW_UINT32 length = 0;
            std::memcpy(&length, m_bytes, sizeof length);
            length %= 65537;
            std::memcpy(m_bytes, &length, sizeof length);
            m_handle = NewHandleClear(Size(length));
            std::memcpy(m_bytes + 8, &m_handle, sizeof m_handle);
            break;
        }
        default:
            break;
        }
    }
    ~Record()
    {
        // A container or image the call made is the client's now.
        Handle answered = nullptr;
        if (m_dat == DAT_CAPABILITY)
            answered = As<TW_CAPABILITY>()->hContainer;
        if (m_dat == DAT_IMAGENATIVEXFER)
            std::memcpy(&answered, m_bytes, sizeof answered);
        if (m_dat == DAT_CUSTOMDSDATA)
            std::memcpy(&answered, m_bytes + 8, sizeof answered);
        if (answered && answered != m_handle && IsValidHandle(answered))
            DisposeHandle(answered);
        if (m_handle)
            DisposeHandle(m_handle);
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    TW_MEMREF Data() { return m_bytes; }

private:
    template <class T> T* As() { return reinterpret_cast<T*>(m_bytes); }
    TW_UINT16 m_dat;
    alignas(16) unsigned char m_bytes[1100];
    EventRecord m_event{};
    unsigned char m_name[256] = {};
    std::vector<unsigned char> m_buffer;
    Handle m_handle = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    fuzz::Input in(data, size);
    int parent = 0;
    // Every client that opened the manager, and the sources each opened, are closed at the end.
    std::vector<TW_IDENTITY> clients{Client()};
    std::vector<bool> managerOpen{false};
    struct Opened {
        size_t client;
        TW_IDENTITY source;
    };
    std::vector<Opened> opened;
    std::vector<TW_IDENTITY> known;  // identities the manager handed out
    size_t current = 0;
    for (int step = 0; step < 48 && !in.Empty(); ++step) {
        TW_IDENTITY& app = clients[current];
        TW_IDENTITY raw{};
        auto knownOrRaw = [&]() -> TW_IDENTITY {
            if (!known.empty() && !in.Bool())
                return known[in.Pick(known.size())];
            in.Fill(&raw, sizeof raw);
            return raw;
        };
        auto openedOrRaw = [&]() -> TW_IDENTITY {
            if (!opened.empty() && !in.Bool())
                return opened[in.Pick(opened.size())].source;
            in.Fill(&raw, sizeof raw);
            return raw;
        };
        switch (in.U8() % 8) {
        case 0: {  // a client opens the manager: this one, or one with an identity of any bytes
            if (in.Bool() && clients.size() < 4) {
                clients.push_back({});
                managerOpen.push_back(false);
                in.Fill(&clients.back(), sizeof(TW_IDENTITY));
                current = clients.size() - 1;
            }
            if (DSM_Entry(&clients[current], nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS)
                managerOpen[current] = true;
            break;
        }
        case 1:
            if (DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent) == TWRC_SUCCESS) {
                managerOpen[current] = false;
                std::erase_if(opened, [&](const Opened& o) { return o.client == current; });
            }
            break;
        case 2: {  // the sources the manager knows
            static const TW_UINT16 kAsk[] = {MSG_GETFIRST, MSG_GETNEXT, MSG_GETDEFAULT, MSG_USERSELECT};
            TW_IDENTITY found{};
            if (DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, kAsk[in.U8() % 4], &found) == TWRC_SUCCESS)
                known.push_back(found);
            break;
        }
        case 3: {  // open a source it named, or one by any identity (the product name decides)
            TW_IDENTITY source = knownOrRaw();
            if (DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) == TWRC_SUCCESS)
                opened.push_back({current, source});
            break;
        }
        case 4: {
            TW_IDENTITY source = openedOrRaw();
            if (DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source) == TWRC_SUCCESS)
                std::erase_if(opened, [&](const Opened& o) { return o.client == current && o.source.Id == source.Id; });
            break;
        }
        case 5: {  // the manager's own status, or a source's
            TW_STATUS status{};
            if (in.Bool()) {
                TW_IDENTITY source = openedOrRaw();
                DSM_Entry(&app, &source, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
            } else {
                DSM_Entry(&app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
            }
            break;
        }
        case 6:  // another of the clients speaks next
            current = in.Pick(clients.size());
            break;
        default: {  // any operation to a source, with its record
            TW_IDENTITY dest = openedOrRaw();
            const TW_UINT32 groups[] = {DG_CONTROL, DG_IMAGE, DG_AUDIO, 0};
            const TW_UINT32 dg = groups[in.U8() % 4];
            const TW_UINT16 dat = kDats[in.Pick(std::size(kDats))];
            const TW_UINT16 msg = kMsgs[in.Pick(std::size(kMsgs))];
            // The manager's own operations are the steps above.
            if (dat == DAT_PARENT || (dat == DAT_IDENTITY && msg != MSG_GET))
                break;
            Record record(dat, in);
            DSM_Entry(&app, &dest, dg, dat, msg, record.Data());
            break;
        }
        }
    }
    // A source refuses to close while enabled: end its transfers and disable it first, so the
    // next input starts with nothing open.
    for (Opened& o : opened) {
        TW_PENDINGXFERS pending{};
        DSM_Entry(&clients[o.client], &o.source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        TW_USERINTERFACE ui{0, 0, nullptr};
        DSM_Entry(&clients[o.client], &o.source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        DSM_Entry(&clients[o.client], nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &o.source);
    }
    for (size_t i = 0; i < clients.size(); ++i)
        if (managerOpen[i])
            DSM_Entry(&clients[i], nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    return 0;
}
