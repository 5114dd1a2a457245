// Text elements: the conversion of a text with the hero's names put in, its limit, and
// the name fields that hold the names.
#include "game/window/text_element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state/game_state.h"
#include "tests/game/game_fixture.h"

namespace {

// The characters of a list up to its TE_END, and the list's length with the TE_END.
struct Built {
    std::u16string text;
    size_t used;
};

Built Build(const char16_t* text, size_t limit) {
    std::vector<TextElement> elements(limit + 1, TextElement{TE_CHAR, u'?'});  // one guard
    TextElement* end = BuildTextElements(nullptr, elements.data(), limit, text);
    Built b{u"", static_cast<size_t>(end - elements.data())};
    for (size_t i = 0; i < b.used && elements[i].kind == TE_CHAR; ++i)
        b.text += static_cast<char16_t>(elements[i].value);
    if (b.used > 0) {
        EXPECT_EQ(elements[b.used - 1].kind, TE_END);
    }
    EXPECT_EQ(elements[limit].value, u'?') << "wrote past the limit";
    return b;
}

class TextElementTest : public game_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetHeroName(Game().SystemData.HeroFamilyName, u"佐藤");
        SetHeroName(Game().SystemData.HeroGivenName, u"#1太郎#2");  // names are not expanded again
    }
};

TEST_F(TextElementTest, HeroNamesArePutInOnce) {
    struct Case {
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"#2", u"#1太郎#2"}, {u"#1さん", u"佐藤さん"}, {u"#1#2", u"佐藤#1太郎#2"},
        {u"#", u"#"},         {u"#3#", u"#3#"},         {u"##1", u"#佐藤"},
        {u"", u""},           {nullptr, u""},
    };
    for (const Case& c : cases) {
        Built b = Build(c.text, kTextElementLimit);
        EXPECT_EQ(b.text, c.shown) << static_cast<int>(b.used);
        EXPECT_EQ(b.used, b.text.size() + 1);
    }
}

TEST_F(TextElementTest, NeverMoreThanTheLimit) {
    const std::u16string longText(2000, u'あ');
    Built b = Build(longText.c_str(), kTextElementLimit);
    EXPECT_EQ(b.text.size(), 1023u);
    EXPECT_EQ(b.used, 1024u);
    // A name that does not fit whole is cut at the limit, too.
    b = Build(u"ab#2", 6);
    EXPECT_EQ(b.text, u"ab#1太");
    EXPECT_EQ(b.used, 6u);
    b = Build(u"abc", 1);
    EXPECT_EQ(b.text, u"");
    EXPECT_EQ(b.used, 1u);
    b = Build(u"abc", 0);
    EXPECT_EQ(b.used, 0u);
}

TEST(HeroNameTest, NamesAreCutToTheirField) {
    std::u16string field;
    const std::u16string longName(200, u'名');
    SetHeroName(field, longName.c_str());
    EXPECT_EQ(field, longName.substr(0, 63));
    // A surrogate pair that would be cut in half is left out whole.
    std::u16string pairs = std::u16string(62, u'a') + u"\U0001F600";
    SetHeroName(field, pairs.c_str());
    EXPECT_EQ(field, std::u16string(62, u'a'));
    SetHeroName(field, nullptr);
    EXPECT_TRUE(field.empty());
}

}  // namespace
