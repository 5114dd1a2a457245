// The COM-like base of archives, members and streams: interface identifiers, IUnknown,
// the reference-counting template CComImpl and ComPtr, the counted holder (lib/refptr.h).
// Nothing is registered with the system; identifiers only serve QueryInterface.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "lib/misc.h"
#include "lib/refptr.h"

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

// The holder of a reference to an interface: the one counted holder of the engine.
template <class T>
using ComPtr = RefPtr<T>;
