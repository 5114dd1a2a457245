// Pictures by base name and the layer cache (see picture.h).
#include "game/media/picture.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dxdraw/dib.h"
#include "dxdraw/library_messages.h"
#include "dxdraw/loaders.h"
#include "dxdraw/surface.h"
#include "lib/archive.h"
#include "lib/error.h"
#include "lib/limits.h"
#include "lib/refptr.h"
#include "platform/threads.h"
#include "script/script_text.h"

using DxDraw::DxSurface;
using SurfacePtr = RefPtr<DxSurface>;

namespace {

constexpr const char16_t* kSource = u"script/scr_gui";
constexpr size_t kBmpFileHeaderBytes = 14;

[[noreturn]] void ThrowPictureError(const char16_t* format, const std::u16string& name) {
    throw VELM_ERROR(kSource, kErrorTypeError, nullptr, format, name.c_str());
}

[[noreturn]] void ThrowNotFound(const std::u16string& name) {
    ThrowPictureError(u"Script Error: file not found '%s'.", name);
}

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};
using MemberBytes = std::unique_ptr<uint8_t, FreeBlock>;

MemberBytes ReadMember(IArchive* archive, const std::u16string& member, uint64_t* size) {
    *size = 0;
    return MemberBytes(static_cast<uint8_t*>(ReadArchiveMember(archive, member.c_str(), nullptr, 0, size)));
}

// A new surface of the depth loaded from a DIB, or null.
SurfacePtr SurfaceFromDib(int depth, const DxDraw::BITMAPINFOHEADER* dib, size_t bytes) {
    SurfacePtr surface(DxDraw::CreateSurface(depth));
    if (!surface->LoadFromDib(dib, nullptr, bytes)) surface.Reset();
    return surface;
}

SurfacePtr DecodeJpeg(const uint8_t* data, size_t size, int depth) {
    std::unique_ptr<DxDraw::PackedDib> dib = DxDraw::LoadJpegToDib(data, size);
    return dib ? SurfaceFromDib(depth, dib->Header(), dib->Size()) : SurfacePtr();
}

SurfacePtr LoadJpegMember(IArchive* archive, const std::u16string& base, const std::u16string& member) {
    uint64_t size;
    MemberBytes bytes = ReadMember(archive, member, &size);
    SurfacePtr surface = bytes ? DecodeJpeg(bytes.get(), static_cast<size_t>(size), 32) : SurfacePtr();
    if (!surface) ThrowPictureError(u"Script Error: JPEG decode error '%s'.", base);
    return surface;
}

SurfacePtr LoadTiffMember(IArchive* archive, const std::u16string& member) {
    uint64_t size;
    MemberBytes bytes = ReadMember(archive, member, &size);
    std::unique_ptr<DxDraw::PackedDib> dib =
        bytes ? DxDraw::LoadTiffToDib(bytes.get(), static_cast<size_t>(size)) : nullptr;
    SurfacePtr surface = dib ? SurfaceFromDib(32, dib->Header(), dib->Size()) : SurfacePtr();
    if (!surface) ThrowNotFound(member);
    return surface;
}

// The DIB begins right after the file header; its rows follow its colour table.
SurfacePtr LoadBmpMember(IArchive* archive, const std::u16string& member) {
    uint64_t size;
    MemberBytes bytes = ReadMember(archive, member, &size);
    SurfacePtr surface;
    if (bytes && size > kBmpFileHeaderBytes)
        surface =
            SurfaceFromDib(32, reinterpret_cast<const DxDraw::BITMAPINFOHEADER*>(bytes.get() + kBmpFileHeaderBytes),
                           static_cast<size_t>(size - kBmpFileHeaderBytes));
    if (!surface) ThrowNotFound(member);
    return surface;
}

// True when the archive has the member; one larger than a picture may be is an error
// before any of it is read.
bool FindPictureMember(IArchive* archive, const std::u16string& member) {
    if (!FindArchiveFile(archive, member.c_str(), nullptr)) return false;
    if (const uint64_t size = ArchiveMemberSizeOver(archive, member.c_str(), kMaxPictureFileBytes)) {
        throw VELM_ERROR(kSource, kErrorTypeError, nullptr,
                         u"Script Error: picture too large '%s' (%llu bytes; a picture may have %llu MiB).",
                         member.c_str(), static_cast<unsigned long long>(size),
                         static_cast<unsigned long long>(kMaxPictureFileBytes >> 20));
    }
    return true;
}

// The search of LoadScriptImage. Every picture the game shows lands on a 32-bit surface and
// the blits take no source of another depth, so a JPEG is decoded straight into 32 bits:
// its own colours, fully opaque, rather than 16-bit pixels that could not be drawn there.
SurfacePtr LoadPicture(IArchive* archive, const char16_t* baseName, int quiet) {
    std::u16string base(baseName ? baseName : u"");
    std::u16string member = base + u".jpg";
    if (FindPictureMember(archive, member)) return LoadJpegMember(archive, base, member);
    member = base + u".tif";
    if (FindPictureMember(archive, member)) return LoadTiffMember(archive, member);
    member = base + u".png";
    if (FindPictureMember(archive, member)) return SurfacePtr(DxDraw::LoadSurfaceArchive_Dx(archive, member.c_str()));
    member = base + u".bmp";
    if (FindPictureMember(archive, member)) return LoadBmpMember(archive, member);
    if (quiet) return SurfacePtr();
    ThrowNotFound(base);
}

// A layer of an archive by its base name.
using LayerKey = std::pair<IArchive*, std::u16string>;

// Recently decoded layers, newest first, each holding one reference; bounded in bytes.
class LayerCache {
public:
    // A reference of the caller's own, or null.
    SurfacePtr Find(const LayerKey& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return SurfacePtr();
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return it->second->surface;
    }

    void Add(const LayerKey& key, const SurfacePtr& surface) {
        size_t bytes = surface->GetBitsSize();
        if (bytes > m_nLimit || m_index.count(key)) return;
        m_entries.push_front({key, surface, bytes});
        m_index[key] = m_entries.begin();
        m_nBytes += bytes;
        while (m_nBytes > m_nLimit) DropOldest();
    }

    void SetLimit(size_t bytes) {
        m_nLimit = bytes;
        while (m_nBytes > m_nLimit) DropOldest();
    }

    void Clear() {
        while (!m_entries.empty()) DropOldest();
    }

private:
    struct Entry {
        LayerKey key;
        SurfacePtr surface;
        size_t bytes;
    };

    void DropOldest() {
        Entry& oldest = m_entries.back();
        m_nBytes -= oldest.bytes;
        m_index.erase(oldest.key);
        m_entries.pop_back();
    }

    std::list<Entry> m_entries;
    std::map<LayerKey, std::list<Entry>::iterator> m_index;
    size_t m_nBytes = 0;
    size_t m_nLimit = kPictureCacheBytes;
};

LayerCache& Cache() {
    static LayerCache cache;
    return cache;
}

// Names match without regard to case in every archive, so the key folds it too.
LayerKey KeyOf(IArchive* archive, const char16_t* baseName) { return {archive, UpperCase(baseName ? baseName : u"")}; }

// A picture decoded ahead, on the worker: quiet, since a failure is met again where the
// picture is shown and reported there.
SurfacePtr DecodeAhead(IArchive* archive, const std::u16string& base) {
    DxDraw::QuietLibraryErrors quiet;
    try {
        return LoadPicture(archive, base.c_str(), 1);
    } catch (...) {
        return SurfacePtr();
    }
}

// The surface of a decode ahead, or null when it failed or never ran.
SurfacePtr Collect(std::future<SurfacePtr>& result) {
    try {
        return result.get();
    } catch (const std::future_error&) {
        return SurfacePtr();
    }
}

// At most this many pictures decode ahead at once: as many as a screen asks for together
// (the extras menu asks for both albums' first pages and sheets).
constexpr int kMostPictureWorkers = 4;

// Workers beside the game's own thread: one for each processor it leaves free, and a single
// one when it has none to spare. On a single processor a worker of each picture would take
// turns with the game's thread one after another, each for a whole time slice, and make
// one frame wait behind all of them.
int PictureWorkerLimit() {
    static const int limit = std::clamp(platform::UsableProcessorCount() - 1, 1, kMostPictureWorkers);
    return limit;
}

// Pictures being decoded ahead, or kept, by key. A few workers decode them in the order
// they were asked for. A picture still waiting its turn when it is wanted is taken out of
// the line and decoded by the caller, not behind the others. Each job holds a reference
// to its archive; the archives read a member through a handle of their own, and the
// decoders keep no shared state.
class Prefetches {
public:
    ~Prefetches() { Clear(); }

    void Start(IArchive* archive, const char16_t* baseName) {
        LayerKey key = KeyOf(archive, baseName);
        if (!archive || m_pending.count(key)) return;
        archive->AddRef();
        RefPtr<IArchive> held(archive);
        std::u16string base(baseName);
        Job job{key, std::packaged_task<SurfacePtr()>([held, base] { return DecodeAhead(held.Get(), base); })};
        std::future<SurfacePtr> result = job.decode.get_future();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A worker more while the line is longer than the workers waiting for it.
            if (static_cast<int>(m_queue.size()) >= m_nIdle &&
                static_cast<int>(m_vWorkers.size()) < PictureWorkerLimit()) {
                try {
                    m_vWorkers.emplace_back([this] { Work(); });
                } catch (const std::system_error&) {
                    // No thread to spare: the picture waits for a worker, or, with none,
                    // decodes where it is shown.
                    if (m_vWorkers.empty()) return;
                }
            }
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_one();
        m_pending.emplace(key, std::move(result));
    }

    void Keep(IArchive* archive, const char16_t* baseName, DxSurface* surface) {
        LayerKey key = KeyOf(archive, baseName);
        if (!surface || m_pending.count(key)) return;
        surface->AddRef();
        std::promise<SurfacePtr> ready;
        ready.set_value(SurfacePtr(surface));
        m_pending.emplace(key, ready.get_future());
    }

    // The surface decoded ahead or kept (one reference, the caller's), or null when none
    // was started, its decode failed or had not begun.
    SurfacePtr Take(const LayerKey& key) {
        auto it = m_pending.find(key);
        if (it == m_pending.end()) return SurfacePtr();
        std::future<SurfacePtr> result = std::move(it->second);
        m_pending.erase(it);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto waiting = std::find_if(m_queue.begin(), m_queue.end(), [&](const Job& job) { return job.key == key; });
            if (waiting != m_queue.end()) {
                m_queue.erase(waiting);
                return SurfacePtr();
            }
        }
        return Collect(result);
    }

    // Drops the jobs not begun, waits for those under way, and releases every surface not
    // taken; the workers end with them.
    void Clear() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.clear();
            m_bStop = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_vWorkers) worker.join();
        m_vWorkers.clear();
        m_bStop = false;
        for (auto& pending : m_pending) Collect(pending.second);
        m_pending.clear();
    }

private:
    struct Job {
        LayerKey key;
        std::packaged_task<SurfacePtr()> decode;
    };

    void Work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_nIdle;
            m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
            --m_nIdle;
            if (m_bStop) return;
            Job job = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            job.decode();
            lock.lock();
        }
    }

    // The game's thread alone touches the results and the workers' list; the line and the
    // idle count are shared with the workers.
    std::map<LayerKey, std::future<SurfacePtr>> m_pending;
    std::vector<std::thread> m_vWorkers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    int m_nIdle = 0;
    bool m_bStop = false;
};

Prefetches& Prefetched() {
    static Prefetches prefetches;
    return prefetches;
}

}  // namespace

DxSurface* LoadScriptImage(IArchive* archive, const char16_t* baseName, int quiet) {
    // The call's own convention: the caller takes the reference.
    if (SurfacePtr ahead = Prefetched().Take(KeyOf(archive, baseName))) return ahead.Detach();
    return LoadPicture(archive, baseName, quiet).Detach();
}

void PrefetchScriptImage(IArchive* archive, const char16_t* baseName) { Prefetched().Start(archive, baseName); }

void KeepScriptImage(IArchive* archive, const char16_t* baseName, DxSurface* surface) {
    Prefetched().Keep(archive, baseName, surface);
}

void DropPrefetchedPictures() { Prefetched().Clear(); }

DxSurface* DecodePictureToSurface16(const void* data, size_t size) {
    return DecodeJpeg(static_cast<const uint8_t*>(data), size, 16).Detach();
}

RefPtr<DxSurface> LoadScriptLayer(IArchive* archive, const char16_t* baseName) {
    LayerKey key = KeyOf(archive, baseName);
    if (SurfacePtr cached = Cache().Find(key)) return cached;
    SurfacePtr layer = LoadPicture(archive, baseName, 1);
    if (layer) Cache().Add(key, layer);
    return layer;
}

void SetPictureCacheLimit(size_t bytes) { Cache().SetLimit(bytes); }

void ClearPictureCache() { Cache().Clear(); }
