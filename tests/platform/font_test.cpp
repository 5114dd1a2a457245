#include "platform/font.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// One pinned file from the Debian package, so results do not depend on other fonts.
const platform::FontLocation kMincho = {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 0};

TEST(FontFaces, WindowsJapaneseNamesResolveToInstalledFaces) {
    struct Case {
        std::u16string name;
        std::string fileContains;
        std::u16string family;  // as the font list names it
    } cases[] = {
        {u"ＭＳ 明朝", "ipam", u"IPA明朝"},
        {u"ＭＳ ゴシック", "ipag", u"IPAゴシック"},
        {u"ＭＳ Ｐゴシック", "ipagp", u"IPA Pゴシック"},
        {u"IPAゴシック", "ipag", u"IPAゴシック"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ResolveFontFamily(c.name), c.family);
        platform::FontLocation loc;
        ASSERT_TRUE(platform::ResolveFontFace(c.name, &loc));
        // Debian links its default Japanese faces to the IPA files.
        char* real = realpath(loc.path.c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        std::string file = real;
        free(real);
        EXPECT_NE(file.find("/" + c.fileContains + ".ttf"), std::string::npos) << file;
    }
    platform::FontLocation fallback;
    EXPECT_TRUE(platform::ResolveFontFace(u"No Such Face 123", &fallback));
    EXPECT_FALSE(fallback.path.empty());
}

TEST(FontFaces, ListHoldsOnlyFixedPitchJapaneseFaces) {
    std::vector<std::u16string> faces = platform::ListFixedPitchJapaneseFaces();
    ASSERT_FALSE(faces.empty());
    EXPECT_NE(std::find(faces.begin(), faces.end(), u"IPA明朝"), faces.end());
    EXPECT_EQ(std::find(faces.begin(), faces.end(), u"IPA P明朝"), faces.end());
    // Each listed family opens, has kana, and sets Latin letters at half the kana's width.
    for (const std::u16string& name : faces) {
        // A listed face is found under the name the list gives it.
        EXPECT_EQ(platform::ResolveFontFamily(name), name);
        platform::FontLocation loc;
        ASSERT_TRUE(platform::ResolveFontFace(name, &loc));
        std::unique_ptr<platform::FontFace> face = platform::FontFace::Open(loc, 32);
        ASSERT_TRUE(face);
        const int kana = face->MeasureAdvance(U'あ');
        EXPECT_GE(kana, 24);
        EXPECT_NEAR(face->MeasureAdvance(U'i'), kana / 2.0, 1.0);
        EXPECT_EQ(face->MeasureAdvance(U'i'), face->MeasureAdvance(U'W'));
    }
}

TEST(FontFace, CellHeightPlacesTheGlyphInsideTheCell) {
    std::unique_ptr<platform::FontFace> face = platform::FontFace::Open(kMincho, 24);
    ASSERT_TRUE(face);
    // The cell is a little taller than the em: a full-width character advances by the
    // em, ASCII by half of it.
    int full = face->MeasureAdvance(U'あ');
    EXPECT_GE(full, 20);
    EXPECT_LE(full, 24);
    EXPECT_NEAR(face->MeasureAdvance(U'A'), full / 2, 1);

    std::vector<uint8_t> buf(40 * 30, 0);
    ASSERT_TRUE(face->DrawGlyphMask(U'■', buf.data(), 40, 40, 30, 4, 3, 15));
    int minY = 99, maxY = -1, count = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (buf[y * 40 + x]) {
                EXPECT_EQ(buf[y * 40 + x], 15);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                ++count;
            }
    EXPECT_GT(count, 100);
    EXPECT_GE(minY, 3);
    EXPECT_LT(maxY, 3 + 24);

    // A blank changes nothing; a glyph far outside the buffer is clipped away.
    std::vector<uint8_t> blank(40 * 30, 0);
    face->DrawGlyphMask(U' ', blank.data(), 40, 40, 30, 0, 0, 15);
    face->DrawGlyphMask(U'あ', blank.data(), 40, 40, 30, -100, 500, 15);
    EXPECT_EQ(std::count(blank.begin(), blank.end(), 0), 40 * 30);
}

TEST(FontFace, GlyphsDrawTheSameAfterManyOthers) {
    // Rendered glyphs are kept; past the cache's size they are rendered again, alike.
    std::unique_ptr<platform::FontFace> face = platform::FontFace::Open(kMincho, 20);
    ASSERT_TRUE(face);
    auto draw = [&](char32_t code) {
        std::vector<uint8_t> buf(24 * 24, 0);
        face->DrawGlyphMask(code, buf.data(), 24, 24, 24, 1, 1, 1);
        return buf;
    };
    const std::vector<uint8_t> first = draw(U'猫');
    EXPECT_GT(std::count(first.begin(), first.end(), 1), 40);
    EXPECT_EQ(draw(U'猫'), first);
    for (char32_t c = 0x4E00; c < 0x4E00 + 1500; ++c) face->MeasureAdvance(c);
    EXPECT_EQ(draw(U'猫'), first);

    // The 32-bit form writes the whole value into the same pixels.
    std::vector<uint32_t> wide(24 * 24, 7);
    face->DrawGlyphMask32(U'猫', reinterpret_cast<uint8_t*>(wide.data()), 24 * 4, 24, 24, 1, 1, 0xA1B2C3D4u);
    for (size_t i = 0; i < wide.size(); ++i) ASSERT_EQ(wide[i], first[i] ? 0xA1B2C3D4u : 7u) << i;
}

// What the start-up check asks of the message font: every character has a glyph.
TEST(FontFaces, CoverageOfAText) {
    const platform::FontLocation latin = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0};
    const platform::FontLocation notAFont = {"/etc/hostname", 0};
    struct Case {
        platform::FontLocation face;
        std::u16string text;
        bool covered;
    } cases[] = {
        {kMincho, u"あア日本、。「」", true},
        {kMincho, u"", true},
        {kMincho, u"あ\uE000", false},  // a private-use character it has no glyph for
        {latin, u"Lumivale", true},
        {latin, u"Lumivale あ", false},
        {notAFont, u"a", false},
    };
    for (const Case& c : cases) {
        if (c.face.path == latin.path && access(latin.path.c_str(), R_OK) != 0) continue;  // no DejaVu here
        EXPECT_EQ(platform::FaceCoversText(c.face, c.text), c.covered) << c.face.path;
    }
}

TEST(FontFace, RefusesWhatIsNotAFont) {
    EXPECT_FALSE(platform::FontFace::Open({"/etc/hostname", 0}, 16));
    EXPECT_FALSE(platform::FontFace::Open(kMincho, 0));
}

}  // namespace
