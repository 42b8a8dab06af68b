// The class table: creation functions by four-character class id, so objects named in
// resources ('PPob' streams) can be made. TRegistrar<T> registers a class; a class that is an
// LAttachable can also be made as one, with the pointer adjusted properly.
#pragma once

#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/PPTypes.h"

#include <type_traits>

class LStream;

using ClassCreatorFunc = void* (*)(LStream* inStream);
using AttachableCastFunc = LAttachable* (*)(void* inObject);
using ClassDeleteFunc = void (*)(void* inObject);

class URegistrar {
public:
    // A second registration of an id replaces the first.
    // The delete function disposes of an object the creator made (the reanimator uses it
    // when a stream turns out damaged).
    static void RegisterClass(ClassIDT inClassID, ClassCreatorFunc inCreatorFunc,
                              AttachableCastFunc inAsAttachable = nullptr,
                              ClassDeleteFunc inDeleteFunc = nullptr);
    static void UnregisterClass(ClassIDT inClassID);
    static Boolean ClassIsRegistered(ClassIDT inClassID);
    // A new object of the class (the creation function's result); nil for an id not
    // registered (signalled).
    static void* CreateObject(ClassIDT inClassID, LStream* inStream);
    // The same as an LAttachable; nil for classes that are not one.
    static LAttachable* CreateAttachable(ClassIDT inClassID, LStream* inStream);
    // An object the class's creator made, as an LAttachable (nil for classes that are not one).
    static LAttachable* AsAttachable(ClassIDT inClassID, void* inObject);
    // Deletes an object the class's creator made: by its delete function, else as an
    // LAttachable. False when the class has neither.
    static Boolean DeleteObject(ClassIDT inClassID, void* inObject);
    static UInt32 CountClasses();
    static void DisposeClassTable();
};

template <class T> class TRegistrar {
public:
    static void Register() { Register(T::class_ID); }
    static void Register(ClassIDT inClassID)
    {
        if constexpr (std::is_base_of_v<LAttachable, T>)
            URegistrar::RegisterClass(inClassID, &CreateFromStream, &AsAttachable, &Delete);
        else
            URegistrar::RegisterClass(inClassID, &CreateFromStream, nullptr, &Delete);
    }
    // Classes made from a stream with an implementation id get their own default one.
    static void* CreateFromStream(LStream* inStream)
    {
        if constexpr (std::is_constructible_v<T, LStream*>)
            return static_cast<void*>(new T(inStream));
        else
            return static_cast<void*>(new T(inStream, T::imp_class_ID));
    }
    static void Delete(void* inObject) { delete static_cast<T*>(inObject); }
    static LAttachable* AsAttachable(void* inObject)
    {
        if constexpr (std::is_base_of_v<LAttachable, T>)
            return static_cast<T*>(inObject);
        else
            return nullptr;
    }
};

#define RegisterClass_(T) TRegistrar<T>::Register()
#define RegisterClassID_(T, id) TRegistrar<T>::Register(id)
