// "config.xml": the system part into the record, the screens' parts, the number forms, the
// comma splitter, and the errors for what is missing.
#include "game/data/config.h"

#include <gtest/gtest.h>

#include <string>

#include "game/state/game_state.h"
#include "lib/archive.h"
#include "lib/error.h"
#include "lib/xml.h"
#include "platform/text.h"
#include "tests/test_files.h"

namespace {

// A config with every part the game reads; {SYSTEM} is replaced by the system element's body.
const std::string kSystemBody =
    "<name first='Takagi' last='Yuu'/>"
    "<title menu='520,300'/>"
    "<ending credit='12'/>"
    "<bgm mode='title' name='BGM01'/>"
    "<bgm mode='cgmode' name='BGM12'/>"
    "<bgm mode='title' name='BGM02'/>"
    "<bgm mode='other' name='BGM99'/>"
    "<chr><pos name='a' x='-40'/><pos name='*' x='400'/><pos name='C' x='abc'/></chr>"
    "<chl><pos name='c' x=' +120'/></chl>"
    "<backlog><face chr='haruka' number='3'/><face chr='M' number='x'/></backlog>";

// A text that does not parse only records a failure here and still returns null. Callers
// dereference the result at once, so they must pass well-formed XML.
std::unique_ptr<XmlNode> Parse(const std::string& xml) {
    std::unique_ptr<XmlNode> root = LoadXmlFromMemory(xml.data(), static_cast<uint32_t>(xml.size()), XML_TRIM_TEXT);
    EXPECT_TRUE(root) << xml;
    return root;
}

// Callers write *Config(...) inside a call, where the temporary tree lives until the end of that
// full expression. What the call returns must therefore not point into the tree.
std::unique_ptr<XmlNode> Config(const std::string& systemBody) {
    return Parse("<config><system>" + systemBody + "</system></config>");
}

// Error texts are UTF-16. Converting them lets the tests search them with plain literals and print
// them on failure.
std::string Message(const ExceptionHandle& e) {
    return platform::Utf16ToUtf8(e.Message, platform::U16Length(e.Message));
}

// The shared body carries the odd cases itself: a repeated title bgm, an unknown bgm mode, a
// lower-case letter, a '*' position, an x without digits, and a number with a leading space and
// plus sign.
TEST(SystemConfig, FillsTheRecordWithThePartsEdgeCases) {
    ResetGameState();
    LoadSystemConfig(*Config(kSystemBody));
    const GameState& g = Game();
    EXPECT_EQ(g.SystemData.HeroFamilyName, u"Takagi");
    EXPECT_EQ(g.SystemData.HeroGivenName, u"Yuu");
    EXPECT_EQ(g.Config.TitleMenuPos[0], 520);
    EXPECT_EQ(g.Config.TitleMenuPos[1], 300);
    EXPECT_EQ(g.Config.EndingPictureCount, 12);
    EXPECT_EQ(g.Config.TitleBgmName, u"BGM02");  // the later of two title elements
    EXPECT_EQ(g.Config.CgModeBgmName, u"BGM12");
    ASSERT_EQ(g.Config.ChrPositions.size(), 3u);
    // The letter 'a' is stored in upper case, and the rows keep the order of the elements.
    EXPECT_EQ(g.Config.ChrPositions[0].letter, u'A');
    EXPECT_EQ(g.Config.ChrPositions[0].x, -40);
    EXPECT_EQ(g.Config.ChrPositions[1].letter, u'*');
    EXPECT_EQ(g.Config.ChrPositions[1].x, 400);
    EXPECT_EQ(g.Config.ChrPositions[2].x, 0);  // no digits
    ASSERT_EQ(g.Config.ChlPositions.size(), 1u);
    EXPECT_EQ(g.Config.ChlPositions[0].letter, u'C');
    EXPECT_EQ(g.Config.ChlPositions[0].x, 120);
}

// The scan of "10;20" stops at the semicolon: 10 goes into the first field, while the second keeps
// the 77 set beforehand. The two seeded positions must vanish, so the table has three rows and not
// five.
TEST(SystemConfig, TablesAreReplacedAndNumbersThatDoNotReadKeepTheirValue) {
    ResetGameState();
    Game().Config.ChrPositions = {{u'Z', 1}, {u'Y', 2}};
    Game().Config.TitleMenuPos[1] = 77;
    std::string body = kSystemBody;
    body.replace(body.find("520,300"), 7, "10;20");
    LoadSystemConfig(*Config(body));
    EXPECT_EQ(Game().Config.TitleMenuPos[0], 10);
    EXPECT_EQ(Game().Config.TitleMenuPos[1], 77);
    EXPECT_EQ(Game().Config.ChrPositions.size(), 3u);
}

// Of 70 letters 63 remain, and the rest is dropped without an error. The 6 in the replace call is
// the length of "Takagi" and must follow it if the name in kSystemBody changes.
TEST(SystemConfig, HeroNamesAreCutToTheirBuffer) {
    ResetGameState();
    std::string longName(70, 'n');
    std::string body = kSystemBody;
    body.replace(body.find("Takagi"), 6, longName);
    LoadSystemConfig(*Config(body));
    EXPECT_EQ(Game().SystemData.HeroFamilyName.size(), 63u);
}

// Each case damages one spot in the otherwise complete body. The BGM01 case shows that a title bgm
// without a name is an error even though a later, complete title element would have replaced it.
TEST(SystemConfig, WhatIsMissingIsNamedInTheError) {
    struct Case {
        std::string from, to, message;
    } cases[] = {
        {"<name first='Takagi' last='Yuu'/>", "", "the element 'system/name' is missing"},
        {"last='Yuu'", "", "the attribute 'last' of 'system/name' is missing"},
        {"<title menu='520,300'/>", "<title/>", "the attribute 'menu' of 'system/title' is missing"},
        {"<ending credit='12'/>", "", "the element 'system/ending' is missing"},
        {"<bgm mode='cgmode' name='BGM12'/>", "", "'system/bgm' with mode 'cgmode' is missing"},
        {"mode='title' name='BGM01'", "mode='title'", "the attribute 'name' of 'system/bgm' is missing"},
        {"<chl><pos name='c' x=' +120'/></chl>", "", "the element 'system/chl' is missing"},
        {"<pos name='a' x='-40'/>", "<pos name='a'/>", "the attribute 'x' of 'system/chr/pos' is missing"},
    };
    for (const Case& c : cases) {
        ResetGameState();
        std::string body = kSystemBody;
        ASSERT_NE(body.find(c.from), std::string::npos) << c.from;
        // Only the first occurrence is replaced, so a from text must be long enough to pick out
        // the intended element.
        body.replace(body.find(c.from), c.from.size(), c.to);
        try {
            LoadSystemConfig(*Config(body));
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ExceptionHandle& e) {
            EXPECT_NE(Message(e).find(c.message), std::string::npos) << Message(e);
            EXPECT_EQ(e.Type, kErrorTypeError);
        }
        // Nothing of the record changed.
        EXPECT_TRUE(Game().SystemData.HeroFamilyName.empty()) << c.message;
        // In the case without chl, the names and the chr table are well formed, yet they must not
        // reach the record either. The loader therefore has to finish all its checks before it
        // stores anything.
        EXPECT_TRUE(Game().Config.ChrPositions.empty()) << c.message;
    }
    try {
        // With no system element at all, the message names 'system' alone instead of a path below
        // it.
        LoadSystemConfig(*Parse("<config/>"));
        ADD_FAILURE();
    } catch (const ExceptionHandle& e) {
        EXPECT_NE(Message(e).find("'system' is missing"), std::string::npos);
    }
}

// Every number of the layout is held to the range it is used in, up to its ends; one
// outside is an error naming the attribute and its element, whatever part reads it.
TEST(SystemConfig, NumbersOutsideTheirRangeAreNamedInTheError) {
    // The number of entries matters to the thumbsize cases. With two entries, a row pitch of 16383
    // gives 2 * 16383 = 32766, which is accepted, while 16384 gives 32768, one past the upper
    // limit of 32767. Adding a cg here would shift that boundary.
    const std::string album =
        "<cgalbum width='140' height='105' thumbsize='140,105' exit='660,548,100,36,220,600,220,640' "
        "prev='40,548,100,36,0,600,0,640' next='150,548,100,36,110,600,110,640'>"
        "<page><cg pos='95,170' flag='EV1'>EV1</cg><cg pos='330,170' flag='EV2'>EV2</cg></page></cgalbum>";
    // The three readers run in order over one tree, and the first to throw ends the run. A case
    // aimed at the album thus needs a system part that the first two accept.
    auto read = [&](const std::string& system, const std::string& cgalbum) {
        std::unique_ptr<XmlNode> root = Parse("<config><system>" + system + "</system>" + cgalbum + "</config>");
        LoadSystemConfig(*root);
        ReadBacklogFaces(*root);
        ReadAlbumLayout(*root, u"cgalbum");
    };
    // Positions may go from -32768 to 32767, whereas sizes and counts may not be negative. The
    // accepted prev case puts x at the lowest value and the width at the highest, so each number
    // is checked by itself and not their sum.
    struct Case {
        std::string from, to;
        const char* message;  // null: accepted
    } cases[] = {
        {"menu='520,300'", "menu='32767,-32768'", nullptr},
        {"menu='520,300'", "menu='2147483647,-2147483648'", "the attribute 'menu' of 'system/title' is out of range"},
        {"menu='520,300'", "menu='0,32768'", "'system/title' is out of range: \"0,32768\" (number 2 must lie"},
        {"credit='12'", "credit='-1'", "the attribute 'credit' of 'system/ending' is out of range"},
        {"x='-40'", "x='-32769'", "the attribute 'x' of 'system/chr/pos' is out of range"},
        {"x=' +120'", "x='99999999999'", "the attribute 'x' of 'system/chl/pos' is out of range"},
        {"number='3'", "number='-3'", "the attribute 'number' of 'system/backlog/face' is out of range"},
        {"width='140'", "width='32767'", nullptr},
        {"width='140'", "width='40000'", "the attribute 'width' of 'cgalbum' is out of range"},
        {"height='105'", "height='-1'", "the attribute 'height' of 'cgalbum' is out of range"},
        {"thumbsize='140,105'", "thumbsize='-140,105'", "the attribute 'thumbsize' of 'cgalbum' is out of range"},
        {"thumbsize='140,105'", "thumbsize='140,16383'", nullptr},  // the locked row of two entries at 32766
        {"thumbsize='140,105'", "thumbsize='140,16384'", "'thumbsize' of 'cgalbum' is out of range: a row pitch"},
        {"exit='660,548,100,36,220,600,220,640'", "exit='660,548,100,36,220,600,220,-640'",
         "the attribute 'exit' of 'cgalbum' is out of range"},
        {"prev='40,548,100,36,0,600,0,640'", "prev='-32768,548,32767,36,0,600,0,640'", nullptr},
        {"next='150,548,100,36,110,600,110,640'", "next='150,548,100,2147483647,110,600,110,640'",
         "the attribute 'next' of 'cgalbum' is out of range"},
        {"pos='330,170'", "pos='2147483647,-2147483648'", "the attribute 'pos' of 'cgalbum/page/cg' is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string system = kSystemBody, cgalbum = album;
        // The system body is searched first, and anything not found there is taken to belong to
        // the album. A from text found in neither is caught by the assertion below. The reference
        // points at this round's copies, so the next case starts from undamaged text.
        std::string& text = system.find(c.from) != std::string::npos ? system : cgalbum;
        ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
        text.replace(text.find(c.from), c.from.size(), c.to);
        ResetGameState();
        if (!c.message) {
            // An accepted case only has to pass all three readers; the values they store are not
            // compared here.
            EXPECT_NO_THROW(read(system, cgalbum));
            continue;
        }
        try {
            read(system, cgalbum);
            ADD_FAILURE() << "no error for " << c.to;
        } catch (const ExceptionHandle& e) {
            EXPECT_NE(Message(e).find(c.message), std::string::npos) << Message(e);
            EXPECT_EQ(e.Type, kErrorTypeError);
        }
    }
}

// One archive stays open over three stages: no file, a file with unclosed elements, then a good
// one. It is opened while the folder is still empty, so the member must be looked up when it is
// read.
TEST(SystemConfig, TheArchiveMemberMissingOrNotXmlIsAnError) {
    TempFolder dir("config_archive");
    IArchive* archive = OpenFolderArchive(platform::Utf8ToUtf16(dir.Path()).c_str());
    ASSERT_TRUE(archive);
    const char* expected[] = {"file not found", "cannot be read as XML", nullptr};
    const char* contents[] = {nullptr, "<config><system>", nullptr};
    for (int i = 0; i < 2; ++i) {
        if (contents[i]) WriteText(dir / "config.xml", contents[i]);
        try {
            LoadSystemConfig(archive);
            ADD_FAILURE() << expected[i];
        } catch (const ExceptionHandle& e) {
            EXPECT_NE(Message(e).find(expected[i]), std::string::npos) << Message(e);
        }
    }
    // This overwrites the broken file, and the archive already open must deliver the new contents.
    WriteText(dir / "config.xml", "<config><system>" + kSystemBody + "</system></config>");
    ResetGameState();
    LoadSystemConfig(archive);
    EXPECT_EQ(Game().SystemData.HeroGivenName, u"Yuu");
    archive->Release();
}

// Only the first letter of chr counts, in upper case, so haruka becomes H. A number without digits
// reads as 0, but a system part with no backlog element is an error.
TEST(SystemConfig, BacklogFaces) {
    std::vector<BacklogFace> faces = ReadBacklogFaces(*Config(kSystemBody));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].letter, u'H');
    EXPECT_EQ(faces[0].number, 3);
    EXPECT_EQ(faces[1].letter, u'M');
    EXPECT_EQ(faces[1].number, 0);
    EXPECT_THROW(ReadBacklogFaces(*Config("<name/>")), ExceptionHandle);
}

// Attributes with too few numbers are filled up rather than refused. The single 9 of prev sets x
// and leaves y at 0, and the third number of next is the width.
TEST(SystemConfig, AlbumLayoutPagesEntriesAndSheetRows) {
    const std::string xml =
        "<config><system/>"
        "<cgalbum width='x' height='100' thumbsize='150,115' exit='1,2,3,4,5,6,7,8' prev='9' next='1,2,3'>"
        "<page><cg pos='40,60' flag='EV01'>EV01A,EV01B</cg><cg pos='1,1' flag='EV02'>EV02A</cg></page>"
        "<page><cg pos='5,6' flag='EV03'>EV03A,,EV03C</cg></page>"
        "</cgalbum>"
        "<sceneplay width='90' height='60' thumbsize='q' exit='0' prev='0' next='0'>"
        "<page><cg pos='7,8' flag='SCENE01'>ignored</cg></page></sceneplay></config>";
    std::unique_ptr<XmlNode> root = Parse(xml);
    AlbumLayout album = ReadAlbumLayout(*root, u"cgalbum");
    EXPECT_EQ(album.cellWidth, 140);  // no number: the default
    EXPECT_EQ(album.cellHeight, 100);
    EXPECT_EQ(album.hoverColumn, 150);
    EXPECT_EQ(album.rowPitch, 115);
    EXPECT_EQ(album.buttons[AlbumLayout::kExit].hoverY, 8);
    EXPECT_EQ(album.buttons[AlbumLayout::kPrev].x, 9);
    EXPECT_EQ(album.buttons[AlbumLayout::kPrev].y, 0);
    EXPECT_EQ(album.buttons[AlbumLayout::kNext].width, 3);
    ASSERT_EQ(album.pages.size(), 2u);
    ASSERT_EQ(album.pages[0].size(), 2u);
    EXPECT_EQ(album.pages[0][0].x, 40);
    EXPECT_EQ(album.pages[0][0].flag, u"EV01");
    EXPECT_EQ(album.pages[0][0].pictures, (std::vector<std::u16string>{u"EV01A", u"EV01B"}));
    // Sheet rows count on across pages: the first page takes rows 0 and 1, so the first entry of
    // the second page gets row 2.
    EXPECT_EQ(album.pages[1][0].sheetRow, 2);
    EXPECT_EQ(album.pages[1][0].pictures, (std::vector<std::u16string>{u"EV03A", u"", u"EV03C"}));
    EXPECT_EQ(album.entryCount, 3);

    // The same reader serves the other element, with two differences in outcome: the text inside
    // cg yields no pictures here, and the unreadable thumbsize leaves a row pitch of 0.
    AlbumLayout replay = ReadAlbumLayout(*root, u"sceneplay");
    EXPECT_EQ(replay.cellWidth, 90);
    EXPECT_EQ(replay.rowPitch, 0);
    EXPECT_EQ(replay.pages[0][0].flag, u"SCENE01");
    EXPECT_TRUE(replay.pages[0][0].pictures.empty());

    // An element that is present but lacks the rest of its layout is an error, and so is an
    // element that is absent.
    EXPECT_THROW(ReadAlbumLayout(*Parse("<config><cgalbum width='1'/></config>"), u"cgalbum"), ExceptionHandle);
    EXPECT_THROW(ReadAlbumLayout(*root, u"missing"), ExceptionHandle);
}

// There is always one piece more than there are commas. Empty pieces are kept, so an empty text
// gives one empty piece and not an empty list.
TEST(SystemConfig, SplitComma) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {u"EV01A,EV01B", {u"EV01A", u"EV01B"}},
        {u"EV01A", {u"EV01A"}},
        {u"A,,B", {u"A", u"", u"B"}},
        {u"", {u""}},
        {u",", {u"", u""}},
        {u"\u58f0,", {u"\u58f0", u""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitComma(c.text), c.pieces);
}

// The result counts the numbers read, and fields beyond it keep their 8 and 9. A space may precede
// a number but not the comma, so "5 ,6" stops after one. A value too large is clamped to INT32_MAX
// and still counts, and the scan goes on to the 1 behind it.
TEST(SystemConfig, NumberForms) {
    struct Case {
        std::u16string text;
        int read;
        int32_t a, b;
    } cases[] = {
        {u"1,2", 2, 1, 2}, {u" 3, -4", 2, 3, -4}, {u"5 ,6", 1, 5, 9}, {u"x", 0, 8, 9},
        {u"7", 1, 7, 9},   {u"+8,", 1, 8, 9},     {u"-", 0, 8, 9},    {u"99999999999,1", 2, INT32_MAX, 1},
    };
    for (const Case& c : cases) {
        int32_t f[2] = {8, 9};
        EXPECT_EQ(ScanConfigInts(c.text, f, 2), c.read) << platform::Utf16ToUtf8(c.text);
        EXPECT_EQ(f[0], c.a);
        EXPECT_EQ(f[1], c.b);
    }
    // A single number is read up to the first character that does not fit, so "  12px" gives 12.
    // Here a text without digits gives 0, whereas the scan above leaves the field alone.
    EXPECT_EQ(ConfigTextToInt(u"-40"), -40);
    EXPECT_EQ(ConfigTextToInt(u"  12px"), 12);
    EXPECT_EQ(ConfigTextToInt(u"px"), 0);
    EXPECT_EQ(ConfigTextToInt(u"-99999999999"), INT32_MIN);
}

}  // namespace
