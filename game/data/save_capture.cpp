// The game taken into a slot's contents and put back (see save_capture.h).
#include "game/data/save_capture.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "dxdraw/surface.h"
#include "lib/archive.h"
#include "lib/misc.h"
#include "lib/refptr.h"
#include "platform/text.h"
#include "script/script_run.h"
#include "script/variables.h"

namespace {

// Shared by the thumbnail lookup and the capture, and filled in through SaveSources(). It holds
// plain pointers and owns none of them, so each must stay valid for as long as a save can happen.
SaveSlotSources g_sources;

using SurfacePtr = RefPtr<DxDraw::DxSurface>;

// Used when no loadImage is set. The first extension found wins, so a PNG hides a BMP of the same
// base name; with neither, the result is null and the capture uses the background.
SurfacePtr LoadThumbByMember(IArchive* archive, const std::u16string& base) {
    for (const char16_t* ext : {u".png", u".bmp"}) {
        std::u16string name = base + ext;
        if (FindArchiveFile(archive, name.c_str(), nullptr))
            return SurfacePtr(DxDraw::LoadSurfaceArchive_Dx(archive, name.c_str()));
    }
    return SurfacePtr();
}

// The "thumb/" picture of a GRP scene, when the script archive has one; else null. A
// picture that fails to load gives null, so the save falls back to the screen's picture.
SurfacePtr LoadGrpThumbnail(const SceneStateBlock& grp) {
    IArchive* archive = g_sources.scriptArchive;
    if (grp.kind != GRP_PICTURE || !archive) return SurfacePtr();
    // At most the first three bytes of the name pick the picture: "abc12" looks for "thumb/abc",
    // while "ab" is used whole.
    size_t bytes = strnlen(grp.name, 3);
    std::u16string base = u"thumb/" + platform::SjisToUtf16(grp.name, bytes);
    if (!FindArchiveFile(archive, (base + u".tif").c_str(), nullptr) &&
        !FindArchiveFile(archive, (base + u".png").c_str(), nullptr)) {
        return SurfacePtr();
    }
    try {
        return g_sources.loadImage ? SurfacePtr(g_sources.loadImage(archive, base.c_str(), 0))
                                   : LoadThumbByMember(archive, base);
    } catch (const ExceptionHandle& e) {
        DebugPrint(u"save: thumbnail '%s' not loaded: %s\n", base.c_str(), e.Message);
        return SurfacePtr();
    }
}

}  // namespace

SaveSlotSources& SaveSources() { return g_sources; }

SlotFileContents CaptureSlotContents(const std::u16string& comment) {
    GameState& g = Game();
    SlotFileContents c;
    // The cut at a character has to happen here, because BuildSlotFile limits the comment by bytes
    // alone and could split a two-byte character.
    c.comment = ToSjisCut(comment, kSlotCommentMaxBytes);
    c.time = LocalSlotTime();
    c.resumePage = CurrentPage;
    {
        SurfacePtr grpThumb = LoadGrpThumbnail(g.SceneBlocks[SceneGrp]);
        c.thumbnail = MakeThumbnailArea(grpThumb ? grpThumb.Get() : g_sources.background);
    }
    std::copy(std::begin(g.SceneBlocks), std::end(g.SceneBlocks), c.blocks);
    // Values come from the snapshot, not from LiveVariables().
    for (const auto& entry : VariableSnapshot()) {
        const char16_t* name = entry.second->m_pName;
        c.variables.emplace_back(platform::Utf16ToSjis(name, platform::U16Length(name)), entry.second->m_nValue);
    }
    return c;
}

// Checks nothing itself: LoadSaveSlot calls it only after the file has parsed and turns a resume
// page of 0 or less into a startPage of -1.
void RestoreSlotContents(const SlotFileContents& c, int startPage) {
    GameState& g = Game();
    std::copy(std::begin(c.blocks), std::end(c.blocks), g.SceneBlocks);
    g.Run.BacklogList.clear();
    for (const std::string& text : c.backlog) g.Run.BacklogList.push_back({platform::SjisToUtf16(text), u""});
    VariableTable& live = LiveVariables();
    // Without this, variables the slot does not name would survive the load.
    live.Clear();
    for (const auto& variable : c.variables) live.Set(platform::SjisToUtf16(variable.first).c_str(), variable.second);
    // Must follow the last Set, or a save made right after loading would store the previous
    // snapshot.
    SnapshotVariables();
    g.Modes.ResumePage = startPage;
}
