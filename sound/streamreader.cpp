// The stream readers over a POSIX file, an archive member and a block in memory. Offsets
// pass as 32 bits, as the decoder's callbacks hand them on; sound files stay far below 2 GiB.
#include "sound/streamreader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "lib/misc.h"

// Closes any earlier file first, so one reader can be opened repeatedly; after a failed open the
// size stays 0.
int CStreamFileReader::Open(const char16_t* name) {
    Close();
    if (!name || !m_file.Open(PathToUtf8(name), platform::File::Mode::Read)) return 0;
    int64_t size = m_file.Size();
    m_nSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    return 1;
}

int CStreamFileReader::Close() {
    m_file.Close();
    m_nSize = 0;
    return 1;
}

// A closed file, a count of 0 or less, the end of the data and a read error all give 0, so a
// caller cannot tell them apart.
int CStreamFileReader::Read(void* buffer, int bytes) {
    if (!m_file.IsOpen() || bytes <= 0) return 0;
    int64_t n = m_file.Read(buffer, static_cast<size_t>(bytes));
    return n > 0 ? static_cast<int>(n) : 0;
}

int CStreamFileReader::Seek(int offset, int origin) {
    // The origin must be checked before it is cast to the enum below.
    if (!m_file.IsOpen() || origin < 0 || origin > 2) return -1;
    int64_t position = m_file.Seek(offset, static_cast<platform::SeekOrigin>(origin));
    return static_cast<int>(static_cast<uint32_t>(position));
}

// A move by 0 from the current position reports where the file stands, or -1 when it is closed.
int CStreamFileReader::Tell() { return Seek(0, 1); }

IStreamReader* CreateStreamFileReader() { return new (std::nothrow) CStreamFileReader(); }

// ---- CStreamArchiveReader ----

namespace {

// The low 32 bits of a member position; a failure (all bits set) stays -1.
int Low32(uint64_t position) { return static_cast<int>(static_cast<uint32_t>(position)); }

}  // namespace

CStreamArchiveReader::~CStreamArchiveReader() {
    // The member goes before the reference to the archive it was opened from.
    Close();
    if (m_pArchive) m_pArchive->Release();
}

int CStreamArchiveReader::Open(const char16_t* name) {
    Close();
    if (!m_pArchive || !name) return 0;
    // The reader owns the member returned here until Close releases it.
    m_pFile = m_pArchive->OpenFile(name);
    return m_pFile ? 1 : 0;
}

int CStreamArchiveReader::Close() {
    if (m_pFile) m_pFile->Release();
    m_pFile = nullptr;
    return 1;
}

int CStreamArchiveReader::Read(void* buffer, int bytes) {
    if (!m_pFile || bytes <= 0) return 0;
    uint64_t size = m_pFile->GetSize();
    // At or past the end the member is not asked at all; the Ogg read callback passes the 0 on as
    // the end of the data.
    if (m_pFile->Tell() >= size) return 0;
    uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(bytes), size);
    return static_cast<int>(m_pFile->Read(buffer, count));
}

int CStreamArchiveReader::Seek(int offset, int origin) {
    if (!m_pFile) return -1;
    return Low32(m_pFile->Seek(static_cast<int64_t>(offset), origin));
}

int CStreamArchiveReader::Tell() { return m_pFile ? Low32(m_pFile->Tell()) : -1; }

uint64_t CStreamArchiveReader::GetSize() { return m_pFile ? m_pFile->GetSize() : 0; }

IStreamReader* CreateStreamArchiveReader(IArchive* archive) {
    if (!archive) return nullptr;
    return new (std::nothrow) CStreamArchiveReader(archive);
}

// ---- CStreamMemoryReader ----

int CStreamMemoryReader::Open(const char16_t*) {
    // The name is ignored: opening just rewinds, so the same block can be played again.
    m_nPosition = 0;
    return 1;
}

int CStreamMemoryReader::Read(void* buffer, int bytes) {
    if (bytes <= 0 || m_nPosition >= m_nSize) return 0;
    // With 100 bytes and the position at 90, a request for 50 copies 10 and the next one returns
    // 0.
    uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(bytes), m_nSize - m_nPosition);
    std::memcpy(buffer, m_pData.get() + m_nPosition, static_cast<size_t>(count));
    m_nPosition += count;
    return static_cast<int>(count);
}

int CStreamMemoryReader::Seek(int offset, int origin) {
    int64_t base = 0;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(m_nPosition); break;
    case 2: base = static_cast<int64_t>(m_nSize) - 1; break;  // from the last byte, as a member counts
    default: return -1;
    }
    int64_t target = base + offset;
    // The size itself is refused: of 100 bytes, offset 0 from origin 2 gives 99 and offset 1
    // fails. A refused seek leaves the position alone, and an empty block refuses every target.
    if (target < 0 || static_cast<uint64_t>(target) >= m_nSize) return -1;
    m_nPosition = static_cast<uint64_t>(target);
    return static_cast<int>(target);
}

IStreamReader* CreateStreamMemoryReader(void* data, uint64_t size) {
    // Ownership is taken before the allocation, so the block is freed even when no reader can be
    // made. The data must come from malloc, as std::free releases it.
    std::unique_ptr<uint8_t[], void (*)(void*)> block(static_cast<uint8_t*>(data), std::free);
    return new (std::nothrow) CStreamMemoryReader(std::move(block), size);
}
