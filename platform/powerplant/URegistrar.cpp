#include "platform/powerplant/URegistrar.h"

#include "platform/powerplant/UException.h"

#include <map>

namespace {

struct ClassEntry {
    ClassCreatorFunc create;
    AttachableCastFunc asAttachable;
};

std::map<ClassIDT, ClassEntry>*& ClassTable()
{
    static std::map<ClassIDT, ClassEntry>* table = nullptr;
    return table;
}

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
                               AttachableCastFunc inAsAttachable)
{
    if (!inCreatorFunc) {
        UnregisterClass(inClassID);
        return;
    }
    auto*& table = ClassTable();
    if (!table)
        table = new std::map<ClassIDT, ClassEntry>;
    (*table)[inClassID] = ClassEntry{inCreatorFunc, inAsAttachable};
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
    if (!entry->asAttachable)
        return nullptr;
    return entry->asAttachable(entry->create(inStream));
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
