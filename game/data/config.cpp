// "config.xml": the system part into the game's record, the screens' parts on request.
// Names of elements and attributes are compared exactly; numbers are read the way the
// runtime's wide scanf and string-to-integer conversion read them.
#include "game/data/config.h"

#include <cstdlib>
#include <initializer_list>

#include "game/state/game_state.h"
#include "lib/archive.h"
#include "lib/error.h"
#include "lib/limits.h"
#include "lib/xml.h"
#include "script/script_text.h"

namespace {

constexpr const char16_t* kErrorSource = u"script/scr_gui";

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Reads blanks, a sign and at least one digit from text at *pos; false (pos unchanged) when
// there is no digit. The value stops at the int32 limits.
bool ReadInt(const std::u16string& text, size_t* pos, int32_t* value) {
    size_t i = *pos;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i >= text.size() || !IsDigitUnit(text[i])) return false;
    int64_t v = 0;
    for (; i < text.size() && IsDigitUnit(text[i]); ++i) {
        if (v <= int64_t(INT32_MAX) + 1) v = v * 10 + (text[i] - u'0');
    }
    if (negative) v = -v;
    *value = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    *pos = i;
    return true;
}

// A required child element; path names the parent for the error.
const XmlNode& Child(const XmlNode& parent, const std::u16string& path, const char16_t* name) {
    if (const XmlNode* child = parent.FindChild(name)) return *child;
    std::u16string full = path.empty() ? std::u16string(name) : path + u"/" + name;
    throw VELM_ERROR(kErrorSource, kErrorTypeError, nullptr, u"config.xml: the element '%s' is missing", full.c_str());
}

// A required attribute's value.
const std::u16string& Attribute(const XmlNode& node, const std::u16string& path, const char16_t* name) {
    if (const XmlAttribute* a = node.FindAttribute(name)) return a->value;
    throw VELM_ERROR(kErrorSource, kErrorTypeError, nullptr, u"config.xml: the attribute '%s' of '%s' is missing", name,
                     path.c_str());
}

// The range a number of the layout can be used in. A position may lie off the screen (a
// part slid out of view) but no further than a sprite frame reaches, so that a position
// plus a size never leaves the int range; sizes, points of a picture, counts and cell
// numbers are never negative.
struct ConfigRange {
    int32_t low, high;
};
constexpr ConfigRange kPosition = {INT16_MIN, INT16_MAX};
constexpr ConfigRange kExtent = {0, INT16_MAX};

[[noreturn]] void ThrowOutOfRange(const std::u16string& path, const char16_t* name, const std::u16string& text,
                                  int field, ConfigRange range) {
    throw VELM_ERROR(
        kErrorSource, kErrorTypeError, nullptr,
        u"config.xml: the attribute '%s' of '%s' is out of range: \"%s\" (number %d must lie from %d to %d)", name,
        path.c_str(), text.c_str(), field, range.low, range.high);
}

// Reads the attribute's numbers into fields, one range per field; a field that does not
// read keeps its value, one outside its range is an error naming the attribute.
void ScanAttribute(const XmlNode& node, const std::u16string& path, const char16_t* name, int32_t* fields,
                   std::initializer_list<ConfigRange> ranges) {
    const std::u16string& text = Attribute(node, path, name);
    ScanConfigInts(text, fields, static_cast<int>(ranges.size()));
    int field = 0;
    for (ConfigRange range : ranges) {
        if (fields[field] < range.low || fields[field] > range.high)
            ThrowOutOfRange(path, name, text, field + 1, range);
        ++field;
    }
}

// The "pos" children of a "chr" or "chl" element, in document order.
CharacterPositionTable ReadPositions(const XmlNode& table, const std::u16string& path) {
    CharacterPositionTable positions;
    std::u16string posPath = path + u"/pos";
    for (const XmlNode* pos : table.FindChildren(u"pos")) {
        const std::u16string& name = Attribute(*pos, posPath, u"name");
        char16_t letter = name.empty() ? 0 : name[0];
        if (letter != u'*') letter = UpperCaseUnit(letter);
        const std::u16string& text = Attribute(*pos, posPath, u"x");
        const int32_t x = ConfigTextToInt(text);
        if (x < kPosition.low || x > kPosition.high) ThrowOutOfRange(posPath, u"x", text, 1, kPosition);
        positions.push_back({letter, x});
    }
    return positions;
}

AlbumButton ReadButton(const XmlNode& node, const std::u16string& path, const char16_t* name) {
    int32_t f[8] = {};
    // Screen x, y, then a size and two points of the page picture.
    ScanAttribute(node, path, name, f, {kPosition, kPosition, kExtent, kExtent, kExtent, kExtent, kExtent, kExtent});
    return AlbumButton{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

AlbumEntry ReadAlbumEntry(const XmlNode& cg, const std::u16string& path, bool withPictures) {
    AlbumEntry entry;
    int32_t pos[2] = {0, 0};
    ScanAttribute(cg, path, u"pos", pos, {kPosition, kPosition});
    entry.x = pos[0];
    entry.y = pos[1];
    entry.flag = Attribute(cg, path, u"flag");
    if (withPictures) entry.pictures = SplitComma(cg.GetText());
    return entry;
}

}  // namespace

std::vector<std::u16string> SplitComma(const std::u16string& text) {
    std::vector<std::u16string> pieces;
    pieces.reserve(20);
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(u',', start);
        if (comma == std::u16string::npos) break;
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

int ScanConfigInts(const std::u16string& text, int32_t* fields, int count) {
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != u',') return i;
            ++pos;
        }
        if (!ReadInt(text, &pos, &fields[i])) return i;
    }
    return count;
}

int32_t ConfigTextToInt(const std::u16string& text) {
    size_t pos = 0;
    int32_t value = 0;
    return ReadInt(text, &pos, &value) ? value : 0;
}

std::unique_ptr<XmlNode> ReadConfigXml(IArchive* scriptArchive) {
    if (const uint64_t size = ArchiveMemberSizeOver(scriptArchive, u"config.xml", kMaxTextFileBytes)) {
        throw VELM_ERROR(kErrorSource, kErrorTypeError, nullptr,
                         u"config.xml: the file is too large (%llu bytes; it may have %llu MiB)",
                         static_cast<unsigned long long>(size),
                         static_cast<unsigned long long>(kMaxTextFileBytes >> 20));
    }
    uint64_t length = 0;
    char* text = scriptArchive ? ReadArchiveText(scriptArchive, u"config.xml", nullptr, 0, &length) : nullptr;
    if (!text) {
        throw VELM_ERROR(kErrorSource, kErrorTypeError, nullptr, u"config.xml: file not found '%s'", u"config.xml");
    }
    std::unique_ptr<XmlNode> root;
    if (length <= UINT32_MAX) root = LoadXmlFromMemory(text, static_cast<uint32_t>(length), XML_TRIM_TEXT);
    std::free(text);
    if (!root) throw VELM_ERROR(kErrorSource, kErrorTypeError, nullptr, u"config.xml: the file cannot be read as XML");
    return root;
}

void LoadSystemConfig(IArchive* scriptArchive) { LoadSystemConfig(*ReadConfigXml(scriptArchive)); }

void LoadSystemConfig(const XmlNode& root) {
    const std::u16string sys = u"system";
    const XmlNode& system = Child(root, u"", u"system");
    // Everything is read before the record changes, so a missing part changes nothing.
    const XmlNode& name = Child(system, sys, u"name");
    std::u16string family = FitHeroName(Attribute(name, u"system/name", u"first"));
    std::u16string given = FitHeroName(Attribute(name, u"system/name", u"last"));

    GameState& g = Game();
    int32_t menu[2] = {g.Config.TitleMenuPos[0], g.Config.TitleMenuPos[1]};
    ScanAttribute(Child(system, sys, u"title"), u"system/title", u"menu", menu, {kPosition, kPosition});
    int32_t credit = g.Config.EndingPictureCount;
    ScanAttribute(Child(system, sys, u"ending"), u"system/ending", u"credit", &credit, {kExtent});

    std::u16string titleBgm, cgBgm;
    bool haveTitle = false, haveCg = false;
    for (const XmlNode* bgm : system.FindChildren(u"bgm")) {
        const std::u16string& mode = Attribute(*bgm, u"system/bgm", u"mode");
        if (mode == u"title") {
            titleBgm = Attribute(*bgm, u"system/bgm", u"name");
            haveTitle = true;
        } else if (mode == u"cgmode") {
            cgBgm = Attribute(*bgm, u"system/bgm", u"name");
            haveCg = true;
        }
    }
    if (!haveTitle || !haveCg) {
        throw VELM_ERROR(kErrorSource, kErrorTypeError, nullptr,
                         u"config.xml: the element 'system/bgm' with mode '%s' is missing",
                         haveTitle ? u"cgmode" : u"title");
    }
    CharacterPositionTable chr = ReadPositions(Child(system, sys, u"chr"), u"system/chr");
    CharacterPositionTable chl = ReadPositions(Child(system, sys, u"chl"), u"system/chl");

    g.SystemData.HeroFamilyName = family;
    g.SystemData.HeroGivenName = given;
    g.Config.TitleMenuPos[0] = menu[0];
    g.Config.TitleMenuPos[1] = menu[1];
    g.Config.EndingPictureCount = credit;
    g.Config.TitleBgmName = titleBgm;
    g.Config.CgModeBgmName = cgBgm;
    g.Config.ChrPositions = std::move(chr);
    g.Config.ChlPositions = std::move(chl);
}

std::vector<BacklogFace> ReadBacklogFaces(const XmlNode& root) {
    const XmlNode& backlog = Child(Child(root, u"", u"system"), u"system", u"backlog");
    std::vector<BacklogFace> faces;
    for (const XmlNode* face : backlog.FindChildren(u"face")) {
        // At most 9 characters of the name count; the first one is the letter.
        std::u16string chr = Attribute(*face, u"system/backlog/face", u"chr").substr(0, 9);
        int32_t number = 0;
        ScanAttribute(*face, u"system/backlog/face", u"number", &number, {kExtent});
        faces.push_back({chr.empty() ? char16_t(0) : UpperCaseUnit(chr[0]), number});
    }
    return faces;
}

AlbumLayout ReadAlbumLayout(const XmlNode& root, const char16_t* element) {
    const std::u16string path = element;
    const XmlNode& node = Child(root, u"", element);
    AlbumLayout layout;
    ScanAttribute(node, path, u"width", &layout.cellWidth, {kExtent});
    ScanAttribute(node, path, u"height", &layout.cellHeight, {kExtent});
    int32_t thumb[2] = {0, 0};
    ScanAttribute(node, path, u"thumbsize", thumb, {kExtent, kExtent});
    layout.hoverColumn = thumb[0];
    layout.rowPitch = thumb[1];
    layout.buttons[AlbumLayout::kExit] = ReadButton(node, path, u"exit");
    layout.buttons[AlbumLayout::kPrev] = ReadButton(node, path, u"prev");
    layout.buttons[AlbumLayout::kNext] = ReadButton(node, path, u"next");

    const bool withPictures = path == u"cgalbum";
    const std::u16string cgPath = path + u"/page/cg";
    for (const XmlNode* page : node.FindChildren(u"page")) {
        std::vector<AlbumEntry> entries;
        for (const XmlNode* cg : page->FindChildren(u"cg")) {
            entries.push_back(ReadAlbumEntry(*cg, cgPath, withPictures));
        }
        // Sheet rows count every element of the pages before (pages hold only "cg").
        int32_t row = layout.entryCount;
        for (AlbumEntry& e : entries) e.sheetRow = row++;
        for (const auto& child : page->m_vChildren) layout.entryCount += child->m_nType == XmlNode::kElement;
        layout.pages.push_back(std::move(entries));
    }
    // The locked entries' row lies below the last entry's: it must be a point of the sheet.
    const int64_t lockedRowY = static_cast<int64_t>(layout.entryCount) * layout.rowPitch;
    if (lockedRowY > kExtent.high) {
        throw VELM_ERROR(kErrorSource, kErrorTypeError, nullptr,
                         u"config.xml: the attribute 'thumbsize' of '%s' is out of range: a row pitch of %d puts the "
                         u"row after %d entries at %lld, past %d",
                         element, layout.rowPitch, layout.entryCount, static_cast<long long>(lockedRowY), kExtent.high);
    }
    return layout;
}
