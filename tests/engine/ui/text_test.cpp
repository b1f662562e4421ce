/*
 * Checks text from UTF-8 bytes to atlas texels: measuring, decoding, line breaking, alignment,
 * glyph packing and text components read from a level. Expected line widths are measured with the
 * same font, so they follow the font file instead of being fixed numbers. Tables of cases reuse
 * one layout or buffer, which also checks that a rebuild replaces the earlier content. One test
 * counts operator new calls around a repeated frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/level/Level.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"
#include "platform/screen.h"
#include "platform/ui.h"
#include "support/TestWorld.h"

namespace {

using engine::TextLayout;
using engine::TextLayoutSettings;
using platform::Text;
using platform::Vector2;
using HAlign = platform::Text::HorizontalAlignment;
using VAlign = platform::Text::VerticalAlignment;

constexpr int kSize = 40;

engine::Font& DefaultFont() {
  engine::Font* font = engine::Font::Find(Text::kDefaultFont);
  if (!font) throw std::runtime_error("the default font is not in the build's content/fonts");
  return *font;
}

float Width(const char* text, int pixelSize = kSize) { return Text::Measure(text, static_cast<float>(pixelSize)).x; }

// The lines of a layout as strings (the test strings are ASCII).
std::vector<std::string> LinesOf(const TextLayout& layout) {
  std::vector<std::string> lines;
  for (const engine::LaidLine& line : layout.Lines()) {
    std::string text;
    // A line is a range in the layout's one glyph array, so indexing starts at firstGlyph. A blank
    // line has glyphCount 0 and gives an empty string, as the "a\n\nb" case expects.
    for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
      text.push_back(static_cast<char>(layout.Glyphs()[static_cast<size_t>(g)].character));
    }
    lines.push_back(text);
  }
  return lines;
}

TEST(TextMeasure, KerningPullsAPairTogetherOnlyWhereTheFontSaysSo) {
  struct Case {
    const char* pair;
    const char* first;
    const char* second;
    bool kerned;
  };
  // HH is the control: a pair without kerning must measure exactly the sum of its two single
  // widths, while a kerned pair must come out narrower.
  const Case cases[] = {{"AV", "A", "V", true}, {"To", "T", "o", true}, {"HH", "H", "H", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    const float apart = Width(c.first) + Width(c.second);
    if (c.kerned) {
      EXPECT_LT(Width(c.pair), apart);
    } else {
      EXPECT_EQ(Width(c.pair), apart);
    }
  }
}

TEST(TextMeasure, SizesFollowTheFontSizeAndTheScaleInTheCallersUnits) {
  const Vector2 small = Text::Measure("Hello", 20);
  const Vector2 large = Text::Measure("Hello", 80);
  EXPECT_NEAR(large.x / small.x, 4.0f, 0.25f);
  EXPECT_NEAR(large.y / small.y, 4.0f, 0.25f);
  // 80 units on a canvas of half a pixel per unit are drawn at 40 pixels, and measured in units.
  const Vector2 halfScale = Text::Measure("Hello", 80, 0, 0.5f);
  EXPECT_NEAR(halfScale.x, Text::Measure("Hello", 40).x / 0.5f, 0.01f);
  // Two lines are one line height taller than one.
  engine::Font& font = DefaultFont();
  // Subtracting the one-line height cancels the ascender and descender and leaves just the step
  // between baselines.
  EXPECT_EQ(Text::Measure("Hi\nHi", kSize).y - Text::Measure("Hi", kSize).y, font.Lines(kSize).lineHeight);
  // Empty text has no height either, not even one line's. An unknown font also gives a zero size
  // instead of an error.
  EXPECT_EQ(Text::Measure("", kSize), Vector2());
  EXPECT_EQ(Text::Measure("Hi", kSize, 0, 1, "no-such-font.ttf"), Vector2());
}

TEST(TextLayout, LinesBreakAtLineBreaksAndWrapAtSpacesWithinTheWidth) {
  engine::Font& font = DefaultFont();
  const float twoWords = Width("aa aa");
  struct Case {
    const char* text;
    float maxWidth;
    std::vector<std::string> lines;
  };
  // A maxWidth of 0 means no wrapping. The limit is inclusive: "aa aa" fits a width equal to its
  // own, and one pixel less leaves one word per line. A \r\n pair is one break, and a break at the
  // end of the text opens a last, empty line.
  const Case cases[] = {
      {"aa aa aa", 0, {"aa aa aa"}},
      {"aa aa aa", twoWords, {"aa aa", "aa"}},
      {"aa aa aa", twoWords - 1, {"aa", "aa", "aa"}},
      // The spaces where a line wraps are dropped, not carried to the next line.
      {"aa    aa", Width("aa"), {"aa", "aa"}},
      // A word wider than the whole width breaks between characters.
      {"abcdefgh", Width("abcd"), {"abcd", "efgh"}},
      {"a\nb", 0, {"a", "b"}},
      {"a\r\nb", 0, {"a", "b"}},
      {"a\n\nb", 0, {"a", "", "b"}},
      {"a\n", 0, {"a", ""}},
      {"aa aa\naa aa", twoWords, {"aa aa", "aa aa"}},
  };
  TextLayout layout;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayoutSettings settings;
    settings.pixelSize = kSize;
    settings.maxWidth = c.maxWidth;
    layout.Build(font, c.text, settings, {0, 0, c.maxWidth, 0});
    EXPECT_EQ(LinesOf(layout), c.lines);
    if (c.maxWidth > 0) {
      for (const engine::LaidLine& line : layout.Lines()) EXPECT_LE(static_cast<float>(line.width), c.maxWidth);
    }
  }
}

TEST(TextLayout, LinesAlignInTheirBoxOnWholePixels) {
  engine::Font& font = DefaultFont();
  const engine::LineMetrics& metrics = font.Lines(kSize);
  // The fractional left edge makes rounding visible: a left-aligned line must start at 100, not
  // 100.25. Y points up, so the top edge is 200 + 150 = 350.
  const platform::Rect box{100.25f, 200, 300, 150};
  struct Case {
    HAlign horizontal;
    VAlign vertical;
    int x;
    int firstBaseline;
  };
  TextLayout layout;
  TextLayoutSettings settings;
  settings.pixelSize = kSize;
  layout.Build(font, "Wide line\nab", settings, box);
  ASSERT_EQ(layout.Lines().size(), 2u);
  const int width = layout.Lines()[1].width;
  // Two lines take the ascender above the first baseline, one line height between baselines and
  // the descender below the second. The descender is negative, so subtracting it adds its depth.
  const int height = metrics.ascender - metrics.descender + metrics.lineHeight;
  ASSERT_EQ(layout.Size().y, static_cast<float>(height));
  const Case cases[] = {
      {HAlign::Left, VAlign::Top, 100, 350 - metrics.ascender},
      {HAlign::Center, VAlign::Middle, static_cast<int>(std::lround(100.25f + (300 - width) / 2.0f)),
       static_cast<int>(std::lround(275 + height / 2.0f)) - metrics.ascender},
      {HAlign::Right, VAlign::Bottom, static_cast<int>(std::lround(400.25f - static_cast<float>(width))),
       200 + height - metrics.ascender},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(platform::EnumName(c.horizontal)) + " " + std::string(platform::EnumName(c.vertical)));
    settings.horizontal = c.horizontal;
    settings.vertical = c.vertical;
    layout.Build(font, "Wide line\nab", settings, box);
    const engine::LaidLine& second = layout.Lines()[1];
    EXPECT_EQ(second.x, c.x);
    EXPECT_EQ(layout.Lines()[0].baseline, c.firstBaseline);
    EXPECT_EQ(second.baseline, c.firstBaseline - metrics.lineHeight);
    // Glyph positions are absolute, so the line's first glyph starts at the line's own x.
    EXPECT_EQ(layout.Glyphs()[static_cast<size_t>(second.firstGlyph)].x, second.x);
  }
}

TEST(TextUtf8, MultiByteCharactersAreOneGlyphEachAndBadBytesAreReplacementCharacters) {
  struct Case {
    const char* bytes;
    std::u32string characters;
  };
  // The first string holds sequences of one to four bytes, ten bytes for four characters. Each bad
  // byte turns into its own U+FFFD and decoding goes on at the next, so the b after \xFF survives.
  // That literal is split because a b straight after \xFF would be read as another hex digit.
  const Case cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
      {"a\xFF" "b", U"a\uFFFD" "b"},
      {"\x80", U"\uFFFD"},                     // a continuation byte alone
      {"\xE2\x82", U"\uFFFD\uFFFD"},           // cut short
      {"\xC0\xAF", U"\uFFFD\uFFFD"},           // overlong "/"
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  std::vector<char32_t> decoded;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    engine::DecodeUtf8(c.bytes, decoded);
    EXPECT_EQ(std::u32string(decoded.begin(), decoded.end()), c.characters);
  }

  engine::Font& font = DefaultFont();
  const uint32_t eAcute = font.GlyphIndex(U'\u00E9');
  const uint32_t euro = font.GlyphIndex(U'\u20AC');
  // Glyph 0 stands for a missing character, so a font lacking either one would let the comparisons
  // below pass for the wrong reason.
  ASSERT_NE(eAcute, 0u);
  ASSERT_NE(euro, 0u);
  TextLayout layout;
  layout.Build(font, "\xC3\xA9\xE2\x82\xAC", {}, {});
  ASSERT_EQ(layout.Glyphs().size(), 2u);
  EXPECT_EQ(layout.Glyphs()[0].glyph, eAcute);
  EXPECT_EQ(layout.Glyphs()[1].glyph, euro);
  EXPECT_EQ(Width("\xE2\x82\xAC"), static_cast<float>(font.Glyph(kSize, euro).advance));
}

TEST(GlyphAtlas, EachPixelSizeIsItsOwnGlyphAndAFullAtlasGrowsThenClears) {
  engine::Font& font = DefaultFont();
  const uint32_t h = font.GlyphIndex(U'H');
  engine::GlyphAtlas atlas(64, 128);
  // Copied rather than kept as pointers, because the inserts below grow and then clear the atlas.
  const engine::AtlasGlyph small = *atlas.Get(font, 20, h);
  const engine::AtlasGlyph large = *atlas.Get(font, 40, h);
  EXPECT_EQ(atlas.Count(), 2u);
  EXPECT_NEAR(static_cast<float>(large.height) / static_cast<float>(small.height), 2.0f, 0.2f);
  EXPECT_EQ(large.height, font.Glyph(40, h).height);
  EXPECT_EQ(atlas.Get(font, 20, h), atlas.Get(font, 20, h));  // found, not packed again

  // The coverage lands where the entry says: the H's left stem is solid.
  auto texel = [&](const engine::AtlasGlyph& glyph, int x, int y) {
    // One byte per texel in rows of Size(). Size() is read on each call, so the same lambda finds
    // the glyph after growth has widened the rows.
    return atlas.Pixels()[static_cast<size_t>(glyph.y + y) * static_cast<size_t>(atlas.Size()) +
                          static_cast<size_t>(glyph.x + x)];
  };
  const uint8_t stem = texel(large, 1, large.height / 2);
  EXPECT_GT(stem, 200);

  // Growing keeps the glyphs in place; at the largest size a full atlas starts over.
  const uint64_t generation = atlas.Generation();
  // Dummy 30 x 30 glyphs fill the space. Their counter is not reset between the loops, so each key
  // is new and each insert has to be packed. At most four fit in 64 x 64, so the first loop soon
  // forces growth.
  std::vector<uint8_t> block(30 * 30, 7);
  int inserted = 0;
  while (atlas.Size() < 128) {
    ASSERT_NE(atlas.Insert({99, 30, static_cast<uint32_t>(inserted++)}, block, 30, 30, 0, 30), nullptr);
  }
  EXPECT_EQ(atlas.Generation(), generation);
  ASSERT_EQ(atlas.Find({font.Id(), 40, h})->x, large.x);
  EXPECT_EQ(texel(large, 1, large.height / 2), stem);
  // At 128 the atlas cannot grow, so the insert that finds no room clears it and changes the
  // generation. That insert still succeeds, which is why the count is then 1 and the old H is
  // gone.
  while (atlas.Generation() == generation) {
    ASSERT_NE(atlas.Insert({99, 30, static_cast<uint32_t>(inserted++)}, block, 30, 30, 0, 30), nullptr);
  }
  EXPECT_EQ(atlas.Size(), 128);
  EXPECT_EQ(atlas.Count(), 1u);
  EXPECT_EQ(atlas.Find({font.Id(), 40, h}), nullptr);
  // Nothing larger than the largest atlas is taken.
  std::vector<uint8_t> huge(200 * 10, 1);
  EXPECT_EQ(atlas.Insert({99, 30, 100000}, huge, 200, 10, 0, 10), nullptr);
}

TEST(TextLayout, AWarmLayoutMeasureAndAtlasAllocateNothing) {
  engine::Font& font = DefaultFont();
  const char* text = "Once warm, a frame's text costs lookups only: \xE2\x82\xAC 12\nand a second line";
  TextLayout layout;
  engine::GlyphAtlas atlas;
  TextLayoutSettings settings;
  settings.pixelSize = 30;
  settings.maxWidth = 300;
  auto frame = [&] {
    layout.Build(font, text, settings, {10, 10, 300, 200});
    for (const engine::PlacedGlyph& glyph : layout.Glyphs()) ASSERT_NE(atlas.Get(font, 30, glyph.glyph), nullptr);
    (void)Text::Measure(text, 30, 300);
  };
  frame();
  // The first frame fills the caches and grows the buffers, so counting starts after it. The
  // counter covers the whole program, hence the difference rather than the total.
  const long before = testing_support::AllocationCount();
  frame();
  EXPECT_EQ(testing_support::AllocationCount() - before, 0);
}

// Registers the engine's component types first, so that the level loader can create components
// from their type names.
class TextComponent : public testing_support::TestWorld {
 protected:
  TextComponent() { engine::RegisterEngineComponentTypes(); }
};

TEST_F(TextComponent, ALevelSetsTheTextAndTheCanvasScaling) {
  // Half the reference resolution in both directions, so the canvas scale comes out as 540 / 1080
  // = 1170 / 2340 = 0.5.
  platform::Screen::SetSize(540, 1170);
  const engine::LoadedLevel level = engine::LoadLevelFromText(R"({ "format": 1, "objects": [
    { "name": "Canvas", "components": [
        { "id": "canvas", "type": "Canvas", "uiScaleMode": "ScaleWithScreenSize",
          "referenceResolution": [1080, 2340], "screenMatchMode": "Expand" },
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ],
      "children": [ { "name": "Title", "components": [
        { "type": "RectTransform", "sizeDelta": [600, 200] },
        { "id": "title", "type": "Text", "text": "Gr\u00f6\u00dfe", "fontSize": 64, "color": [1, 0.5, 0, 1],
          "horizontalAlignment": "Center", "verticalAlignment": "Bottom", "wrap": false,
          "raycastTarget": false } ] } ] } ] })",
                                                               "text.level.json");
  auto* text = dynamic_cast<Text*>(level.byId.at("title").Get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Gr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(text->font, Text::kDefaultFont);  // unset members keep their defaults
  EXPECT_EQ(text->fontSize, 64.0f);
  EXPECT_EQ(text->color.g, 0.5f);
  EXPECT_EQ(text->horizontalAlignment, HAlign::Center);
  EXPECT_EQ(text->verticalAlignment, VAlign::Bottom);
  EXPECT_FALSE(text->wrap);
  EXPECT_FALSE(text->raycastTarget);

  auto* canvas = dynamic_cast<platform::Canvas*>(level.byId.at("canvas").Get());
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->uiScaleMode, platform::Canvas::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(canvas->screenMatchMode, platform::Canvas::ScreenMatchMode::Expand);
  EXPECT_EQ(canvas->ScreenScale(), 0.5f);
  // Its preferred size is in reference units: set at 32 pixels, read back doubled.
  EXPECT_EQ(text->PreferredSize(), Text::Measure(text->text, 32) * 2.0f);
}

}  // namespace
