// The COM-like base of archives, members and streams: interface identifiers, IUnknown and
// the reference-counting template CComImpl. Nothing is registered with the system.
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

inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// Reference counting for an implementation of interface I (I::kIid names it): the count is
// 1 on construction, Release at 0 deletes through the virtual destructor, and a Release on
// a count of 0 is the reference-counting assertion.
template <class I>
class CComImpl : public I {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != I::kIid) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<I*>(this);
        return S_OK;
    }

    uint32_t AddRef() override { return m_nRefCount.fetch_add(1) + 1; }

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

private:
    std::atomic<uint32_t> m_nRefCount{1};
};
