// RefPtr: the owning holder of one reference to a counted object: archives and their
// members (through ComPtr), surfaces and fonts. Whatever holds one lets go of its
// reference however the scope is left, a ScriptException from a wait included.
#pragma once

#include <cstddef>

// T has AddRef and Release. The holder takes over the reference it is given (as a factory
// returns it, with a count of 1), adds one when copied and releases its own on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    explicit RefPtr(T* p) : m_p(p) {}
    ~RefPtr() { Reset(); }
    RefPtr(const RefPtr& other) : m_p(other.m_p) {
        if (m_p) m_p->AddRef();
    }
    RefPtr(RefPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    RefPtr& operator=(RefPtr other) noexcept {
        T* old = m_p;
        m_p = other.m_p;
        other.m_p = old;
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    friend bool operator==(const RefPtr& p, std::nullptr_t) { return p.m_p == nullptr; }
    friend bool operator!=(const RefPtr& p, std::nullptr_t) { return p.m_p != nullptr; }
    // Gives up the reference without releasing it.
    T* Detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    // Releases the held reference and takes over p's.
    void Reset(T* p = nullptr) {
        T* old = m_p;
        m_p = p;
        if (old) old->Release();
    }

private:
    T* m_p = nullptr;
};
