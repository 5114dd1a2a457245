// Archive members: windows on the host file, the three unpackers and mappings.
#include "lib/archivefile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "lib/archive.h"
#include "lib/lzss.h"
#include "lib/misc.h"

// --- CArchiveFile --------------------------------------------------------------------------

CArchiveFile::CArchiveFile(const char16_t* name, IArchive* owner, platform::File file, uint64_t base, uint64_t size)
    : m_pOwner(owner), m_strName(name ? name : u""), m_file(std::move(file)), m_nBase(base), m_nSize(size) {
    // Keeps the owner alive as long as the member, because Duplicate reopens the member through it
    // and QueryInterface passes it on.
    if (m_pOwner) m_pOwner->AddRef();
    // The host file's pointer is the only record of the current position, so it has to start on
    // the member's first byte.
    SeekFile64(m_file, static_cast<int64_t>(m_nBase), 0);
}

CArchiveFile::~CArchiveFile() {
    m_file.Close();
    if (m_pOwner) m_pOwner->Release();
}

HRESULT CArchiveFile::QueryInterface(REFIID iid, void** out) { return QueryOwnOr(iid, out, IID_IArchive, m_pOwner); }

// Turns each origin into a target relative to the member, checks it once, then moves the host
// pointer. With base 4096 and size 100, Seek(0, 2) gives target 99, moves the host file to 4195
// and returns 99; Seek(-100, 2) wraps below zero and is refused.
uint64_t CArchiveFile::Seek(int64_t offset, int origin) {
    uint64_t target;
    if (origin == 0) {
        target = static_cast<uint64_t>(offset);
    } else if (origin == 1) {
        // After a read up to the end Tell equals the size, so a relative seek of 0 from there is
        // refused like any other target outside the member.
        uint64_t position = Tell();
        if (position == kArchiveSeekFailed) return kArchiveSeekFailed;
        target = position + static_cast<uint64_t>(offset);
    } else if (origin == 2) {
        // Counted from the last byte, not from the end: offset 0 is size - 1.
        if (m_nSize == 0) return kArchiveSeekFailed;
        target = m_nSize - 1 + static_cast<uint64_t>(offset);
    } else {
        return kArchiveSeekFailed;
    }
    // Unsigned wrap makes every negative target huge, so one comparison refuses both sides.
    if (target >= m_nSize) return kArchiveSeekFailed;
    uint64_t moved = SeekFile64(m_file, static_cast<int64_t>(m_nBase + target), 0);
    if (moved == kArchiveSeekFailed) return kArchiveSeekFailed;
    return moved - m_nBase;
}

// A host pointer in front of the member counts as failure, since the subtraction would wrap. One
// at or past the end is still reported, and Read relies on its own check for that.
uint64_t CArchiveFile::Tell() {
    uint64_t position = SeekFile64(m_file, 0, 1);
    if (position == kArchiveSeekFailed || position < m_nBase) return kArchiveSeekFailed;
    return position - m_nBase;
}

uint64_t CArchiveFile::Read(void* buffer, uint64_t count) {
    uint64_t position = Tell();
    if (position == kArchiveSeekFailed || position >= m_nSize) return 0;
    // Cannot wrap, because positions at or past the end have already returned.
    if (count > m_nSize - position) count = m_nSize - position;
    if (count > SIZE_MAX) count = SIZE_MAX;
    int64_t got = m_file.Read(buffer, static_cast<size_t>(count));
    return got < 0 ? 0 : static_cast<uint64_t>(got);
}

// Goes back to the owner by name instead of sharing m_file, since two objects on one file pointer
// would move each other's position.
IArchiveFile* CArchiveFile::Duplicate() {
    if (!m_pOwner) return nullptr;
    IArchiveFile* copy = m_pOwner->OpenFile(m_strName.c_str());
    if (!copy) return nullptr;
    uint64_t position = Seek(0, 1);
    if (position != kArchiveSeekFailed) copy->Seek(static_cast<int64_t>(position), 0);
    return copy;
}

// Unlike Tell, this does not subtract the base; CMappingFile uses it to learn where the member
// starts in the host file.
uint64_t CArchiveFile::GetFilePointer() { return SeekFile64(m_file, 0, 1); }

std::unique_ptr<platform::FileMapping> CArchiveFile::CreateMapping() { return platform::FileMapping::Create(m_file); }

const void* CArchiveFile::MapView(const platform::FileMapping* mapping, uint64_t offset, uint64_t bytes) {
    return mapping ? mapping->MapView(offset, bytes) : nullptr;
}

void CArchiveFile::UnmapView(const void* address) { platform::UnmapView(address); }

// --- the unpackers ---------------------------------------------------------------------------

CCompressedFileBase::CCompressedFileBase(IArchiveFile* file, uint64_t unpackedSize)
    : m_pFile(file), m_nUnpackedSize(unpackedSize) {
    m_pFile->AddRef();
}

CCompressedFileBase::~CCompressedFileBase() { m_pFile->Release(); }

HRESULT CCompressedFileBase::QueryInterface(REFIID iid, void** out) {
    return QueryOwnOr(iid, out, IID_IArchiveFile, m_pFile);
}

// An empty member has no byte to seek to; reading it needs no seek.
static bool SeekToStart(IArchiveFile* file) { return file->GetSize() == 0 || file->Seek(0, 0) == 0; }

bool CCompressedFileBase::ReadStored(std::unique_ptr<uint8_t[]>* scratch) {
    uint64_t packed = GetPackedSize();
    if (packed > SIZE_MAX || !SeekToStart(m_pFile)) return false;
    // An empty member still gets one byte, so a null scratch can only mean that the allocation
    // failed.
    scratch->reset(new (std::nothrow) uint8_t[packed ? static_cast<size_t>(packed) : 1]);
    return *scratch && m_pFile->Read(scratch->get(), packed) == packed;
}

// Where unpacked bytes go: straight into the caller's buffer of the whole member, or
// through a window of its own that is handed to a sink each time it fills.
class UnpackOutput {
public:
    UnpackOutput(uint8_t* buffer, uint64_t size) : m_pWindow(buffer), m_nSize(size) {}
    UnpackOutput(uint64_t unpackedSize, const UnpackSink* sink)
        : m_nSize(std::min<uint64_t>(std::max<uint64_t>(unpackedSize, 1), CCompressedFileBase::kUnpackWindowBytes)),
          m_owned(new (std::nothrow) uint8_t[static_cast<size_t>(m_nSize)]),
          m_pSink(sink) {
        m_pWindow = m_owned.get();
    }
    bool Ready() const { return m_pWindow != nullptr; }
    uint8_t* Free() const { return m_pWindow + m_nUsed; }
    // Room at Free(): never 0 for a sink before the member's end.
    uint64_t Room() const { return m_nSize - m_nUsed; }
    // Counts n bytes written at Free(); a full window goes to the sink. False when it refused.
    bool Advance(uint64_t n) {
        m_nUsed += n;
        return m_nUsed < m_nSize || Flush();
    }
    // Hands what the window holds to the sink; false when it refused.
    bool Flush() {
        if (!m_pSink || m_nUsed == 0) return true;
        bool taken = (*m_pSink)(m_pWindow, static_cast<size_t>(m_nUsed));
        m_nUsed = 0;
        return taken;
    }

private:
    uint8_t* m_pWindow = nullptr;
    uint64_t m_nSize;
    uint64_t m_nUsed = 0;
    std::unique_ptr<uint8_t[]> m_owned;
    const UnpackSink* m_pSink = nullptr;
};

namespace {

// A member's stored bytes from its start, in pieces of at most pieceBytes.
class StoredPieces {
public:
    StoredPieces(IArchiveFile* file, uint64_t pieceBytes)
        : m_pFile(file), m_nLeft(file->GetSize()), m_nPiece(std::max<uint64_t>(std::min(pieceBytes, m_nLeft), 1)) {
        if (m_nPiece <= SIZE_MAX && SeekToStart(file)) m_piece.reset(new (std::nothrow) uint8_t[m_nPiece]);
    }
    bool Ready() const { return m_piece != nullptr; }
    bool AtEnd() const { return m_nLeft == 0; }
    // The next piece; false on a short or failed read, and at the end.
    bool Next(const uint8_t** data, size_t* size) {
        uint64_t n = std::min(m_nLeft, m_nPiece);
        if (n == 0 || m_pFile->Read(m_piece.get(), n) != n) return false;
        m_nLeft -= n;
        *data = m_piece.get();
        *size = static_cast<size_t>(n);
        return true;
    }

private:
    IArchiveFile* m_pFile;
    uint64_t m_nLeft;
    uint64_t m_nPiece;
    std::unique_ptr<uint8_t[]> m_piece;
};

// inflateEnd on every way out.
struct Inflater {
    z_stream z{};
    bool ready = false;
    // Remembers whether initialisation worked, so that inflateEnd runs only on a stream that was
    // set up.
    Inflater() { ready = inflateInit(&z) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
};

// zlib counts buffer space in uInt; this cap keeps the cast of the output room from losing high
// bits.
constexpr uint64_t kMaxZlibChunk = 1u << 30;

}  // namespace

uint64_t CFlatFile::ReadAll(void* buffer) {
    uint64_t packed = GetPackedSize();
    // The buffer holds just the unpacked size, so a larger stored size is refused before anything
    // is written.
    if (packed > m_nUnpackedSize || !SeekToStart(m_pFile)) return 0;
    return m_pFile->Read(buffer, packed) == packed ? packed : 0;
}

bool CFlatFile::Unpack(const UnpackSink& sink) {
    if (GetPackedSize() != m_nUnpackedSize) return false;
    StoredPieces input(m_pFile, kUnpackWindowBytes);
    const uint8_t* data;
    size_t size;
    while (input.Ready() && input.Next(&data, &size))
        if (!sink(data, size)) return false;
    return input.Ready() && input.AtEnd();
}

uint64_t CZipFile::ReadAll(void* buffer) {
    // Small members are read whole and inflated at once; large ones through a window.
    UnpackOutput out(static_cast<uint8_t*>(buffer), m_nUnpackedSize);
    uint64_t packed = GetPackedSize();
    bool ok = packed < kWindowBytes ? Inflate(&out, packed, ~0ull) : Inflate(&out, kWindowBytes, kOutputStep);
    return ok ? m_nUnpackedSize : 0;
}

bool CZipFile::Unpack(const UnpackSink& sink) {
    UnpackOutput out(m_nUnpackedSize, &sink);
    return out.Ready() && Inflate(&out, kWindowBytes, ~0ull) && out.Flush();
}

bool CZipFile::Inflate(UnpackOutput* out, uint64_t pieceBytes, uint64_t outputStep) {
    StoredPieces input(m_pFile, pieceBytes);
    Inflater inflater;
    if (!input.Ready() || !inflater.ready) return false;
    z_stream& z = inflater.z;
    if (outputStep > kMaxZlibChunk) outputStep = kMaxZlibChunk;
    uint64_t produced = 0;
    uint8_t sink;
    // Success is a stream that ends (checksum and all) exactly at the unpacked size: a short,
    // damaged or overlong stream is a failure, never a buffer of garbage.
    for (;;) {
        if (z.avail_in == 0 && !input.AtEnd()) {
            const uint8_t* data;
            size_t size;
            if (!input.Next(&data, &size)) return false;
            z.next_in = const_cast<uint8_t*>(data);
            z.avail_in = static_cast<uInt>(size);
        }
        bool full = produced == m_nUnpackedSize;
        uint64_t room = std::min({m_nUnpackedSize - produced, out->Room(), outputStep});
        z.next_out = full ? &sink : out->Free();
        z.avail_out = full ? 1 : static_cast<uInt>(room);
        uInt before = z.avail_out;
        int result = inflate(&z, Z_NO_FLUSH);
        if (full && z.avail_out != before) return false;
        if (!full) {
            produced += before - z.avail_out;
            if (!out->Advance(before - z.avail_out)) return false;
        }
        if (result == Z_STREAM_END) break;
        if (result != Z_OK) return false;
    }
    return produced == m_nUnpackedSize;
}

uint64_t CEggFile::ReadAll(void* buffer) {
    std::unique_ptr<uint8_t[]> scratch;
    if (!ReadStored(&scratch)) return 0;
    uint64_t produced = DecodeLzss(static_cast<uint8_t*>(buffer), static_cast<size_t>(m_nUnpackedSize), scratch.get(),
                                   static_cast<size_t>(GetPackedSize()));
    return produced == m_nUnpackedSize ? m_nUnpackedSize : 0;
}

bool CEggFile::Unpack(const UnpackSink& sink) {
    StoredPieces input(m_pFile, CZipFile::kWindowBytes);
    UnpackOutput out(m_nUnpackedSize, &sink);
    std::unique_ptr<LzssStreamDecoder> decoder(new (std::nothrow) LzssStreamDecoder);
    if (!input.Ready() || !out.Ready() || !decoder) return false;
    uint64_t produced = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Each round uses up the piece or fills the window.
    while (produced < m_nUnpackedSize) {
        if (size == 0 && !input.AtEnd() && !input.Next(&data, &size)) return false;
        size_t used = 0;
        uint64_t room = std::min(out.Room(), m_nUnpackedSize - produced);
        size_t n = decoder->Decode(data, size, &used, out.Free(), static_cast<size_t>(room));
        data += used;
        size -= used;
        produced += n;
        if (!out.Advance(n)) return false;
        // With the input used up, only a reference still being copied can give more.
        if (n == 0 && size == 0 && input.AtEnd()) break;
    }
    return produced == m_nUnpackedSize && out.Flush();
}

// --- CMappingFile ------------------------------------------------------------------------------

CMappingFile::CMappingFile(IArchiveFile* file) : m_pFile(file) {
    m_pFile->AddRef();
    // Has to come before GetFilePointer, whose result becomes the base. It also moves the position
    // of the file object passed in.
    SeekToStart(m_pFile);
    // An empty member cannot be positioned on; its start is where the file was opened.
    m_nBase = m_pFile->GetFilePointer();
    m_hMap = m_pFile->CreateMapping();
}

CMappingFile::~CMappingFile() {
    // The view goes first and the file last, because unmapping is called through m_pFile.
    m_pFile->UnmapView(m_pView);
    m_hMap.reset();
    m_pFile->Release();
}

HRESULT CMappingFile::QueryInterface(REFIID iid, void** out) { return QueryOwnOr(iid, out, IID_IArchiveFile, m_pFile); }

// Views must begin on a multiple of the allocation granularity, so the start is rounded down and
// the size grows to match. With granularity 65536, base 100000, offset 40000 and size 500,
// absolute is 140000 and rounded 131072; 9428 bytes are mapped and the result points 8928 bytes
// into the view.
const void* CMappingFile::Map(uint64_t offset, uint64_t size) {
    m_pFile->UnmapView(m_pView);
    // Cleared at once, so that an early return below does not leave an address that would be
    // unmapped a second time.
    m_pView = nullptr;
    uint64_t memberSize = GetSize();
    if (offset > memberSize) return nullptr;
    if (size == 0) size = memberSize - offset;
    // Comparing with the bytes left avoids the overflow that offset + size could have. An offset
    // equal to the member size leaves nothing to map and gives null.
    if (size == 0 || size > memberSize - offset) return nullptr;
    if (!m_hMap) AssertFailed("m_hMap!=NULL", "archive", 566);
    uint64_t granularity = platform::AllocationGranularity();
    uint64_t absolute = m_nBase + offset;
    uint64_t rounded = absolute - absolute % granularity;
    m_pView = m_pFile->MapView(m_hMap.get(), rounded, size + (absolute - rounded));
    if (!m_pView) return nullptr;
    // m_pView keeps the rounded address, which is the one to unmap; the caller gets the adjusted
    // one.
    return static_cast<const uint8_t*>(m_pView) + (absolute - rounded);
}

IMappingFile* CMappingFile::Duplicate() {
    IArchiveFile* copy = m_pFile->Duplicate();
    if (!copy) return nullptr;
    IMappingFile* mapping = new CMappingFile(copy);
    // The new mapping took its own reference, so dropping this one leaves it as the copy's sole
    // holder.
    copy->Release();
    return mapping;
}
