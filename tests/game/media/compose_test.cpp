// Pictures by base name and the compositions: the layer names a GRP or character name
// gives, and what the composed picture holds, pixel by pixel, for layers of every kind.
#include "game/media/compose.h"

#include <gtest/gtest.h>

#include "app/frame.h"
#include "app/input.h"
#include "dxdraw/surface.h"
#include "dxdraw/view.h"
#include "game/media/picture.h"
#include "platform/headless/input_headless.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "tests/game/game_fixture.h"

namespace {

using DxDraw::DxSurface;
using game_test::GameTest;

std::vector<std::u16string> Names(const std::vector<ComposeLayer>& layers) {
    std::vector<std::u16string> names;
    for (const ComposeLayer& l : layers) names.push_back(l.name);
    return names;
}

TEST(ComposeNames, GrpNamesGiveTheBaseThenOneLayerPerPosition) {
    struct Case {
        std::u16string name;
        std::vector<std::u16string> layers;
    } cases[] = {
        {u"ABC1020", {u"ABC0000", u"ABC1000", u"ABC0020"}},
        {u"ABC0000", {u"ABC0000"}},
        {u"ABC0A00", {u"ABC0000", u"ABC0A00"}},
        {u"ABC100002", {u"ABC000000", u"ABC100000", u"ABC000002"}},
        {u"ABC10200", {}},
        {u"AB", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(GrpLayers(c.name)), c.layers) << platform::Utf16ToUtf8(c.name);
        for (const ComposeLayer& l : GrpLayers(c.name)) EXPECT_EQ(l.x, 0);
    }
}

TEST(ComposeNames, CharacterNamesAndTheirPositions) {
    const std::vector<CharacterPosition> aAt120 = {{u'A', 120}};
    auto layers = CharacterLayers(u"a010203", aAt120);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].name, u"H010000");
    EXPECT_EQ(layers[0].x, 0);
    EXPECT_EQ(layers[1].name, u"a000200");
    EXPECT_EQ(layers[1].x, 120);
    EXPECT_EQ(layers[2].name, u"a000003");
    EXPECT_EQ(layers[2].x, 120);
    EXPECT_TRUE(CharacterLayers(u"a000000", aAt120).empty());
    EXPECT_TRUE(CharacterLayers(u"a0102", aAt120).empty());

    struct Case {
        std::vector<CharacterPosition> table;
        char16_t letter;
        int32_t x;
    } cases[] = {
        {{{u'*', 40}, {u'A', 120}}, u'A', 40},
        {{{u'*', 40}, {u'A', 120}}, u'q', 40},
        {{{u'A', 120}, {u'*', 40}}, u'a', 120},
        {{{u'B', -40}}, u'b', -40},
        {{{u'B', 60}}, u'C', 0},
        {{}, u'A', 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CharacterX(c.table, c.letter), c.x) << static_cast<char>(c.letter);
}

// B, G, R, T of a pixel.
std::vector<int> PixelAt(DxSurface* s, int x, int y) {
    const uint8_t* p = s->PixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
}

class ComposeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ClearPictureCache();
        scenePicture.Reset(DxDraw::CreateSurface(32));
        scenePicture->Create(800, 600);
        scenePicture->Fill(nullptr, 0x000000, 255);
        Game().Scene.ScenePicture = scenePicture.Get();
        platform::SetMessageBoxHost(&host);
        host.SetAnswers("");
        before = host.Shown().size();
    }
    void TearDown() override {
        Game().Config.ChrPositions.clear();
        ClearPictureCache();
        platform::SetMessageBoxHost(nullptr);
        GameTest::TearDown();
    }
    void UseArchive(const game_test::Members& members) {
        archive = game_test::MakeArchive("compose.dpk", members);
        ASSERT_TRUE(archive);
        Game().Session.ScriptArchive = archive.Get();
    }
    std::vector<std::u16string> NewBoxTexts() {
        std::vector<std::u16string> texts;
        for (size_t i = before; i < host.Shown().size(); ++i) {
            EXPECT_EQ(host.Shown()[i].caption, u"エラー");
            texts.push_back(host.Shown()[i].text);
        }
        return texts;
    }

    ComPtr<IArchive> archive;
    ComPtr<DxSurface> scenePicture;  // the staging picture the compositions draw into
    platform::HeadlessMessageBoxHost& host = platform::GetHeadlessMessageBoxHost();
    size_t before = 0;
};

// A PNG base, a PNG layer transparent on its right half and a JPEG layer: the JPEG comes
// out in its own colours and opaque on the 32-bit picture; transparency leaves what lies
// below; a missing layer is reported and passed over.
TEST_F(ComposeTest, GrpLayersOfEveryKindLandOnTheStagingPicture) {
    UseArchive({{"ABC0000.png", game_test::SolidPng(16, 4, 200, 0, 0)},
                {"ABC1000.png", game_test::SolidPng(8, 4, 0, 200, 0, 4)},
                {"ABC0020.jpg", game_test::SolidJpeg(2, 2, 40, 80, 160)}});
    ComposeGrpImage(u"ABC1320");
    DxSurface* s = Game().Scene.ScenePicture;
    std::vector<int> jpeg = PixelAt(s, 0, 0);
    EXPECT_NEAR(jpeg[0], 160, 3);
    EXPECT_NEAR(jpeg[1], 80, 3);
    EXPECT_NEAR(jpeg[2], 40, 3);
    EXPECT_EQ(jpeg[3], 0);
    EXPECT_EQ(PixelAt(s, 2, 0), (std::vector<int>{0, 200, 0, 0}));    // the green layer's opaque half
    EXPECT_EQ(PixelAt(s, 5, 0), (std::vector<int>{0, 0, 200, 255}));  // its transparent half over the base
    EXPECT_EQ(PixelAt(s, 12, 3), (std::vector<int>{0, 0, 200, 0}));
    EXPECT_EQ(PixelAt(s, 20, 0), (std::vector<int>{0, 0, 0, 0}));  // outside every layer
    EXPECT_EQ(NewBoxTexts(), std::vector<std::u16string>{u"GRP:画像ファイル ABC0300 がありません。"});
}

TEST_F(ComposeTest, CharacterLayersAtTheTablesPosition) {
    UseArchive({{"H010000.png", game_test::SolidPng(200, 2, 10, 10, 10)},
                {"a000200.png", game_test::SolidPng(4, 2, 0, 0, 250)}});
    Game().Config.ChrPositions = {{u'A', 120}};
    ComposeCharacterImage(u"a010203", 3);
    DxSurface* s = Game().Scene.ScenePicture;
    EXPECT_EQ(PixelAt(s, 119, 0), (std::vector<int>{10, 10, 10, 0}));
    EXPECT_EQ(PixelAt(s, 120, 1), (std::vector<int>{250, 0, 0, 0}));
    EXPECT_EQ(PixelAt(s, 124, 1), (std::vector<int>{10, 10, 10, 0}));
    // The CHL table is empty: x 0, and the label names the command.
    ComposeCharacterImage(u"a000200", 4);
    EXPECT_EQ(PixelAt(s, 0, 0), (std::vector<int>{250, 0, 0, 0}));
    EXPECT_EQ(NewBoxTexts(), std::vector<std::u16string>{u"CHR:画像ファイル a000003 がありません。"});
}

// The JPEG is tried first; once it exists a damaged one is an error, even quietly, and
// the PNG beside it is never taken. The layers before it stay drawn.
TEST_F(ComposeTest, ADamagedJpegBesideAGoodPngRaisesTheJpegError) {
    std::vector<uint8_t> damaged = game_test::SolidJpeg(8, 8, 1, 2, 3);
    damaged.resize(damaged.size() / 3);
    std::fill(damaged.begin() + 2, damaged.end(), 0x5A);
    UseArchive({{"XYZ0000.png", game_test::SolidPng(4, 4, 0, 200, 0)},
                {"XYZ1000.jpg", damaged},
                {"XYZ1000.png", game_test::SolidPng(4, 4, 200, 200, 200)}});
    for (int quiet : {0, 1}) {
        try {
            ComPtr<DxSurface> s(LoadScriptImage(archive.Get(), u"XYZ1000", quiet));
            ADD_FAILURE() << "no error";
        } catch (const ExceptionHandle& e) {
            EXPECT_EQ(std::u16string(e.Message), u"Script Error: JPEG decode error 'XYZ1000'.");
            EXPECT_EQ(std::u16string(e.Source), u"script/scr_gui");
        }
    }
    EXPECT_THROW(ComposeGrpImage(u"XYZ1000"), ExceptionHandle);
    EXPECT_EQ(PixelAt(Game().Scene.ScenePicture, 1, 1), (std::vector<int>{0, 200, 0, 0}));
}

// The formats are tried in order and the first member that exists decides, damaged or not.
TEST_F(ComposeTest, TheFirstFormatPresentDecidesAndItsDamageIsReported) {
    std::vector<uint8_t> junk(64, 0x33);
    UseArchive({{"t.tif", junk},
                {"t.png", game_test::SolidPng(2, 2, 1, 1, 1)},
                {"p.png", junk},
                {"p.bmp", velm_test::MakeBmp(1, 1, 24, {}, {{1, 2, 3}})},
                {"b.bmp", junk},
                {"g.bmp", velm_test::MakeBmp(2, 1, 24, {}, {{10, 20, 30, 40, 50, 60}})}});
    struct Case {
        const char16_t* name;
        const char16_t* error;
    } cases[] = {
        {u"t", u"Script Error: file not found 't.tif'."},
        {u"p", u"LoadSurfaceArchive_Dx: file not found 'p.png'.\n"},
        {u"b", u"Script Error: file not found 'b.bmp'."},
    };
    for (const Case& c : cases) {
        try {
            ComPtr<DxSurface> s(LoadScriptImage(archive.Get(), c.name, 1));
            ADD_FAILURE() << "no error";
        } catch (const ExceptionHandle& e) {
            EXPECT_EQ(std::u16string(e.Message), c.error);
        }
    }
    ComPtr<DxSurface> bmp(LoadScriptImage(archive.Get(), u"g", 0));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->GetBpp(), 32);
    EXPECT_EQ(PixelAt(bmp.Get(), 1, 0), (std::vector<int>{40, 50, 60, 0}));
}

// Every picture comes out 32-bit, the depth of every target: a JPEG in its own colours (not
// cut to 5 bits a channel) and opaque, a JPEG decoded ahead too. The 16-bit decoder stays
// for its own callers.
TEST_F(ComposeTest, LoadScriptImageDepthsAndMissingPictures) {
    const std::vector<uint8_t> jpegFile = game_test::SolidJpeg(4, 4, 9, 100, 203);
    UseArchive({{"pic.jpg", jpegFile}, {"sys/parts.png", game_test::SolidPng(3, 3, 1, 1, 1)}});
    PrefetchScriptImage(archive.Get(), u"pic");
    for (int load = 0; load < 2; ++load) {
        ComPtr<DxSurface> jpeg(LoadScriptImage(archive.Get(), u"pic", 0));
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(jpeg->GetBpp(), 32);
        std::vector<int> pixel = PixelAt(jpeg.Get(), 3, 3);
        EXPECT_NEAR(pixel[0], 203, 2);
        EXPECT_NEAR(pixel[1], 100, 2);
        EXPECT_NEAR(pixel[2], 9, 2);
        EXPECT_EQ(pixel[3], 0);
    }
    ComPtr<DxSurface> narrow(DecodePictureToSurface16(jpegFile.data(), jpegFile.size()));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->GetBpp(), 16);
    const std::vector<uint8_t> notJpeg(16, 0x33);
    EXPECT_EQ(DecodePictureToSurface16(notJpeg.data(), notJpeg.size()), nullptr);
    ComPtr<DxSurface> png(LoadScriptImage(archive.Get(), u"SYS/PARTS", 0));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->GetBpp(), 32);
    EXPECT_EQ(LoadScriptImage(archive.Get(), u"none", 1), nullptr);
    try {
        LoadScriptImage(archive.Get(), u"none", 0);
        ADD_FAILURE() << "no error";
    } catch (const ExceptionHandle& e) {
        EXPECT_EQ(std::u16string(e.Message), u"Script Error: file not found 'none'.");
    }
    // The layer path too; a second load is the cached layer itself.
    ComPtr<DxSurface> layer(LoadScriptLayer(archive.Get(), u"pic"));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetBpp(), 32);
    ComPtr<DxSurface> again(LoadScriptLayer(archive.Get(), u"PIC"));
    EXPECT_EQ(again.Get(), layer.Get());
    ClearPictureCache();
    EXPECT_EQ(layer->GetRefCount(), 2);
}

// A picture decoded ahead is what the next load gives (once: the load after decodes anew);
// one that failed ahead is loaded again where it is shown, with its error; a kept one is
// handed back itself. The game's end lets go of what was not taken.
TEST_F(ComposeTest, PicturesDecodedAheadOrKeptAreTakenByTheNextLoad) {
    std::vector<uint8_t> cut = game_test::SolidPng(64, 64, 1, 2, 3);
    cut.resize(cut.size() / 2);
    UseArchive({{"sheet.png", game_test::SolidPng(6, 5, 30, 60, 90)},
                {"bad.png", std::vector<uint8_t>(40, 0x33)},
                {"cut.png", cut}});
    PrefetchScriptImage(archive.Get(), u"sheet");
    PrefetchScriptImage(archive.Get(), u"SHEET");  // the same picture: one decode
    PrefetchScriptImage(archive.Get(), u"none");
    PrefetchScriptImage(archive.Get(), u"bad");
    PrefetchScriptImage(archive.Get(), u"cut");
    ComPtr<DxSurface> ahead(LoadScriptImage(archive.Get(), u"Sheet", 0));
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->GetRefCount(), 1);
    EXPECT_EQ(ahead->GetWidth(), 6);
    EXPECT_EQ(PixelAt(ahead.Get(), 5, 4), (std::vector<int>{90, 60, 30, 0}));
    ComPtr<DxSurface> anew(LoadScriptImage(archive.Get(), u"sheet", 0));
    EXPECT_NE(anew.Get(), ahead.Get());
    EXPECT_EQ(LoadScriptImage(archive.Get(), u"none", 1), nullptr);
    EXPECT_THROW(LoadScriptImage(archive.Get(), u"none", 0), ExceptionHandle);
    EXPECT_THROW(LoadScriptImage(archive.Get(), u"bad", 1), ExceptionHandle);
    // The library's error box comes once, from the load where the picture is shown.
    EXPECT_EQ(host.Shown().size(), before);
    EXPECT_THROW(LoadScriptImage(archive.Get(), u"cut", 1), ExceptionHandle);
    ASSERT_EQ(host.Shown().size(), before + 1);
    EXPECT_EQ(host.Shown().back().caption, u"libpng error");

    KeepScriptImage(archive.Get(), u"sheet", ahead.Get());
    EXPECT_EQ(ahead->GetRefCount(), 2);
    ComPtr<DxSurface> kept(LoadScriptImage(archive.Get(), u"sheet", 0));
    EXPECT_EQ(kept.Get(), ahead.Get());
    KeepScriptImage(archive.Get(), u"sheet", ahead.Get());
    PrefetchScriptImage(archive.Get(), u"none");
    DropPrefetchedPictures();
    EXPECT_EQ(ahead->GetRefCount(), 2);  // this test's two holders
}

// More pictures asked for at once than there are workers: those still waiting their turn
// when taken are decoded by the load itself, the others waited for; either way each load
// has its own picture. The game's end drops what is still waiting or not taken.
TEST_F(ComposeTest, ManyPicturesDecodedAheadEachGoToItsOwnLoad) {
    constexpr int kCount = 12;
    game_test::Members members;
    for (int i = 0; i < kCount; ++i)
        members.push_back({"p" + std::to_string(i) + ".png", game_test::SolidPng(200, 150, static_cast<uint8_t>(i * 20),
                                                                                 7, static_cast<uint8_t>(250 - i))});
    UseArchive(members);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kCount; ++i)
            PrefetchScriptImage(archive.Get(), platform::Utf8ToUtf16("p" + std::to_string(i)).c_str());
        // The last asked for first: it is the likeliest to be still waiting.
        for (int i = kCount - 1; i >= (round == 0 ? 0 : kCount / 2); --i) {
            ComPtr<DxSurface> picture(
                LoadScriptImage(archive.Get(), platform::Utf8ToUtf16("p" + std::to_string(i)).c_str(), 0));
            ASSERT_TRUE(picture) << i;
            EXPECT_EQ(picture->GetRefCount(), 1) << i;
            EXPECT_EQ(PixelAt(picture.Get(), 199, 149), (std::vector<int>{250 - i, 7, i * 20, 0})) << i;
        }
        DropPrefetchedPictures();
    }
}

// The CG view shows the picture over everything until a click: left gives 1 (also with
// the right button in the same frame), right gives 0; afterwards nothing is left on screen.
TEST_F(ComposeTest, TheCgViewEndsOnAClick) {
    UseArchive({{"CGA0000.png", game_test::SolidPng(4, 4, 1, 2, 3)}});
    struct Case {
        const char* input;
        int result;
    } cases[] = {{"3: buttons=L,R\n", 1}, {"2: buttons=R\n", 0}, {"1: buttons=L\n", 1}};
    for (const Case& c : cases) {
        platform::HeadlessInputSource source;
        std::string error;
        ASSERT_TRUE(source.LoadScript(c.input, &error)) << error;
        InputConfig config;
        config.Init();
        config.m_pSource = &source;
        ASSERT_EQ(InputInit(&config), 1);
        ssGroup screen;
        Game().Session.ScreenView = &screen;
        EXPECT_EQ(ComposeCgModeImage(u"CGA0000"), c.result) << c.input;
        EXPECT_EQ(screen.GetFirstChild(), nullptr);
        InputShutdown();
        Game().Session.ScreenView = nullptr;
    }
    EXPECT_TRUE(NewBoxTexts().empty());
}

}  // namespace
