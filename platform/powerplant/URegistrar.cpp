/*
 * Maps class ids to the functions that make, cast and delete objects of a class. Registration
 * fills one table for the whole program; the calls that create, cast or delete look the id up
 * there and run the function stored with it. Objects travel as void*, so the id used to cast or
 * delete one must be the id it was made under. Without a table, lookups find nothing and the count
 * is zero.
 */
#include "platform/powerplant/URegistrar.h"

#include "platform/powerplant/UException.h"

#include <map>

namespace {

struct ClassEntry {
    ClassCreatorFunc create;
    AttachableCastFunc asAttachable;
    ClassDeleteFunc destroy;
};

// Gives a reference to the pointer itself, so RegisterClass can make the map on first use and
// DisposeClassTable can set it back to nil.
std::map<ClassIDT, ClassEntry>*& ClassTable()
{
    static std::map<ClassIDT, ClassEntry>* table = nullptr;
    return table;
}

// The entry stays in the map, so the pointer is good only until the id is unregistered or the
// table disposed of.
const ClassEntry* FindClass(ClassIDT inClassID)
{
    auto* table = ClassTable();
    if (!table)
        return nullptr;
    const auto found = table->find(inClassID);
    return found == table->end() ? nullptr : &found->second;
}

} // namespace

void URegistrar::RegisterClass(ClassIDT inClassID, ClassCreatorFunc inCreatorFunc,
                               AttachableCastFunc inAsAttachable, ClassDeleteFunc inDeleteFunc)
{
    if (!inCreatorFunc) {
        // A nil creator removes the id, so no stored entry has a nil create function.
        UnregisterClass(inClassID);
        return;
    }
    auto*& table = ClassTable();
    if (!table)
        table = new std::map<ClassIDT, ClassEntry>;
    (*table)[inClassID] = ClassEntry{inCreatorFunc, inAsAttachable, inDeleteFunc};
}

void URegistrar::UnregisterClass(ClassIDT inClassID)
{
    if (auto* table = ClassTable())
        table->erase(inClassID);
}

Boolean URegistrar::ClassIsRegistered(ClassIDT inClassID)
{
    return FindClass(inClassID) != nullptr;
}

void* URegistrar::CreateObject(ClassIDT inClassID, LStream* inStream)
{
    const ClassEntry* entry = FindClass(inClassID);
    if (!entry) {
        SignalStringLiteral_("Unregistered class id");
        return nullptr;
    }
    return entry->create(inStream);
}

LAttachable* URegistrar::CreateAttachable(ClassIDT inClassID, LStream* inStream)
{
    const ClassEntry* entry = FindClass(inClassID);
    if (!entry) {
        SignalStringLiteral_("Unregistered class id");
        return nullptr;
    }
    // Checked before anything is made, as an object without a cast could not be handed back.
    if (!entry->asAttachable)
        return nullptr;
    return entry->asAttachable(entry->create(inStream));
}

LAttachable* URegistrar::AsAttachable(ClassIDT inClassID, void* inObject)
{
    const ClassEntry* entry = FindClass(inClassID);
    if (!entry || !entry->asAttachable || !inObject)
        return nullptr;
    return entry->asAttachable(inObject);
}

Boolean URegistrar::DeleteObject(ClassIDT inClassID, void* inObject)
{
    // Nil counts as deleted, even for an id that is not registered.
    if (!inObject)
        return true;
    const ClassEntry* entry = FindClass(inClassID);
    if (!entry)
        return false;
    if (entry->destroy) {
        entry->destroy(inObject);
        return true;
    }
    if (entry->asAttachable) {
        delete entry->asAttachable(inObject);
        return true;
    }
    return false;
}

UInt32 URegistrar::CountClasses()
{
    auto* table = ClassTable();
    return table ? UInt32(table->size()) : 0;
}

void URegistrar::DisposeClassTable()
{
    auto*& table = ClassTable();
    delete table;
    table = nullptr;
}
