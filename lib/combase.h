// The COM-like base of archives, members and streams: interface identifiers, IUnknown,
// the reference-counting template CComImpl and a small owning pointer, ComPtr.
// Nothing is registered with the system; identifiers only serve QueryInterface.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "lib/misc.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
using REFIID = const GUID&;

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// The system's identifier of IUnknown.
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The first three virtual operations of every interface. The destructor is declared by each
// interface after its own operations, so it is the last slot.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// Reference counting for an implementation of interface I (I::kIid names it). The count is 1
// on construction; Release at 0 deletes through the virtual destructor. QueryInterface answers
// IID_IUnknown and I's identifier with the object itself; classes that hand out related
// objects override it and call QueryOwn first.
template <class I>
class CComImpl : public I {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (QueryOwn(iid, out)) return S_OK;
        *out = nullptr;
        return E_NOINTERFACE;
    }

    uint32_t AddRef() override { return m_nRefCount.fetch_add(1) + 1; }

    // A Release on a count of 0 is a reference-counting fault: the assertion.
    uint32_t Release() override {
        if (m_nRefCount.load() == 0) {
            AssertFailed("0", "lib/combase", 33);
            return 0;
        }
        uint32_t left = m_nRefCount.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    CComImpl() = default;

    // True (and *out set, with AddRef) for IID_IUnknown and I's own identifier.
    bool QueryOwn(REFIID iid, void** out) {
        if (iid != IID_IUnknown && iid != I::kIid) return false;
        AddRef();
        *out = static_cast<I*>(this);
        return true;
    }

    // QueryInterface of an object that also hands out one related object (a member's archive,
    // an unpacker's file) for that object's identifier; null related answers nothing.
    template <class R>
    HRESULT QueryOwnOr(REFIID iid, void** out, REFIID relatedIid, R* related) {
        if (QueryOwn(iid, out)) return S_OK;
        if (related && iid == relatedIid) {
            related->AddRef();
            *out = related;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    std::atomic<uint32_t> m_nRefCount{1};
};

// Holds one reference: takes over the reference it is given (as a factory returns it with a
// count of 1) and releases it on destruction.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* p) : m_p(p) {}
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr& other) : m_p(other.m_p) {
        if (m_p) m_p->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ComPtr& operator=(ComPtr other) noexcept {
        T* old = m_p;
        m_p = other.m_p;
        other.m_p = old;
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Gives up the reference without releasing it.
    T* Detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    void Reset(T* p = nullptr) {
        if (m_p) m_p->Release();
        m_p = p;
    }

private:
    T* m_p = nullptr;
};
