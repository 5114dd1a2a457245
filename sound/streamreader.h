// Stream readers: the byte sources under a stream control. CStreamFileReader reads a
// plain file, CStreamArchiveReader a member of an archive through its own duplicate of
// the archive and its own member object, so the sound thread reads in parallel with the
// main thread; CStreamMemoryReader a block already in memory (a packed member unpacked). Reference counted; the control
// that is given a reader owns it.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/archive.h"
#include "lib/archivefile.h"
#include "lib/combase.h"
#include "platform/file.h"

struct IStreamReader : IUnknown {
    static constexpr GUID kIid = {0x5C1B7D40, 0x3E2A, 0x4F61, {0x9A, 0x27, 0x1D, 0x84, 0x6B, 0x0E, 0x52, 0xC3}};

    // Closes what was open, then opens the named source; 1, or 0 when it does not open.
    virtual int Open(const char16_t* name) = 0;
    // Closes the source; 1.
    virtual int Close() = 0;
    // Bytes read into buffer (0 at the end, on error or when nothing is open).
    virtual int Read(void* buffer, int bytes) = 0;
    // Moves to offset from origin (0 begin, 1 current, 2 end); the new position or -1.
    virtual int Seek(int offset, int origin) = 0;
    // The current position, or -1 when nothing is open.
    virtual int Tell() = 0;
    virtual uint64_t GetSize() = 0;
    virtual ~IStreamReader() = default;
};

// A reader answers no interface identifier: QueryInterface clears out, E_NOINTERFACE.
template <class I>
class CStreamObject : public CComImpl<I> {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
};

class CStreamFileReader : public CStreamObject<IStreamReader> {
public:
    int Open(const char16_t* name) override;
    int Close() override;
    int Read(void* buffer, int bytes) override;
    // As the file system gives it: (0, end) is the file's size; past the end is allowed.
    int Seek(int offset, int origin) override;
    int Tell() override;
    uint64_t GetSize() override { return m_nSize; }

private:
    platform::File m_file;
    uint64_t m_nSize = 0;
};

// A member of an archive, with the member's rules: origin 2 counts from the last byte
// ((0, end) is size - 1) and only positions inside the member are accepted.
class CStreamArchiveReader : public CStreamObject<IStreamReader> {
public:
    // Holds the archive's duplicate (a reference of its own).
    explicit CStreamArchiveReader(IArchive* archive) : m_pArchive(archive->Duplicate()) {}
    ~CStreamArchiveReader() override;

    int Open(const char16_t* name) override;
    int Close() override;
    // 0 at or past the member's end, without asking the member.
    int Read(void* buffer, int bytes) override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    uint64_t GetSize() override;

private:
    IArchive* m_pArchive;
    IArchiveFile* m_pFile = nullptr;
};

// A block of bytes the reader owns, with the member's rules: origin 2 counts from the last
// byte and only positions inside the block are accepted. Open ignores the name and
// rewinds; there is always something open.
class CStreamMemoryReader : public CStreamObject<IStreamReader> {
public:
    CStreamMemoryReader(std::unique_ptr<uint8_t[], void (*)(void*)> data, uint64_t size)
        : m_pData(std::move(data)), m_nSize(size) {}

    int Open(const char16_t* name) override;
    int Close() override { return 1; }
    int Read(void* buffer, int bytes) override;
    int Seek(int offset, int origin) override;
    int Tell() override { return static_cast<int>(m_nPosition); }
    uint64_t GetSize() override { return m_nSize; }

private:
    std::unique_ptr<uint8_t[], void (*)(void*)> m_pData;
    uint64_t m_nSize;
    uint64_t m_nPosition = 0;
};

// A new file reader with count 1 and no file open.
IStreamReader* CreateStreamFileReader();
// A new reader with count 1 over the archive's duplicate, no member open; null for no archive.
IStreamReader* CreateStreamArchiveReader(IArchive* archive);
// A new reader with count 1 over a block from std::malloc, which it takes over and frees;
// null (the block freed) when no reader can be made.
IStreamReader* CreateStreamMemoryReader(void* data, uint64_t size);
