// CFPlugIn: the factory table filled from plug-ins' Info.plist files, instance creation and the
// instance counts that keep a plug-in's code loaded.

#include "platform/cf/Bundle.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace platform::cf;

// Keeps one process-wide table from factory UUID to the function that makes instances, filled from
// a plug-in's property list or by the registration calls. CFPlugInCreate registers what a bundle
// declares, and CFPlugInInstanceCreate later finds the factory, resolves its function by name on
// first use and calls it. The table and the counts are used under the recursive BundleLock, while
// plug-in entry points called from here run after this code has let go of it. Instances are
// counted per factory and per plug-in through separate add and remove calls.
const CFStringRef kCFPlugInDynamicRegistrationKey = CFSTR("CFPlugInDynamicRegistration");
const CFStringRef kCFPlugInDynamicRegisterFunctionKey = CFSTR("CFPlugInDynamicRegisterFunction");
const CFStringRef kCFPlugInUnloadFunctionKey = CFSTR("CFPlugInUnloadFunction");
const CFStringRef kCFPlugInFactoriesKey = CFSTR("CFPlugInFactories");
const CFStringRef kCFPlugInTypesKey = CFSTR("CFPlugInTypes");

namespace {

using Key = std::array<UInt8, 16>;

// The bytes serve as the key because they compare by value, so different UUID objects with the
// same content reach the same entry. Callers must make sure first that the reference is a UUID.
Key KeyOf(CFUUIDRef uuid)
{
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    Key key;
    std::memcpy(key.data(), &bytes, 16);
    return key;
}

// An entry starts either with a function or with a plug-in and a function name from which the
// function is found later.
struct Factory {
    __CFBundle* plugIn = nullptr;  // not owning; null for a function registered directly
    std::string functionName;
    // Null until the first instance is requested, and again after ForgetFactoryFunctionsOf.
    CFPlugInFactoryFunction function = nullptr;
    // The plug-in types this factory can make; a request for another type is refused.
    std::vector<Key> types;
    // Counted apart from the plug-in's total, so surplus removals for one factory do not use up
    // the count of another.
    long instances = 0;
};

// Never destroyed, like the bundles it names.
std::map<Key, Factory>& Factories()
{
    // Made on first use, which also works for a call during static initialization. Callers hold
    // BundleLock while they use the table.
    static auto* table = new std::map<Key, Factory>;
    return *table;
}

bool IsUUID(CFTypeRef ref) { return CFGetTypeID(ref) == CFUUIDGetTypeID(); }

// A UUID from its text; null for anything that is not one.
Owned<CFUUIDRef> ParseUUID(CFTypeRef text)
{
    // The cast below is unchecked, and property list values may be of other types.
    if (CFGetTypeID(text) != CFStringGetTypeID())
        return Owned<CFUUIDRef>();
    return Owned<CFUUIDRef>(CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(text)));
}

// Registers the factories and types that the plug-in's Info.plist names. False when the
// registration is damaged (no factory is registered then).
bool RegisterFromInfo(__CFBundle* plugIn, std::string& error)
{
    // The caller holds BundleLock. Either key may be absent, which registers nothing for it; only
    // a value of the wrong type is an error.
    CFTypeRef factories = CFDictionaryGetValue(plugIn->m_info, kCFPlugInFactoriesKey);
    CFTypeRef types = CFDictionaryGetValue(plugIn->m_info, kCFPlugInTypesKey);
    if ((factories && CFGetTypeID(factories) != CFDictionaryGetTypeID()) ||
        (types && CFGetTypeID(types) != CFDictionaryGetTypeID())) {
        error = "CFPlugInFactories and CFPlugInTypes must be dictionaries";
        return false;
    }
    // Entries collect here first, so an error halfway leaves the shared table untouched.
    std::map<Key, Factory> found;
    auto* factoryTable = Cast<__CFDictionary>(factories);
    if (factoryTable) {
        for (const auto& [uuidText, name] : factoryTable->m_table) {
            Owned<CFUUIDRef> uuid = ParseUUID(uuidText);
            // Only the form of the name is checked. The function itself is not looked up until an
            // instance is wanted.
            if (!uuid || CFGetTypeID(name) != CFStringGetTypeID() || CFStringGetLength(static_cast<CFStringRef>(name)) == 0) {
                error = "a CFPlugInFactories entry is not \"UUID\" = \"function name\"";
                return false;
            }
            Factory& f = found[KeyOf(uuid.get())];
            f.plugIn = plugIn;
            f.functionName = ToUTF8(name);
        }
    }
    // Types come second because they refer to factories gathered above.
    if (auto* typeTable = Cast<__CFDictionary>(types)) {
        // The property list maps a type to its factories, while the table needs the types of each
        // factory, so the relation is turned around: T = (F1, F2) adds T to both F1 and F2.
        for (const auto& [typeText, list] : typeTable->m_table) {
            Owned<CFUUIDRef> type = ParseUUID(typeText);
            auto* array = Cast<__CFArray>(list);
            if (!type || !array) {
                error = "a CFPlugInTypes entry is not \"UUID\" = (factory UUIDs)";
                return false;
            }
            for (const void* factoryText : array->m_values) {
                Owned<CFUUIDRef> factory = ParseUUID(factoryText);
                if (!factory) {
                    error = "a CFPlugInTypes entry names a factory that is no UUID";
                    return false;
                }
                // The search covers only this plug-in's factories, so a plug-in can't attach types
                // to those of another through its property list.
                auto entry = found.find(KeyOf(factory.get()));
                if (entry == found.end()) {
                    error = "a CFPlugInTypes entry names a factory the plug-in does not register";
                    return false;
                }
                entry->second.types.push_back(KeyOf(type.get()));
            }
        }
    }
    // An entry already in the table under the same UUID is replaced whole, with its types and its
    // instance count.
    for (auto& [key, factory] : found)
        Factories()[key] = std::move(factory);
    return true;
}

// Returns an array that the caller must release, empty when nothing matches or typeUUID is no
// UUID. A null onlyIn searches the factories of all plug-ins and those registered directly.
CFArrayRef FactoriesFor(CFUUIDRef typeUUID, __CFBundle* onlyIn)
{
    CFMutableArrayRef result = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!IsUUID(typeUUID))
        return result;
    Key type = KeyOf(typeUUID);
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    for (const auto& [key, factory] : Factories()) {
        if (onlyIn && factory.plugIn != onlyIn)
            continue;
        if (std::find(factory.types.begin(), factory.types.end(), type) == factory.types.end())
            continue;
        CFUUIDBytes bytes;
        std::memcpy(&bytes, key.data(), 16);
        CFUUIDRef uuid = CFUUIDCreateFromUUIDBytes(nullptr, bytes);
        CFArrayAppendValue(result, uuid);
        // The array has retained the UUID, so the reference from the create call is given back.
        CFRelease(uuid);
    }
    return result;
}

} // namespace

namespace platform::cf {

// The entries point to the plug-in without owning it, so they must be gone before it is destroyed.
void ForgetFactoriesOf(CFPlugInRef plugIn)
{
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    auto& table = Factories();
    // The loop has no step of its own: erase returns the following iterator, and only a kept entry
    // advances with next.
    for (auto it = table.begin(); it != table.end();)
        it = it->second.plugIn == plugIn ? table.erase(it) : std::next(it);
}

// Meant for the time when the plug-in's code goes away: a cached address would then point nowhere.
// The entries and names stay, so the next instance request looks the function up again.
void ForgetFactoryFunctionsOf(CFPlugInRef plugIn)
{
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    for (auto& [key, factory] : Factories())
        if (factory.plugIn == plugIn)
            factory.function = nullptr;
}

} // namespace platform::cf

// A plug-in is a bundle with a flag set, so both share one type id.
CFTypeID CFPlugInGetTypeID() { return kBundleTypeID; }

CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL)
{
    CFBundleRef bundle = CFBundleCreate(allocator, plugInURL);
    if (!bundle)
        return nullptr;
    // A unique_lock, because the lock has to be dropped before the end of the function on both
    // paths below.
    std::unique_lock<std::recursive_mutex> guard(BundleLock());
    // The flag says that registration has been done, so a bundle that comes back a second time is
    // not registered again.
    if (bundle->m_isPlugIn)
        return bundle;
    std::string error;
    if (!RegisterFromInfo(bundle, error)) {
        SetBundleError(bundle->m_path + ": " + error);
        // Unlocked first, so that whatever the release sets off does not run under this lock.
        guard.unlock();
        CFRelease(bundle);
        return nullptr;
    }
    // Set before the plug-in's own code runs, so that code already finds its bundle marked as a
    // plug-in.
    bundle->m_isPlugIn = true;
    guard.unlock();
    // A plug-in that registers itself does so in its own code.
    if (CFBooleanGetValue(Cast<__CFBoolean>(CFDictionaryGetValue(bundle->m_info, kCFPlugInDynamicRegistrationKey)))) {
        // An empty name selects the default function name on the next line.
        std::string name = ToUTF8(CFDictionaryGetValue(bundle->m_info, kCFPlugInDynamicRegisterFunctionKey));
        CFStringRef symbol = MakeString(name.empty() ? "CFPlugInDynamicRegister" : name);
        using Register = void (*)(CFPlugInRef);
        auto registerFunction = reinterpret_cast<Register>(CFBundleGetFunctionPointerForName(bundle, symbol));
        CFRelease(symbol);
        // A missing registration function is not an error; the caller still gets the plug-in with
        // what its property list registered.
        if (registerFunction)
            registerFunction(bundle);
    }
    return bundle;
}

// Returns the same object without a retain, or null when it is not a bundle.
CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) { return Cast<__CFBundle>(plugIn); }

void CFPlugInSetLoadOnDemand(CFPlugInRef plugIn, Boolean flag)
{
    __CFBundle* b = Cast<__CFBundle>(plugIn);
    if (!b)
        return;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    b->m_loadOnDemand = flag;
    // Turning loading on demand off loads the code at once. The result is not reported to the
    // caller.
    if (!flag)
        CFBundleLoadExecutable(b);
}

Boolean CFPlugInIsLoadOnDemand(CFPlugInRef plugIn)
{
    __CFBundle* b = Cast<__CFBundle>(plugIn);
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    return b && b->m_loadOnDemand;
}

CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID) { return FactoriesFor(typeUUID, nullptr); }

CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn)
{
    // Without this test a null plug-in would reach FactoriesFor as "no restriction" and return the
    // factories of all plug-ins.
    if (!Cast<__CFBundle>(plugIn))
        return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    return FactoriesFor(typeUUID, plugIn);
}

// Does not count the new instance; that is done by CFPlugInAddInstanceForFactory.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID)
{
    if (!IsUUID(factoryUUID) || !IsUUID(typeUUID))
        return nullptr;
    CFPlugInFactoryFunction function = nullptr;
    __CFBundle* plugIn = nullptr;
    {
        // The lock covers the lookup and the retain but not the call of the factory.
        std::lock_guard<std::recursive_mutex> guard(BundleLock());
        auto found = Factories().find(KeyOf(factoryUUID));
        if (found == Factories().end()) {
            SetBundleError("no factory " + AsObject(factoryUUID)->describe());
            return nullptr;
        }
        Factory& factory = found->second;
        if (std::find(factory.types.begin(), factory.types.end(), KeyOf(typeUUID)) == factory.types.end()) {
            SetBundleError("the factory does not make the type " + AsObject(typeUUID)->describe());
            return nullptr;
        }
        // The first request resolves the name and caches the address in the entry. A failed lookup
        // leaves null there, so the next request tries again.
        if (!factory.function && factory.plugIn) {
            CFStringRef name = MakeString(factory.functionName);
            factory.function =
                reinterpret_cast<CFPlugInFactoryFunction>(CFBundleGetFunctionPointerForName(factory.plugIn, name));
            CFRelease(name);
        }
        // Copied out because the entry may be changed or erased by another thread once the lock is
        // gone.
        function = factory.function;
        plugIn = factory.plugIn;
        // Returns before the retain, so there is nothing to give back.
        if (!function)
            return nullptr;
        // The plug-in stays while its factory runs, even if another thread releases it.
        if (plugIn)
            CFRetain(plugIn);
    }
    // Runs unlocked, so a slow factory doesn't hold up other threads that need the table.
    void* instance = function(allocator, typeUUID);
    CFRelease(plugIn);
    return instance;
}

Boolean CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction func)
{
    if (!IsUUID(factoryUUID) || !func)
        return false;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    // Creates the entry when there is none. A new one lists no types, so
    // CFPlugInRegisterPlugInType must follow before it can make anything; an existing one keeps
    // its types and counts.
    Factory& factory = Factories()[KeyOf(factoryUUID)];
    factory.function = func;
    return true;
}

Boolean CFPlugInRegisterFactoryFunctionByName(CFUUIDRef factoryUUID, CFPlugInRef plugIn, CFStringRef functionName)
{
    __CFBundle* b = Cast<__CFBundle>(plugIn);
    if (!IsUUID(factoryUUID) || !b || CFStringGetLength(functionName) == 0)
        return false;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    Factory& factory = Factories()[KeyOf(factoryUUID)];
    // No reference is taken, so the entry does not keep the plug-in alive.
    factory.plugIn = b;
    factory.functionName = ToUTF8(functionName);
    // Discards an address cached for the earlier name; the next request resolves the new one.
    factory.function = nullptr;
    return true;
}

Boolean CFPlugInUnregisterFactory(CFUUIDRef factoryUUID)
{
    if (!IsUUID(factoryUUID))
        return false;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    // The types and the instance count go with the entry. False means that no such factory was
    // registered.
    return Factories().erase(KeyOf(factoryUUID)) > 0;
}

Boolean CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID)
{
    if (!IsUUID(factoryUUID) || !IsUUID(typeUUID))
        return false;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    // Uses find rather than the index operator, which would create a factory without a function.
    auto found = Factories().find(KeyOf(factoryUUID));
    if (found == Factories().end())
        return false;
    auto& types = found->second.types;
    // Registering a type that is already listed succeeds without adding it again.
    if (std::find(types.begin(), types.end(), KeyOf(typeUUID)) == types.end())
        types.push_back(KeyOf(typeUUID));
    return true;
}

Boolean CFPlugInUnregisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID)
{
    if (!IsUUID(factoryUUID) || !IsUUID(typeUUID))
        return false;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    auto found = Factories().find(KeyOf(factoryUUID));
    if (found == Factories().end())
        return false;
    auto& types = found->second.types;
    auto at = std::find(types.begin(), types.end(), KeyOf(typeUUID));
    // False both for an unknown factory and for a type it does not list.
    if (at == types.end())
        return false;
    types.erase(at);
    return true;
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID)
{
    if (!IsUUID(factoryID))
        return;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    auto found = Factories().find(KeyOf(factoryID));
    // An unknown factory is ignored, so the call has an effect only after registration.
    if (found == Factories().end())
        return;
    // Both counts go up together: two factories of one plug-in with one instance each give the
    // plug-in a total of 2.
    ++found->second.instances;
    if (found->second.plugIn)
        ++found->second.plugIn->m_instances;
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID)
{
    if (!IsUUID(factoryID))
        return;
    std::lock_guard<std::recursive_mutex> guard(BundleLock());
    auto found = Factories().find(KeyOf(factoryID));
    // More removals than additions (an interface object that removes an instance it never
    // added) leave the count at zero.
    if (found == Factories().end() || found->second.instances == 0)
        return;
    // With one instance from each of two factories, removing the first factory's twice lowers the
    // plug-in from 2 to 1 and stops there, because the second call finds that factory at 0.
    --found->second.instances;
    // The plug-in's count gets its own test because registration by name can give the entry
    // another plug-in between the add and the remove.
    if (found->second.plugIn && found->second.plugIn->m_instances > 0)
        --found->second.plugIn->m_instances;
}
