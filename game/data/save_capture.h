// What a save slot keeps of the running game, taken from it and put back: the comment and
// the time, the page, a thumbnail of the scene (a GRP scene's "thumb/" picture when the
// script archive has one, else the screen's picture), the five scene blocks, the backlog
// and the variable snapshot. The script runtime sets the sources while a scene exists.
#pragma once

#include <string>

#include "game/data/slot_file.h"

struct IArchive;
namespace DxDraw {
class DxSurface;
}

// What the writer takes from the running game, set by the runtime while a scene exists.
struct SaveSlotSources {
    IArchive* scriptArchive = nullptr;        // where "thumb/" pictures are looked for
    DxDraw::DxSurface* background = nullptr;  // BackgroundSprite's surface
    // The game's picture loader (archive, base name, quiet); may throw an error record.
    // Null: "thumb/" pictures are loaded as BMP or PNG members by the surface loader.
    DxDraw::DxSurface* (*loadImage)(IArchive* archive, const char16_t* name, int quiet) = nullptr;
};
SaveSlotSources& SaveSources();

// The game as a slot holds it, saved now with comment (UTF-16, cut to 32 bytes of
// Shift-JIS at a character boundary). A thumbnail picture that fails to load gives the
// screen's picture instead.
SlotFileContents CaptureSlotContents(const std::u16string& comment);
// Puts an intact slot's contents back into the game: scene blocks, backlog (without
// voices), live variables and their snapshot, and ResumePage = startPage.
void RestoreSlotContents(const SlotFileContents& contents, int startPage);
