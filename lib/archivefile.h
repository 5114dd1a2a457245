// Archive members: IArchiveFile (a seekable window on a member's stored bytes in the host
// file), ICompressedFile (the member's unpacked bytes in one call: stored, zlib or LZSS) and
// IMappingFile (a read-only memory mapping of the member). Made by the archives of
// lib/archive.h; the stream readers read music through IArchiveFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lib/combase.h"
#include "platform/file.h"
#include "platform/filemap.h"

struct IArchive;
class UnpackOutput;  // where CZipFile's inflater puts its bytes (archivefile.cpp)

inline constexpr GUID IID_IArchiveFile = {0x5EA1F11E, 0x0D9C, 0x4E61, {0x9A, 0x31, 0x7C, 0x2B, 0x44, 0x10, 0xA6, 0x02}};
inline constexpr GUID IID_ICompressedFile = {
    0x5EA1F11E, 0x0D9C, 0x4E61, {0x9A, 0x31, 0x7C, 0x2B, 0x44, 0x10, 0xA6, 0x03}};
inline constexpr GUID IID_IMappingFile = {0x5EA1F11E, 0x0D9C, 0x4E61, {0x9A, 0x31, 0x7C, 0x2B, 0x44, 0x10, 0xA6, 0x04}};

// What Seek and Tell return when they fail.
constexpr uint64_t kArchiveSeekFailed = ~0ull;

struct IArchiveFile : IUnknown {
    static constexpr const GUID& kIid = IID_IArchiveFile;
    virtual uint64_t GetSize() = 0;
    // origin 0 begin, 1 current, 2 end (counted from the last byte: offset 0 is size - 1).
    // Only a target addressing a byte of the member (0 .. size - 1) is accepted; returns the
    // new position, or kArchiveSeekFailed with the position unchanged.
    virtual uint64_t Seek(int64_t offset, int origin) = 0;
    // Current position in the member, or kArchiveSeekFailed.
    virtual uint64_t Tell() = 0;
    // Reads at most the bytes left in the member; returns the bytes read, 0 on failure.
    virtual uint64_t Read(void* buffer, uint64_t count) = 0;
    // A new file object on the same member at the same position (count 1), or null.
    virtual IArchiveFile* Duplicate() = 0;
    // The host file (owned by this object).
    virtual platform::File* GetHandle() = 0;
    // Absolute position of the host file's pointer, or kArchiveSeekFailed.
    virtual uint64_t GetFilePointer() = 0;
    // A read-only mapping of the whole host file (owned by the caller), or null.
    virtual std::unique_ptr<platform::FileMapping> CreateMapping() = 0;
    // A view of bytes [offset, offset + bytes) of the host file, or null.
    virtual const void* MapView(const platform::FileMapping* mapping, uint64_t offset, uint64_t bytes) = 0;
    virtual void UnmapView(const void* address) = 0;
    virtual ~IArchiveFile() = default;
};

struct ICompressedFile : IUnknown {
    static constexpr const GUID& kIid = IID_ICompressedFile;
    // The unpacked size.
    virtual uint64_t GetSize() = 0;
    // The stored size (the underlying file's size).
    virtual uint64_t GetPackedSize() = 0;
    // Unpacks into buffer (GetSize bytes); returns GetSize, or 0 on any failure (short read,
    // damaged or short stream). Never writes past GetSize bytes.
    virtual uint64_t ReadAll(void* buffer) = 0;
    virtual ~ICompressedFile() = default;
};

struct IMappingFile : IUnknown {
    static constexpr const GUID& kIid = IID_IMappingFile;
    // The member size.
    virtual uint64_t GetSize() = 0;
    // Replaces the current view with one of the member's bytes [offset, offset + size) (size
    // 0: to the member's end); returns the address of the byte at offset, null when the range
    // leaves the member, is empty, or cannot be mapped. Valid until the next Map or Release.
    virtual const void* Map(uint64_t offset, uint64_t size) = 0;
    // A new mapping over a duplicate of the member file (count 1), or null.
    virtual IMappingFile* Duplicate() = 0;
    virtual ~IMappingFile() = default;
};

// A member's stored bytes: [base, base + size) of the host file, read through its own handle.
class CArchiveFile : public CComImpl<IArchiveFile> {
public:
    // owner may be null (then Duplicate fails); it is referenced for the file's lifetime.
    // The host file is positioned at the member's start.
    CArchiveFile(const char16_t* name, IArchive* owner, platform::File file, uint64_t base, uint64_t size);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    uint64_t GetSize() override { return m_nSize; }
    uint64_t Seek(int64_t offset, int origin) override;
    uint64_t Tell() override;
    uint64_t Read(void* buffer, uint64_t count) override;
    IArchiveFile* Duplicate() override;
    platform::File* GetHandle() override { return &m_file; }
    uint64_t GetFilePointer() override;
    std::unique_ptr<platform::FileMapping> CreateMapping() override;
    const void* MapView(const platform::FileMapping* mapping, uint64_t offset, uint64_t bytes) override;
    void UnmapView(const void* address) override;
    ~CArchiveFile() override;

private:
    IArchive* m_pOwner;
    std::u16string m_strName;
    platform::File m_file;
    uint64_t m_nBase;
    uint64_t m_nSize;
};

// Receives a member's unpacked bytes in order, one piece at a time; false stops the unpacking.
using UnpackSink = std::function<bool(const uint8_t* data, size_t size)>;

// The shared layout of the three unpackers: the underlying file and the unpacked size.
class CCompressedFileBase : public CComImpl<ICompressedFile> {
public:
    // The most Unpack holds of the unpacked bytes at once.
    static constexpr uint64_t kUnpackWindowBytes = 262144;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    uint64_t GetSize() override { return m_nUnpackedSize; }
    uint64_t GetPackedSize() override { return m_pFile->GetSize(); }
    // Unpacks the member through a window of at most kUnpackWindowBytes, reading the stored
    // bytes in pieces too, and hands each filled window to sink: memory stays bounded
    // whatever the member's size. True when the stream gave exactly GetSize bytes and sink
    // took every piece; after a false the pieces already handed on are to be dropped.
    virtual bool Unpack(const UnpackSink& sink) = 0;
    ~CCompressedFileBase() override;

protected:
    // Takes a reference on file.
    CCompressedFileBase(IArchiveFile* file, uint64_t unpackedSize);
    // Reads the whole stored member from position 0 into scratch; false on a short read.
    bool ReadStored(std::unique_ptr<uint8_t[]>* scratch);

    IArchiveFile* m_pFile;
    uint64_t m_nUnpackedSize;
};

// A member stored as it is.
class CFlatFile : public CCompressedFileBase {
public:
    CFlatFile(IArchiveFile* file, uint64_t unpackedSize) : CCompressedFileBase(file, unpackedSize) {}
    uint64_t ReadAll(void* buffer) override;
    bool Unpack(const UnpackSink& sink) override;
};

// A zlib stream (RFC 1950). Stored members of 128 KiB or more are inflated from a 128 KiB
// input window instead of being read whole.
class CZipFile : public CCompressedFileBase {
public:
    static constexpr uint64_t kWindowBytes = 131072;
    static constexpr uint64_t kOutputStep = 32768;
    CZipFile(IArchiveFile* file, uint64_t unpackedSize) : CCompressedFileBase(file, unpackedSize) {}
    uint64_t ReadAll(void* buffer) override;
    bool Unpack(const UnpackSink& sink) override;

private:
    // Reads the stored bytes in pieces of pieceBytes and inflates in output steps into out;
    // true when the stream ends exactly at the unpacked size.
    bool Inflate(UnpackOutput* out, uint64_t pieceBytes, uint64_t outputStep);
};

// An LZSS stream (lib/lzss.h).
class CEggFile : public CCompressedFileBase {
public:
    CEggFile(IArchiveFile* file, uint64_t unpackedSize) : CCompressedFileBase(file, unpackedSize) {}
    uint64_t ReadAll(void* buffer) override;
    bool Unpack(const UnpackSink& sink) override;
};

// A read-only mapping of a member: maps the whole host file and views of it aligned to the
// allocation granularity.
class CMappingFile : public CComImpl<IMappingFile> {
public:
    // Takes a reference on file.
    explicit CMappingFile(IArchiveFile* file);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    uint64_t GetSize() override { return m_pFile->GetSize(); }
    const void* Map(uint64_t offset, uint64_t size) override;
    IMappingFile* Duplicate() override;
    ~CMappingFile() override;

    // The start of the current view (the rounded-down host position), null when none.
    const void* GetView() const { return m_pView; }

private:
    IArchiveFile* m_pFile;
    std::unique_ptr<platform::FileMapping> m_hMap;
    uint64_t m_nBase;
    const void* m_pView = nullptr;
};
