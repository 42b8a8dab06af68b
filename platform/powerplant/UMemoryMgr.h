// Scoped guards for memory: blocks disposed of on every path out of a scope, handle states put
// back, values restored, objects deleted.
#pragma once

#include "platform/core/MacMemory.h"
#include "platform/powerplant/PPTypes.h"

// Locks a handle and puts its previous state back.
class StHandleLocker {
public:
    explicit StHandleLocker(Handle inHandle);
    ~StHandleLocker();
    StHandleLocker(const StHandleLocker&) = delete;
    StHandleLocker& operator=(const StHandleLocker&) = delete;

private:
    Handle m_handle;
    SInt8 m_saveState = 0;
};

// Saves a handle's state (lock, purge bits) and puts it back.
class StHandleState {
public:
    explicit StHandleState(Handle inHandle);
    ~StHandleState();
    StHandleState(const StHandleState&) = delete;
    StHandleState& operator=(const StHandleState&) = delete;

private:
    Handle m_handle;
    SInt8 m_saveState = 0;
};

// A handle disposed of at the end of the scope unless Release hands it over.
class StHandleBlock {
public:
    // A new block; failure throws the Memory Manager's error (memFullErr when it has none).
    explicit StHandleBlock(Size inSize, Boolean inThrowFail = true, Boolean inUseTempMem = false);
    // Takes over an existing handle (nil allowed).
    explicit StHandleBlock(Handle inHandle = nullptr) : m_handle(inHandle) {}
    ~StHandleBlock();
    StHandleBlock(const StHandleBlock&) = delete;
    StHandleBlock& operator=(const StHandleBlock&) = delete;

    Handle Get() const { return m_handle; }
    operator Handle() const { return m_handle; }
    Boolean IsValid() const { return m_handle != nullptr; }
    void Adopt(Handle inHandle);
    Handle Release();

private:
    Handle m_handle;
};

// A temporary-memory handle, falling back to the application heap.
class StTempHandle : public StHandleBlock {
public:
    explicit StTempHandle(Size inSize, Boolean inThrowFail = true)
        : StHandleBlock(inSize, inThrowFail, true)
    {
    }
};

// A pointer block disposed of at the end of the scope unless Release hands it over.
class StPointerBlock {
public:
    explicit StPointerBlock(Size inSize, Boolean inThrowFail = true, Boolean inClearBytes = false);
    explicit StPointerBlock(Ptr inPtr = nullptr) : m_ptr(inPtr) {}
    ~StPointerBlock();
    StPointerBlock(const StPointerBlock&) = delete;
    StPointerBlock& operator=(const StPointerBlock&) = delete;

    Ptr Get() const { return m_ptr; }
    operator Ptr() const { return m_ptr; }
    Boolean IsValid() const { return m_ptr != nullptr; }
    void Adopt(Ptr inPtr);
    Ptr Release();

private:
    Ptr m_ptr;
};

// A new handle with zeroed bytes, disposed of at the end of the scope unless released.
class StClearHandleBlock : public StHandleBlock {
public:
    explicit StClearHandleBlock(Size inSize, Boolean inThrowFail = true);
};

// Sets a variable for the scope and puts the old value back.
template <class T> class StValueChanger {
public:
    StValueChanger(T& ioVariable, T inNewValue) : m_variable(ioVariable), m_origValue(ioVariable)
    {
        ioVariable = inNewValue;
    }
    ~StValueChanger() { m_variable = m_origValue; }
    StValueChanger(const StValueChanger&) = delete;
    StValueChanger& operator=(const StValueChanger&) = delete;
    const T& GetOriginalValue() const { return m_origValue; }

private:
    T& m_variable;
    T m_origValue;
};

// Deletes an object at the end of the scope unless Release hands it over.
template <class T> class StDeleter {
public:
    explicit StDeleter(T* inPtr = nullptr) : m_ptr(inPtr) {}
    ~StDeleter() { delete m_ptr; }
    StDeleter(const StDeleter&) = delete;
    StDeleter& operator=(const StDeleter&) = delete;

    T* Get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    operator T*() const { return m_ptr; }
    void Adopt(T* inPtr)
    {
        if (inPtr != m_ptr)
            delete m_ptr;
        m_ptr = inPtr;
    }
    T* Release()
    {
        T* ptr = m_ptr;
        m_ptr = nullptr;
        return ptr;
    }

private:
    T* m_ptr;
};

template <class T> class StArrayDeleter {
public:
    explicit StArrayDeleter(T* inPtr = nullptr) : m_ptr(inPtr) {}
    ~StArrayDeleter() { delete[] m_ptr; }
    StArrayDeleter(const StArrayDeleter&) = delete;
    StArrayDeleter& operator=(const StArrayDeleter&) = delete;
    T* Get() const { return m_ptr; }
    T& operator[](size_t inIndex) const { return m_ptr[inIndex]; }
    T* Release()
    {
        T* ptr = m_ptr;
        m_ptr = nullptr;
        return ptr;
    }

private:
    T* m_ptr;
};
