// The layouts and defaults of "config.xml" in the script archive: LoadSystemConfig reads
// the "system" part once at start-up into the game's record; the backlog, the CG album and
// the scene replay read their own parts each time they open through the readers below.
// Every element and attribute the game reads must be present, and every number in the
// range it is used in (positions from -32768 to 32767; sizes, points of a picture, counts
// and cell numbers from 0 to 32767): a missing or out-of-range one is an error record that
// names it (source "script/scr_gui").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/state/game_state.h"

struct IArchive;
class XmlNode;

// One face of the backlog: the character letter (upper case) and its cell in the face column.
struct BacklogFace {
    char16_t letter;
    int32_t number;
};

// A button of the album or replay screen: its place on screen and the source points of its
// normal and highlighted images in the page picture.
struct AlbumButton {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t normalX = 0, normalY = 0, hoverX = 0, hoverY = 0;
};

struct AlbumEntry {
    int32_t x = 0, y = 0;                  // screen position of the thumbnail
    std::u16string flag;                   // what unlocks it: a seen picture or a scene flag name
    std::vector<std::u16string> pictures;  // the album's pictures, shown one after another
    int32_t sheetRow = 0;                  // the row in the thumbnail sheet (document order over pages)
};

// The "cgalbum" or "sceneplay" element as the two screens read it.
struct AlbumLayout {
    enum { kExit = 0, kPrev = 1, kNext = 2 };
    int32_t cellWidth = 140, cellHeight = 105;  // one entry's thumbnail cell
    int32_t hoverColumn = 0, rowPitch = 0;      // "thumbsize": highlighted column, row pitch
    AlbumButton buttons[3];
    std::vector<std::vector<AlbumEntry>> pages;
    int32_t entryCount = 0;  // over all pages
};

// Reads "config.xml" of the archive and fills the configuration block of the game's record
// (hero names, title menu position, ending picture count, title and album music, the two
// character position tables). Throws an error record when the member is missing, does not
// parse, is too large, or lacks an element or attribute or has a number out of its range.
void LoadSystemConfig(IArchive* scriptArchive);
// The same over a parsed document's root element.
void LoadSystemConfig(const XmlNode& root);

// "config.xml" of the archive parsed (trimmed text); throws as LoadSystemConfig does, and
// for a member larger than kMaxTextFileBytes before it is read.
std::unique_ptr<XmlNode> ReadConfigXml(IArchive* scriptArchive);
// The backlog's faces, in document order ("system" / "backlog" / "face"). Throws for a
// missing element or attribute, or a number out of range.
std::vector<BacklogFace> ReadBacklogFaces(const XmlNode& root);
// The layout of the root's child "cgalbum" or "sceneplay". Throws for a missing element or
// attribute, or a number out of range (the sheet's row below the last entry included).
AlbumLayout ReadAlbumLayout(const XmlNode& root, const char16_t* element);

// The pieces between commas, in order, empty pieces included ("" gives one empty piece).
std::vector<std::u16string> SplitComma(const std::u16string& text);

// Reads up to count integers separated by single commas, as the wide scanf reads "%d,%d":
// blanks before each number, a sign, digits. Stops at the first field that cannot be read;
// the fields not read keep their values. Returns the number of fields read.
int ScanConfigInts(const std::u16string& text, int32_t* fields, int count);
// The integer of a text as the wide string-to-integer conversion reads it: leading blanks, a
// sign, digits; 0 when there are none. Out-of-range values stop at the int32 limits.
int32_t ConfigTextToInt(const std::u16string& text);
