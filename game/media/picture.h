// Pictures of the game by base name: the member is the name with ".jpg", ".tif", ".png" or
// ".bmp", tried in that order, decoded into a surface. The compositions load their layers
// through a small cache of recently decoded layers, emptied at the end of every run, so
// that a picture command does not decode the same files frame after frame. A screen may
// have its picture decoded ahead, while the screen before it plays, or kept for its next
// showing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/refptr.h"

struct IArchive;
namespace DxDraw {
class DxSurface;
}

// A new 32-bit surface (one reference, the caller's) whatever the format; a JPEG comes out in
// its own colours, fully opaque, so that it can be drawn onto the game's 32-bit targets. A
// missing picture is null when quiet is not 0, else the error record "Script Error: file
// not found '%s'." (source "script/scr_gui"). A present member that does not decode is
// never quiet: "Script Error: JPEG decode error '%s'." for the JPEG, the file-not-found
// error with the member's name for a TIFF or BMP, the PNG loader's own error for a PNG.
// A member larger than kMaxPictureFileBytes is refused unread, quiet or not: "Script
// Error: picture too large '%s' (...)".
DxDraw::DxSurface* LoadScriptImage(IArchive* archive, const char16_t* baseName, int quiet);
// Starts decoding a picture that a screen shows soon on a worker thread (a screen with a
// large sheet, while the screen before it is still up); the next LoadScriptImage of the same
// archive and name takes it, waiting for the decode if it is under way, or decoding it
// itself if its turn has not come. One that fails is loaded again by that call, which
// reports the error.
void PrefetchScriptImage(IArchive* archive, const char16_t* baseName);
// Keeps a picture a screen is done with but shows again (a reference of its own): the next
// LoadScriptImage of the same archive and name takes it. The surface must not be drawn into.
void KeepScriptImage(IArchive* archive, const char16_t* baseName, DxDraw::DxSurface* surface);
// Releases the pictures decoded ahead or kept and not taken, after their decodes end
// (the end of the game; a test between archives).
void DropPrefetchedPictures();
// A JPEG image in memory as a new 16-bit surface, or null when it does not decode. The
// game's own pictures do not come this way (see LoadScriptImage).
DxDraw::DxSurface* DecodePictureToSurface16(const void* data, size_t size);

// A layer of a composition: as LoadScriptImage in quiet mode, possibly a surface the cache
// already holds; the holder's reference. The layer must not be drawn into.
RefPtr<DxDraw::DxSurface> LoadScriptLayer(IArchive* archive, const char16_t* baseName);

// The layer cache: at most this many bytes of pixels (0 turns it off and empties it).
constexpr size_t kPictureCacheBytes = 16u << 20;
void SetPictureCacheLimit(size_t bytes);
// Releases every cached layer (the end of a run; a test between archives).
void ClearPictureCache();
