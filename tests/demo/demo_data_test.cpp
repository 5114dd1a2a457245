// The demo scenario's data as the game reads it, in both forms: the three archives of the data
// folder and the loose development folders. Every member the game names exists; pictures
// decode at their size; the scenario compiles and names only labels, pictures and sounds that
// exist, and uses every command; "iv.txt" and "config.xml" are complete; every Ogg Vorbis
// member decodes through the stream reader from its archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxdraw/loaders.h"
#include "dxdraw/surface.h"
#include "lib/archive.h"
#include "lib/error.h"
#include "lib/misc.h"
#include "lib/xml.h"
#include "platform/text.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/script_node.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "sound/streamreader.h"

namespace {

using DxDraw::DecodePng;
using DxDraw::DxSurface;
using DxDraw::LoadJpegToDib;
using DxDraw::LoadSurfaceArchive_Dx;
using DxDraw::PackedDib;
using TextScript::ScriptStateGroup;
using TextScript::ScriptStateNode;

// Archive and script calls take UTF-16 names, while the manifest, the paths and the test output
// are UTF-8, so strings cross over through this pair.
std::u16string U(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }
std::string N(const std::u16string& wide) { return platform::Utf16ToUtf8(wide); }

// Folds only the ASCII letters a to z; digits and Japanese text pass through unchanged. Names are
// folded before they are compared, so "black" in the script matches u"BLACK" and a lower-case flag
// matches an upper-case one.
std::u16string Upper(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return s;
}

// One line of the manifest. The archive word is the key that Data::Get takes, and kind selects the
// checks a member gets. Width and height stay 0 when the line gives no size.
struct Member {
    std::string archive, name, kind;
    int width = 0, height = 0;
};

// Parses lines of the form "archive name kind [WxH]". A file that can't be opened gives an empty
// list, which the size check in SetUp turns into a failure.
std::vector<Member> ReadManifest() {
    std::vector<Member> members;
    std::ifstream in(VELM_DEMO_MEMBERS);
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        Member m;
        std::string size;
        // Blank lines and lines that hold only a comment yield fewer than three words and are
        // passed over here.
        if (!(words >> m.archive >> m.name >> m.kind)) continue;
        // The size is a single word: "800x600" sets width 800 and height 600.
        if (words >> size) std::sscanf(size.c_str(), "%dx%d", &m.width, &m.height);
        members.push_back(m);
    }
    return members;
}

// The three archives of one form of the data.
struct Data {
    ComPtr<IArchive> system, script, sound;

    // Any name other than "system" and "script" selects the sound archive. The pointer is
    // borrowed: the ComPtr keeps the reference, so the result must not outlive this Data.
    IArchive* Get(const std::string& name) const {
        return name == "system" ? system.Get() : name == "script" ? script.Get() : sound.Get();
    }
};

// The system archive is a packed file in both forms; only script and sound switch between a packed
// file and a plain folder. The results aren't tested here: SetUp checks all three before a test
// body uses them.
Data OpenData(bool loose) {
    Data d;
    std::string folder = std::string(loose ? VELM_DEMO_LOOSE : VELM_DEMO_DATA) + "/";
    d.system.Reset(OpenArchiveFile(U(folder + "system.dpk").c_str()));
    if (loose) {
        d.script.Reset(OpenFolderArchive(U(folder + "script/data").c_str()));
        d.sound.Reset(OpenFolderArchive(U(folder + "script/sound").c_str()));
    } else {
        d.script.Reset(OpenArchiveFile(U(folder + "script.dpk").c_str()));
        d.sound.Reset(OpenArchiveFile(U(folder + "sound.dpk").c_str()));
    }
    return d;
}

// Copies the member into a vector so that callers need not free anything; the buffer from
// ReadArchiveMember is released here with free, which also accepts null. A null result gives an
// empty vector, so to the caller a failed read looks the same as an empty member.
std::vector<uint8_t> ReadMember(IArchive* archive, const std::u16string& name) {
    uint64_t size = 0;
    void* data = ReadArchiveMember(archive, name.c_str(), nullptr, 0, &size);
    std::vector<uint8_t> bytes;
    if (data) bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    std::free(data);
    return bytes;
}

// The bytes are kept as stored, with no change of encoding. The compiler and the XML loader get
// them raw, and the page-break check below compares raw bytes as well.
std::string ReadText(IArchive* archive, const char16_t* name) {
    std::vector<uint8_t> bytes = ReadMember(archive, name);
    return std::string(bytes.begin(), bytes.end());
}

// A picture by base name, as the game looks it up: the extensions in their fixed order.
bool PictureExists(IArchive* script, const std::u16string& base) {
    // The order can't change this yes or no answer. It matters in the member test, where an
    // earlier extension would hide a later one.
    for (const char16_t* ext : {u".jpg", u".tif", u".png", u".bmp"})
        if (script->Exists((base + ext).c_str())) return true;
    return false;
}

// The layers a GRP-form name composes: the base and one per position that is not "0".
std::vector<std::u16string> GrpLayers(const std::u16string& name) {
    // Only names of 3 + 4 or 3 + 6 characters are in this form; the rest give an empty list, which
    // the GRP check reports. For example "ABC0120" gives "ABC0000" as the base, then "ABC0100" and
    // "ABC0020": each layer keeps its own position and has zeros elsewhere.
    if (name.size() != 7 && name.size() != 9) return {};
    std::u16string prefix = name.substr(0, 3), zeros(name.size() - 3, u'0');
    std::vector<std::u16string> layers{prefix + zeros};
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] == u'0') continue;
        std::u16string layer = prefix + zeros;
        layer[i] = name[i];
        layers.push_back(layer);
    }
    return layers;
}

// The pictures a character name composes: "H" + background pair, then the two layers.
std::vector<std::u16string> CharacterLayers(const std::u16string& name) {
    std::vector<std::u16string> layers;
    // A name must have exactly 7 characters: a letter and three pairs, where "00" means no layer.
    // "A010203" gives "H010000", "A000200" and "A000003". "A000000" gives nothing, which the
    // character check reports as a failure.
    if (name.size() != 7) return layers;
    std::u16string letter = name.substr(0, 1), bg = name.substr(1, 2), first = name.substr(3, 2),
                   second = name.substr(5, 2);
    if (bg != u"00") layers.push_back(u"H" + bg + u"0000");
    if (first != u"00") layers.push_back(letter + u"00" + first + u"00");
    if (second != u"00") layers.push_back(letter + u"0000" + second);
    return layers;
}

// The lines a message takes in the 768-pixel window at 32 pixels a full-width character
// (48 half-width cells), with each hero name as two full-width characters.
int ShownLines(std::u16string text) {
    // The text is taken by value because the marks are replaced in place. The search starts again
    // from the front each time and ends because the replacement contains no '#'.
    for (const char16_t* mark : {u"#1", u"#2"})
        for (size_t at; (at = text.find(mark)) != std::u16string::npos;) text.replace(at, 2, u"名前");
    int lines = 0;
    std::u16string line;
    // The bound is <= so that a trailing newline still counts the empty line after it: "a\n" makes
    // two lines. On the last line find returns npos, and substr cuts the oversized length at the
    // end of the text. The + 1 steps over the newline.
    for (size_t start = 0; start <= text.size(); start += line.size() + 1) {
        line = text.substr(start, text.find(u'\n', start) - start);
        // Adding 47 before dividing by 48 rounds up: 96 cells take 143 / 48 = 2 lines, 97 take 144
        // / 48 = 3. An empty line would come to 0, so the minimum of one keeps its row.
        lines += std::max(1, (GetDisplayWidth(line.c_str()) + 47) / 48);
    }
    return lines;
}

// The parameter is the loose flag for OpenData, so each test runs once on the packed archives and
// once on the development folders. A fatal failure in SetUp keeps the test body from running, so
// the bodies use the three archives without checking them again.
class DemoDataTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        data_ = OpenData(GetParam());
        ASSERT_TRUE(data_.system && data_.script && data_.sound) << "the demo data is not built (ctest builds it)";
        members_ = ReadManifest();
        // Guards the loops over the manifest: with an empty or truncated list they would pass
        // without checking anything.
        ASSERT_GT(members_.size(), 50u);
    }

    // Compiles the scenario with its judge tables into group_; false with a message.
    void Compile() {
        // Both texts come from the script archive and go in as raw bytes with a length. A compile
        // error arrives as an exception and is turned into a test failure that carries the script
        // line and the message.
        std::string iv = ReadText(data_.script.Get(), u"iv.txt"), script = ReadText(data_.script.Get(), u"_start.txt");
        try {
            group_.LoadIvTables(iv.data(), iv.size(), u"iv.txt");
            group_.CompileScript(script.data(), script.size(), u"_start.txt");
        } catch (const ExceptionHandle& e) {
            FAIL() << "compile error at line " << e.Line << ": " << N(e.Message);
        }
    }

    // FindLabel may report a problem by throwing. Catching it here records which label was at
    // fault and returns false, so the walk over the nodes goes on and can report further labels in
    // the same run.
    bool LabelFound(const std::u16string& label) {
        try {
            return group_.FindLabel(label.c_str()) != nullptr;
        } catch (const TextScript::ScriptError2& e) {
            ADD_FAILURE() << N(label) << ": " << N(e.text);
            return false;
        }
    }

    // gtest builds a new fixture for each test, so Compile starts with an empty group_ and no
    // state passes from one test to the next.
    Data data_;
    std::vector<Member> members_;
    ScriptStateGroup group_;
};

TEST_P(DemoDataTest, EveryMemberIsThereAndEveryPictureDecodesAtItsSize) {
    EXPECT_TRUE(data_.script->Exists(u"_start.txt"));
    for (const Member& m : members_) {
        IArchive* archive = data_.Get(m.archive);
        std::u16string name = U(m.name);
        SCOPED_TRACE(m.archive + "/" + m.name);
        ASSERT_TRUE(archive->Exists(name.c_str()));
        if (m.kind == "wav") {
            std::vector<uint8_t> wav = ReadMember(archive, name);
            // The checks below read fixed offsets of the plain 44-byte header, so the size has to
            // be known first; being larger than 44 also means that something follows the header.
            ASSERT_GT(wav.size(), 44u);
            EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
            EXPECT_EQ(0, std::memcmp(wav.data() + 8, "WAVEfmt ", 8));
            // The fields are little-endian 16-bit values: the format tag at offset 20, where 1 is
            // PCM, and the bits per sample at offset 34. The shift binds tighter than the |, so
            // each pair needs no brackets.
            EXPECT_EQ(1, wav[20] | wav[21] << 8) << "PCM";
            EXPECT_EQ(16, wav[34] | wav[35] << 8) << "16 bits";
        }
        if (m.kind != "picture") continue;
        // The base name finds this member first, as the game's loader looks.
        std::u16string base = name.substr(0, name.rfind(u'.'));
        std::u16string ext = name.substr(name.rfind(u'.'));
        // Stops at the member's own extension, since only earlier ones can hide it: for a ".png"
        // member ".jpg" and ".tif" must be absent, while a ".bmp" of the same name would do no
        // harm.
        for (const char16_t* other : {u".jpg", u".tif", u".png", u".bmp"}) {
            if (ext == other) break;
            EXPECT_FALSE(archive->Exists((base + other).c_str())) << "shadowed by " << N(other);
        }
        std::vector<uint8_t> bytes = ReadMember(archive, name);
        // Whatever isn't ".jpg" goes to the PNG decoder, so a manifest picture has to be one of
        // these two kinds.
        std::unique_ptr<PackedDib> dib =
            ext == u".jpg" ? LoadJpegToDib(bytes.data(), bytes.size()) : DecodePng(bytes.data(), bytes.size());
        ASSERT_TRUE(dib);
        EXPECT_EQ(m.width, dib->Header()->biWidth);
        // A DIB whose rows are stored top-down has a negative height, hence the absolute value
        // here and for the surface.
        EXPECT_EQ(m.height, std::abs(dib->Header()->biHeight));
        if (ext == u".png") {
            EXPECT_GE(dib->Header()->biBitCount, 24) << "a picture the surfaces take";
            DxSurface* surface = LoadSurfaceArchive_Dx(archive, name.c_str());
            ASSERT_TRUE(surface);
            EXPECT_EQ(m.width, surface->GetWidth());
            EXPECT_EQ(m.height, std::abs(surface->GetHeight()));
            // The surface is a raw counted pointer, so the reference obtained from the load is
            // given back by hand.
            surface->Release();
        }
    }
}

TEST_P(DemoDataTest, EveryOggMemberDecodesThroughTheStreamReader) {
    for (const Member& m : members_) {
        if (m.kind != "ogg") continue;
        SCOPED_TRACE(m.name);
        // The reader is passed straight to the stream control and isn't kept here; only the
        // control is released at the end. Open reports success as 1.
        IStreamControl* control = CreateOggStreamControl(CreateStreamArchiveReader(data_.Get(m.archive)));
        ASSERT_TRUE(control);
        ASSERT_EQ(1, control->Open(U(m.name).c_str()));
        const WAVEFORMATEX& format = control->GetFormat();
        EXPECT_GE(format.nSamplesPerSec, 11025u);
        EXPECT_TRUE(format.nChannels == 1 || format.nChannels == 2);
        uint32_t total = control->GetTotalBytes();
        // For 44100 Hz, 16-bit stereo the rate is 176400 bytes a second, so the decoded stream
        // must exceed 17640 bytes.
        EXPECT_GT(total, format.nAvgBytesPerSec / 10) << "at least a tenth of a second";
        StreamChannel channel;
        // Both counters are set to the full length, as for a channel that has played nothing yet,
        // so a single Fill can ask for the whole stream. A return below total would mean that the
        // decoder stopped before the length it had announced.
        channel.m_nTotal = total;
        channel.m_nLeft = static_cast<int32_t>(total);
        std::vector<uint8_t> pcm(total);
        EXPECT_EQ(total, control->Fill(&channel, pcm.data(), total));
        control->Release();
    }
}

TEST_P(DemoDataTest, TheScenarioUsesEveryCommandAndNamesOnlyWhatExists) {
    Compile();
    IArchive* script = data_.script.Get();
    IArchive* sound = data_.sound.Get();
    // Filled during the walk and judged after it: types must contain every command in the list
    // below, and selRuns must contain runs of one, two and three choices.
    std::set<int> types;
    std::vector<int> selRuns;
    bool named = false, unnamed = false, heroNames = false;
    for (ScriptStateNode* node = group_.GetHead(); node; node = node->GetNext()) {
        types.insert(node->m_nType);
        // Some commands have no argument, and the trace line reads arg before the type is known,
        // so those get an empty string.
        std::u16string arg = node->CountArguments() > 0 ? node->GetArgument(0) : u"";
        SCOPED_TRACE("line " + std::to_string(node->m_nLine) + ": " + N(arg));
        switch (node->m_nType) {
        case SN_MESSAGE:
            (arg.rfind(u"【", 0) == 0 ? named : unnamed) = true;
            if (arg.find(u"#1") != std::u16string::npos && arg.find(u"#2") != std::u16string::npos) heroNames = true;
            // Text that opens with 【 may take four lines and other text three; the bracketed part
            // is counted with the rest.
            EXPECT_LE(ShownLines(arg), arg.rfind(u"【", 0) == 0 ? 4 : 3) << "more lines than the window shows";
            break;
        case SN_GRP:
            // These two names stand for plain screens and have no picture file, so they must leave
            // before the layer checks, where their five letters would give an empty list.
            if (Upper(arg) == u"BLACK" || Upper(arg) == u"WHITE") break;
            EXPECT_FALSE(GrpLayers(arg).empty());
            for (const std::u16string& layer : GrpLayers(arg)) EXPECT_TRUE(PictureExists(script, layer)) << N(layer);
            break;
        case SN_CHR:
        case SN_CHL:
            EXPECT_FALSE(CharacterLayers(arg).empty());
            for (const std::u16string& layer : CharacterLayers(arg))
                EXPECT_TRUE(PictureExists(script, layer)) << N(layer);
            break;
        case SN_WAV:
            // "00" names no file, so there is nothing to look up; the voice command below follows
            // the same rule. The sound effects have no such exception, and each of their names
            // must exist.
            if (Upper(arg) != u"00") {
                EXPECT_TRUE(sound->Exists((u"bgm/" + arg + u".ogg").c_str()));
            }
            break;
        case SN_VOI:
            if (Upper(arg) != u"00") {
                EXPECT_TRUE(sound->Exists((u"voice/" + arg + u".ogg").c_str()));
            }
            break;
        case SN_S1A:
        case SN_S1B:
        case SN_S2A:
        case SN_S2B: EXPECT_TRUE(sound->Exists((u"se/" + arg + u".ogg").c_str())); break;
        case SN_SEL:
        case SN_JMP:
        case SN_RJP:
            EXPECT_TRUE(LabelFound(arg));
            // A run of choices is counted once, at its first node, which is one whose predecessor
            // is missing or isn't a choice. The sequence SEL SEL JMP SEL pushes 2 and then 1.
            if (node->m_nType == SN_SEL && (!node->GetPrev() || node->GetPrev()->m_nType != SN_SEL)) {
                int n = 0;
                for (ScriptStateNode* s = node; s && s->m_nType == SN_SEL; s = s->GetNext()) ++n;
                selRuns.push_back(n);
            }
            break;
        case SN_PJP: EXPECT_TRUE(LabelFound(node->GetArgument(2))); break;
        case SN_SFS: EXPECT_TRUE(LabelFound(arg)) << "a replay scene starts at its flag's label"; break;
        }
    }
    // Adding a command to the game means adding it here and using it in the scenario, as this list
    // is what "every command" amounts to.
    for (int type :
         {SN_MESSAGE, SN_GRP, SN_CHR, SN_CHL,  SN_LAB, SN_WAV, SN_PST, SN_SEL, SN_RMS, SN_CLM, SN_LGR, SN_VOI, SN_JMP,
          SN_RJP,     SN_PJP, SN_RSP, SN_RST,  SN_RSX, SN_SFS, SN_DON, SN_DOF, SN_TOF, SN_IVG, SN_SSL, SN_END, SN_END1,
          SN_END2,    SN_SED, SN_DGR, SN_PAGE, SN_FLS, SN_S1A, SN_S1B, SN_S1M, SN_S2A, SN_S2B, SN_S2M})
        EXPECT_TRUE(types.count(type)) << "no " << ScriptNodeTypeName(type) << " command";
    for (int n : {1, 2, 3}) EXPECT_NE(std::count(selRuns.begin(), selRuns.end(), n), 0) << "no choice of " << n;
    EXPECT_TRUE(named && unnamed && heroNames);
    EXPECT_TRUE(LabelFound(u"PRSK"));

    // The judge tables jump only to labels of the scenario.
    for (auto* entry = group_.m_JumpList.GetHead(); entry; entry = entry->GetNext()) {
        // An entry may have no label, and then there is no target to look up. The judge blocks
        // below get no such exception.
        if (!entry->m_strLabel.empty()) {
            EXPECT_TRUE(LabelFound(entry->m_strLabel));
        }
    }
    int blocks = 0;
    for (auto* block = group_.m_JudgeList.GetHead(); block; block = block->GetNext(), ++blocks)
        EXPECT_TRUE(LabelFound(block->m_strLabel));
    EXPECT_GT(blocks, 6);

    // Every page-break form, and both forms of the voice command, are in the source.
    std::string text = ReadText(script, u"_start.txt");
    std::set<std::string> forms;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // getline leaves the '\r' of a CRLF file in place. With it an empty line would count as
        // neither "empty" nor "blanks".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The order of the tests matters: a line that starts with "////" also starts with "//", so
        // the longer form must be tried first. Lines that match nothing are ordinary text or other
        // commands and leave the set alone.
        if (line.empty()) forms.insert("empty");
        else if (line.find_first_not_of(" \t") == std::string::npos) forms.insert("blanks");
        else if (line.rfind("////", 0) == 0) forms.insert("////");
        else if (line.rfind("//", 0) == 0) forms.insert("//");
        else if (line.rfind("\x81\x94", 0) == 0) forms.insert("sharp");
        else if (line[0] == '@') forms.insert("@");
        else if (line.rfind(".VOI ", 0) == 0) forms.insert(".VOI");
    }
    EXPECT_EQ((std::set<std::string>{"empty", "blanks", "////", "//", "sharp", "@", ".VOI"}), forms);
}

// Accepts a null parent, so calls can be nested: a missing element is reported and null passes on
// to the next call without a crash. Callers that use the result directly assert on it first.
const XmlNode* Child(const XmlNode* node, const char16_t* name) {
    const XmlNode* child = node ? node->FindChild(name) : nullptr;
    EXPECT_TRUE(child) << "no element " << N(name);
    return child;
}

// A missing attribute is reported and read as an empty string, from which Numbers makes an empty
// list and atoi makes 0.
std::u16string Attribute(const XmlNode* node, const char16_t* name) {
    const XmlAttribute* a = node ? node->FindAttribute(name) : nullptr;
    EXPECT_TRUE(a) << "no attribute " << N(name) << " in " << (node ? N(node->m_strName) : "");
    return a ? a->value : u"";
}

// "12,34" gives 12 and 34, and a field that isn't a number gives 0. Empty text gives an empty
// list, so callers assert the count before they index.
std::vector<int> Numbers(const std::u16string& text) {
    std::vector<int> out;
    std::istringstream in(N(text));
    for (std::string field; std::getline(in, field, ',');) out.push_back(std::atoi(field.c_str()));
    return out;
}

TEST_P(DemoDataTest, TheConfigurationHasEveryElementAndNamesWhatExists) {
    Compile();
    IArchive* script = data_.script.Get();
    std::string xml = ReadText(script, u"config.xml");
    std::unique_ptr<XmlNode> root = LoadXmlFromMemory(xml.data(), static_cast<uint32_t>(xml.size()), 1);
    ASSERT_TRUE(root);
    const XmlNode* system = Child(root.get(), u"system");
    ASSERT_TRUE(system);
    const XmlNode* name = Child(system, u"name");
    EXPECT_FALSE(Attribute(name, u"first").empty());
    EXPECT_FALSE(Attribute(name, u"last").empty());
    std::vector<int> menu = Numbers(Attribute(Child(system, u"title"), u"menu"));
    ASSERT_EQ(2u, menu.size());
    // The title menu covers 248 x 280 pixels and must lie wholly inside 800 x 600, so x may be 0
    // to 552 and y 0 to 320.
    EXPECT_TRUE(menu[0] >= 0 && menu[0] + 248 <= 800 && menu[1] >= 0 && menu[1] + 280 <= 600);
    int credits = std::atoi(N(Attribute(Child(system, u"ending"), u"credit")).c_str());
    EXPECT_GT(credits, 0);
    for (int i = 1; i <= credits; ++i) {
        // Builds a name with two digits: 7 gives "ed07" and 12 gives "ed12". The digit arithmetic
        // holds up to 99.
        char16_t picture[8] = {u'e', u'd', char16_t(u'0' + i / 10), char16_t(u'0' + i % 10), 0};
        EXPECT_TRUE(PictureExists(script, picture));
    }
    std::set<std::u16string> modes;
    for (const XmlNode* bgm : system->FindChildren(u"bgm")) {
        modes.insert(Attribute(bgm, u"mode"));
        EXPECT_TRUE(data_.sound->Exists((u"bgm/" + Attribute(bgm, u"name") + u".ogg").c_str()));
    }
    EXPECT_EQ((std::set<std::u16string>{u"title", u"cgmode"}), modes);
    for (const char16_t* table : {u"chr", u"chl"}) {
        const XmlNode* positions = Child(system, table);
        ASSERT_TRUE(positions);
        std::set<std::u16string> letters;
        for (const XmlNode* pos : positions->FindChildren(u"pos")) {
            // Only the first character of a position name counts here; each table needs entries
            // for A, for B and for '*'.
            letters.insert(Upper(Attribute(pos, u"name").substr(0, 1)));
            EXPECT_FALSE(Attribute(pos, u"x").empty());
        }
        EXPECT_TRUE(letters.count(u"A") && letters.count(u"B") && letters.count(u"*")) << N(table);
    }
    const XmlNode* backlog = Child(system, u"backlog");
    ASSERT_TRUE(backlog);
    std::set<char16_t> faces;
    for (const XmlNode* face : backlog->FindChildren(u"face")) {
        faces.insert(Upper(Attribute(face, u"chr"))[0]);
        EXPECT_LT(std::atoi(N(Attribute(face, u"number")).c_str()), 2) << "cells in title/backlogface";
    }
    // A voice is matched to its face by the first letter of the file name, in upper case on both
    // sides, so every voiced line needs a face entry for its letter.
    for (ScriptStateNode* node = group_.GetHead(); node; node = node->GetNext()) {
        if (node->m_nType == SN_VOI && Upper(node->GetArgument(0)) != u"00") {
            EXPECT_TRUE(faces.count(Upper(node->GetArgument(0))[0])) << "no face for " << N(node->GetArgument(0));
        }
    }

    // The album unlocks by the prefixes of GRP pictures the scenario shows; the replay by
    // the scene flags that it sets, which are its labels.
    std::set<std::u16string> prefixes, flags;
    for (ScriptStateNode* node = group_.GetHead(); node; node = node->GetNext()) {
        if (node->m_nType == SN_GRP) prefixes.insert(Upper(std::u16string(node->GetArgument(0)).substr(0, 3)));
        if (node->m_nType == SN_SFS) flags.insert(Upper(node->GetArgument(0)));
    }
    for (const char16_t* screen : {u"cgalbum", u"sceneplay"}) {
        SCOPED_TRACE(N(screen));
        const XmlNode* layout = Child(root.get(), screen);
        ASSERT_TRUE(layout);
        // The size of one entry, shared by the whole screen. It serves twice: to keep each entry's
        // position on the screen and to check that the thumbnail sheet is wide enough.
        int w = std::atoi(N(Attribute(layout, u"width")).c_str()),
            h = std::atoi(N(Attribute(layout, u"height")).c_str());
        std::vector<int> sheet = Numbers(Attribute(layout, u"thumbsize"));
        ASSERT_EQ(2u, sheet.size());
        for (const char16_t* button : {u"exit", u"prev", u"next"}) {
            // Fields 2 and 3 are the button's width and height; 4, 5 and 6, 7 are two places where
            // a box of that size must fit within 800 x 680.
            std::vector<int> b = Numbers(Attribute(layout, button));
            ASSERT_EQ(8u, b.size()) << N(button);
            EXPECT_TRUE(b[4] + b[2] <= 800 && b[5] + b[3] <= 680 && b[6] + b[2] <= 800 && b[7] + b[3] <= 680);
        }
        bool album = std::u16string(screen) == u"cgalbum";
        // The page number restarts for each screen and builds the picture name: the first album
        // page is "title/cg_p1". The entry count runs on over all pages, because a single sheet is
        // checked for all of them.
        int page = 0, entries = 0;
        for (const XmlNode* p : layout->FindChildren(u"page")) {
            ++page;
            std::u16string picture = (album ? u"title/cg_p" : u"title/s_p") + U(std::to_string(page));
            EXPECT_TRUE(PictureExists(script, picture)) << N(picture);
            for (const XmlNode* cg : p->FindChildren(u"cg")) {
                ++entries;
                std::vector<int> pos = Numbers(Attribute(cg, u"pos"));
                ASSERT_EQ(2u, pos.size());
                EXPECT_TRUE(pos[0] >= 0 && pos[0] + w <= 800 && pos[1] >= 0 && pos[1] + h <= 530);
                std::u16string flag = Upper(Attribute(cg, u"flag"));
                // The two screens unlock differently. An album flag must be the three-letter
                // prefix of a shown GRP picture, and the entry's text lists its pictures separated
                // by commas. A replay flag must be set by an SFS command and also be a label, as
                // the scene starts there.
                if (album) {
                    EXPECT_TRUE(prefixes.count(flag)) << "the scenario never shows " << N(flag);
                    std::istringstream pictures(N(cg->GetText()));
                    for (std::string one; std::getline(pictures, one, ',');)
                        for (const std::u16string& layer : GrpLayers(U(one)))
                            EXPECT_TRUE(PictureExists(script, layer)) << N(layer);
                } else {
                    EXPECT_TRUE(flags.count(flag) && LabelFound(flag)) << N(flag);
                }
            }
        }
        EXPECT_GT(page, 0);
        std::vector<uint8_t> bytes = ReadMember(script, album ? u"title/cg_thumb1.png" : u"title/s_thumb1.png");
        std::unique_ptr<PackedDib> thumbs = DecodePng(bytes.data(), bytes.size());
        ASSERT_TRUE(thumbs);
        // The thumbnails begin at x sheet[0] and are w wide, with rows sheet[1] apart. Twelve
        // entries at a row step of 100 need a height of at least 1300, the extra row being the
        // locked one.
        EXPECT_GE(thumbs->Header()->biWidth, sheet[0] + w);
        EXPECT_GE(std::abs(thumbs->Header()->biHeight), (entries + 1) * sheet[1])
            << "a row per entry and the locked row";
    }
}

// A story command that leaves a plain screen behind the text: black, white, a flash, the
// black after the route screen, an ending.
bool LeavesAPlainScreen(const ScriptStateNode* node) {
    switch (node->m_nType) {
    case SN_GRP: return Upper(node->GetArgument(0)) == u"BLACK" || Upper(node->GetArgument(0)) == u"WHITE";
    case SN_FLS:
    case SN_SSL:
    case SN_END:
    case SN_END1:
    case SN_END2: return true;
    default: return false;
    }
}

// Every message stays to be read (the route screen hides the window at once, so a message
// right before it needs its page end) and, after the story's opening on black, has a
// picture behind it.
TEST_P(DemoDataTest, EveryMessageStaysToBeReadOverAPicture) {
    Compile();
    // Two states carried along the story: picture follows what is on screen now, while opened
    // turns true at the first real picture and stays so. Black, message, picture, message passes;
    // a flash and another message after that would fail.
    bool opened = false, picture = false;
    for (ScriptStateNode* node = group_.GetHead(); node; node = node->GetNext()) {
        if (LeavesAPlainScreen(node)) picture = false;
        else if (node->m_nType == SN_GRP || node->m_nType == SN_CHR) opened = picture = true;
        if (node->m_nType != SN_MESSAGE) continue;
        const std::string what =
            "line " + std::to_string(node->m_nLine) + ": " + N(std::u16string(node->GetArgument(0)).substr(0, 20));
        EXPECT_TRUE(picture || !opened) << what << " on a plain screen";
        EXPECT_FALSE(node->GetNext() && node->GetNext()->m_nType == SN_SSL)
            << what << " hidden at once by the route screen";
    }
    // Without this a scenario that never shows a picture would pass, since the check above accepts
    // plain screens until the first one.
    EXPECT_TRUE(opened);
}

// A picture's pixels as 0xAARRGGBB, top row first.
struct Pixels {
    // Both stay 0 when decoding fails, which the size checks of the caller catch. The accessors
    // below don't check their range, so coordinates must lie inside the picture.
    int width = 0, height = 0;
    std::vector<uint32_t> argb;

    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
    int Alpha(int x, int y) const { return static_cast<int>(At(x, y) >> 24); }
    // The plain mean of the three colours, rounded down, with alpha left out: 0xFF3060A8 gives (48
    // + 96 + 168) / 3 = 104. Callers test Alpha separately.
    int Brightness(int x, int y) const {
        uint32_t p = At(x, y);
        return static_cast<int>(((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3);
    }
};

Pixels DecodeRgba(const std::vector<uint8_t>& png) {
    Pixels out;
    std::unique_ptr<PackedDib> dib = DecodePng(png.data(), png.size());
    // Only 32-bit pictures carry the alpha that the checks need; anything else comes back empty.
    if (!dib || dib->Header()->biBitCount != 32) return out;
    out.width = dib->Header()->biWidth;
    out.height = std::abs(dib->Header()->biHeight);
    const bool topDown = dib->Header()->biHeight < 0;
    const uint8_t* bits = dib->Bits();
    out.argb.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Rows of 4-byte pixels need no padding, so the stride is width * 4. In a bottom-up
        // picture of height 816 the top row is stored last, so y 0 reads stored row 815.
        const uint8_t* row = bits + static_cast<size_t>(out.width) * 4 * (topDown ? y : out.height - 1 - y);
        for (int x = 0; x < out.width; ++x) {
            // The bytes of a pixel lie in the order blue, green, red, alpha.
            const uint8_t* p = row + 4 * x;
            out.argb[static_cast<size_t>(y) * out.width + x] =
                uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
    }
    return out;
}

// The parts of "SYSTEM" where the game cuts them: the message frame (800 x 200 at 0, 40)
// whose text view lies at (8, 44)-(776, 184); the side buttons (48 x 24 at 752, 288 + 24 i)
// drawn at x 752 of the window; the choice bars (584 x 40 at 72, 240 + 42 i) that the
// choices, the yes/no box and the notice draw at half strength over the scene.
TEST_P(DemoDataTest, TheWindowPartsKeepTheTextClearAndReadable) {
    const Pixels sheet = DecodeRgba(ReadMember(data_.system.Get(), u"SYSTEM.png"));
    ASSERT_EQ(sheet.width, 800);
    ASSERT_EQ(sheet.height, 816);
    // Turns a row of the frame into a row of the sheet; the frame loops below count from the
    // frame's own top.
    constexpr int kFrameY = 40;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 800; ++x) {
            // Fully transparent pixels may have any colour; the rule holds for the rest, however
            // faint they are.
            const uint32_t rgb = sheet.At(x, kFrameY + y) & 0xFFFFFF;
            if (sheet.Alpha(x, kFrameY + y) != 0 && rgb != 0xFFFFFF && rgb != 0) {
                ADD_FAILURE() << "frame pixel " << x << "," << y
                              << " is neither white nor black: the window colour is ANDed in";
                // Stops at the first bad pixel; one wrong colour could otherwise print up to
                // 160000 failures.
                return;
            }
        }
    // Nothing of the frame's drawing lies on the text view or within 3 pixels of it: each
    // row there is one value.
    for (int y = 44 - 3; y < 184 + 3; ++y)
        for (int x = 8 - 3; x < 776 + 3; ++x)
            if (sheet.At(x, kFrameY + y) != sheet.At(8 - 3, kFrameY + y)) {
                // Each pixel is compared with the one at x 5 of its own row, alpha included, so a
                // shade that changes from row to row passes while a mark within a row doesn't. The
                // area is columns 5 to 778 and rows 41 to 186.
                ADD_FAILURE() << "the frame draws at " << x << "," << y << ", on the text or at its edge";
                return;
            }
    // The frame reaches the window's right edge beside the buttons (window rows 40..160).
    for (int y = 40; y < 160; ++y) EXPECT_GE(sheet.Alpha(799, kFrameY + y), 200) << "row " << y;

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("side button " + std::to_string(i));
        const int bx = 752, by = 288 + 24 * i;
        // The bounds start inside out, so the first lettering pixel sets all four. If none is
        // found the height comes to -1 - 24 + 1 = -24, and the size checks fail as they should.
        int top = 24, bottom = -1, left = 48, right = -1;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 48; ++x) {
                if (x >= 44) {
                    EXPECT_EQ(sheet.Alpha(bx + x, by + y), 0) << "beyond the frame's inner edge at " << x << "," << y;
                }
                // Only fully opaque and bright pixels count as lettering; soft edges and dark
                // outlines don't widen the measured box.
                if (sheet.Alpha(bx + x, by + y) < 255 || sheet.Brightness(bx + x, by + y) < 200) continue;
                top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
                right = std::max(right, x);
            }
        EXPECT_GE(bottom - top + 1, 9) << "lettering high enough to read";
        EXPECT_GE(right - left + 1, 16) << "lettering wide enough to read";
    }

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("choice bar " + std::to_string(i));
        const int bx = 72, by = 240 + 42 * i;
        for (auto [x, y] : {std::pair{0, 0}, {583, 0}, {0, 39}, {583, 39}})
            EXPECT_EQ(sheet.Alpha(bx + x, by + y), 0) << "corner";
        // Bars are 40 high and 42 apart, so rows 40 and 41 separate them. Row 41 is sampled every
        // 8 pixels, and only for the first two bars, which have another one below.
        for (int x = 0; i < 2 && x < 584; x += 8)
            EXPECT_EQ(sheet.Alpha(bx + x, by + 41), 0) << "the gap below, at " << x;
        // Where the text lies the bar is opaque and dark, so that at half strength over a
        // white picture white text still stands out.
        for (int y = 6; y < 34; ++y)
            for (int x = 40; x < 544; ++x)
                if (sheet.Alpha(bx + x, by + y) < 255 || sheet.Brightness(bx + x, by + y) > 56) {
                    // At half strength a bar of brightness 56 over white comes out near (56 + 255)
                    // / 2 = 155, still well below white text at 255. The checked area is columns
                    // 40 to 543 and rows 6 to 33.
                    ADD_FAILURE() << "light or translucent at " << x << "," << y;
                    return;
                }
    }
}

// The lambda gives the two runs readable names in the test output: false is "Archives" and true is
// "Loose".
INSTANTIATE_TEST_SUITE_P(Forms, DemoDataTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& form) { return form.param ? "Loose" : "Archives"; });

}  // namespace
