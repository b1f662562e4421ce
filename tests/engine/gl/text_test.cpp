/*
 * Checks drawn text against the engine's own layout and against its neighbours in the interface.
 * The first test lays the same strings out a second time on the CPU and asks that the lit pixels
 * and the predicted glyph boxes cover each other, at two screen sizes. The second looks at the
 * drawing order of a panel, a label and an image. Both count on a black background, so that any
 * colour on the screen comes from an interface element.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GlTest.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "platform/ui.h"

namespace {

using gl_testing::Near;
using platform::Color;
using platform::Color32;
using platform::Rect;
using platform::SceneObject;
using platform::Vector2;
using HAlign = platform::Text::HorizontalAlignment;
using VAlign = platform::Text::VerticalAlignment;

class TextPixels : public gl_testing::GlWorld {
 protected:
  /// A canvas laid out for a 1080 x 2340 portrait screen, scaled to the real one.
  SceneObject& ScaledCanvas() {
    SceneObject& object = SceneObject::Create("Canvas");
    auto& canvas = object.AddComponent<platform::Canvas>();
    // Sizes are given in reference units and shrink with the screen. At 540 x 1170, half the
    // reference both ways, a font size of 80 is drawn at 40 pixels.
    canvas.uiScaleMode = platform::Canvas::ScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1080, 2340};
    object.AddComponent<platform::RectTransform>();
    return object;
  }
  /// An element centred at `position` (reference units from the canvas's centre).
  static SceneObject& Element(SceneObject& parent, Vector2 position, Vector2 size) {
    SceneObject& object = SceneObject::Create("Element", &parent.GetTransform());
    auto& rect = object.AddComponent<platform::RectTransform>();
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(position);
    return object;
  }
  static platform::Text& Label(SceneObject& parent, Vector2 position, Vector2 size, const char* text, Color color,
                               float fontSize = 80) {
    platform::Text& label = Element(parent, position, size).AddComponent<platform::Text>();
    label.text = text;
    label.color = color;
    label.fontSize = fontSize;
    return label;
  }

  /// The screen boxes of the glyphs' coverage bitmaps, as the layout places them.
  static void InkBoxes(const platform::Text& text, std::vector<Rect>& boxes) {
    // Repeats the layout from the component's own fields, so settings and rounding here must stay
    // in step with what the renderer does; otherwise boxes and pixels drift apart. The boxes are
    // appended, so one vector can gather several texts.
    engine::Font& font = *engine::Font::Find(text.font);
    const platform::RectTransform& rect = *text.GetComponent<platform::RectTransform>();
    const Rect box = rect.ScreenRect();
    engine::TextLayoutSettings settings;
    // Glyphs come in whole pixel sizes, so the scaled size is rounded. At a quarter of the
    // reference size, 72 gives 18 and 90 gives 22.5, which becomes 23.
    settings.pixelSize = static_cast<int>(std::lround(text.fontSize * rect.ScreenScale()));
    settings.maxWidth = text.wrap ? box.width : 0.0f;
    settings.horizontal = text.horizontalAlignment;
    settings.vertical = text.verticalAlignment;
    engine::TextLayout layout;
    layout.Build(font, text.text, settings, box);
    for (const engine::PlacedGlyph& glyph : layout.Glyphs()) {
      const engine::GlyphMetrics& m = font.Glyph(settings.pixelSize, glyph.glyph);
      // A glyph without a bitmap, such as a space, has no ink. Its box would be counted as faint
      // in the test below.
      if (m.width == 0 || m.height == 0) continue;
      // The glyph's y is its baseline and top is measured up from it, so the box's lower edge is y
      // + top - height. With y = 100, top = 30 and height = 38 the box starts at 92, 8 pixels
      // below the baseline.
      boxes.push_back({static_cast<float>(glyph.x + m.left), static_cast<float>(glyph.y + m.top - m.height),
                       static_cast<float>(m.width), static_cast<float>(m.height)});
    }
  }

  static bool Lit(Color32 c) { return c.r > 0 || c.g > 0 || c.b > 0; }
};

// Every lit pixel lies in a glyph's box as the layout places it at the drawn
// size, every box has ink, and the ink grows with the screen.
TEST_F(TextPixels, GlyphsAppearWhereTheLayoutPutsThemAtEveryScreenSize) {
  SceneObject& canvas = ScaledCanvas();
  std::vector<platform::Text*> texts;
  texts.push_back(&Label(canvas, {0, 900}, {1000, 200}, "Duoscope", Color::White(), 140));
  texts.back()->horizontalAlignment = HAlign::Center;
  texts.back()->verticalAlignment = VAlign::Middle;
  texts.push_back(&Label(canvas, {0, 400}, {900, 600},
                         "Find the differences between the two views, then tap them.", Color{1, 0.85f, 0.3f, 1}, 72));
  // The bytes are UTF-8 for two- and three-byte characters. The literal is split before the "e"
  // because a hex escape takes in every hex digit that follows, and "e" is one. The line break
  // inside tests an explicit new line.
  texts.push_back(&Label(canvas, {0, -150}, {900, 300}, "Gr\xC3\xB6\xC3\x9F" "e 12 \xE2\x82\xAC\nAVATAR Tokyo",
                         Color{0.4f, 0.8f, 1, 1}, 90));
  texts.back()->horizontalAlignment = HAlign::Right;
  texts.push_back(&Label(canvas, {0, -700}, {900, 400}, "bottom left, not wrapped at all", Color{0.6f, 1, 0.5f, 1},
                         60));
  texts.back()->verticalAlignment = VAlign::Bottom;
  texts.back()->wrap = false;

  struct Size {
    int width, height;
  };
  double inkAt[2] = {0, 0};
  int index = 0;
  // The text objects stay the same and only the screen changes, so the second round also shows
  // that glyphs are made anew for the new size instead of being stretched.
  for (const Size size : {Size{270, 585}, Size{540, 1170}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    platform::Screen::SetSize(size.width, size.height);
    Frames();
    const platform::RgbaImage screen = Screen();
    // Written before the checks, so the picture is there to look at when one of them fails.
    platform::WritePngFile(std::string(DUOSCOPE_TEST_OUTPUT_DIR) + "/text_" + std::to_string(size.width) + "x" +
                               std::to_string(size.height) + ".png",
                           screen);

    std::vector<Rect> boxes;
    for (const platform::Text* text : texts) InkBoxes(*text, boxes);
    // A missing font or an empty layout would leave few boxes or none, and the check for faint
    // boxes would then pass without looking at anything.
    ASSERT_GT(boxes.size(), 60u);
    int stray = 0;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        const Color32 c = At(screen, x, y);
        if (!Lit(c)) continue;
        inkAt[index] += std::max({c.r, c.g, c.b});
        bool inside = false;
        // Tests the pixel's centre. The boxes have whole-number edges, so a centre is never on a
        // border.
        for (const Rect& box : boxes) inside = inside || box.Contains({x + 0.5f, y + 0.5f});
        if (!inside) ++stray;
      }
    }
    EXPECT_EQ(stray, 0) << "lit pixels outside every glyph's box";
    int faint = 0;
    for (const Rect& box : boxes) {
      int strongest = 0;
      for (int y = static_cast<int>(box.y); y < static_cast<int>(box.YMax()); ++y) {
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.XMax()); ++x) {
          const Color32 c = At(screen, x, y);
          strongest = std::max({strongest, static_cast<int>(c.r), static_cast<int>(c.g), static_cast<int>(c.b)});
        }
      }
      // One limit serves all four texts because each of their colours has a channel at full
      // strength, and strongest takes the brightest channel.
      if (strongest < 160) ++faint;
    }
    EXPECT_EQ(faint, 0) << "glyph boxes with no or faint ink";
    ++index;
  }
  // Twice the screen's width: twice the glyphs' height and width, four times the ink.
  EXPECT_NEAR(inkAt[1] / inkAt[0], 4.0, 0.3);

  for (platform::Text* text : texts) text->text.clear();
  Frames();
  const platform::RgbaImage empty = Screen();
  int lit = 0;
  for (const Color32& pixel : empty.pixels) lit += Lit(pixel) ? 1 : 0;
  EXPECT_EQ(lit, 0) << "empty texts draw nothing";
}

// Text is drawn in the interface's order: over the panel before it, under the
// image after it.
TEST_F(TextPixels, TextLiesBetweenTheElementsBeforeAndAfterIt) {
  platform::Screen::SetSize(540, 1170);
  SceneObject& canvas = ScaledCanvas();
  Element(canvas, {0, 0}, {1000, 400}).AddComponent<platform::Image>().color = Color::Blue();
  platform::Text& label = Label(canvas, {0, 0}, {1000, 400}, "IIIIIIII", Color::White(), 300);
  label.horizontalAlignment = HAlign::Center;
  label.verticalAlignment = VAlign::Middle;
  // The right half of the text's rectangle, covered.
  Element(canvas, {250, 0}, {500, 400}).AddComponent<platform::Image>().color = Color::Red();
  Frames();
  const platform::RgbaImage screen = Screen();

  // The label is 1000 x 400 units at half scale, centred on the screen: x from 20 to 520 and y
  // from 485 to 685. The red image starts at the label's centre, x = 270, and covers the rest of
  // its width.
  const Rect box = label.GetComponent<platform::RectTransform>()->ScreenRect();
  int whiteLeft = 0;
  int whiteRight = 0;
  int blueLeft = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.YMax()); ++y) {
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.XMax()); ++x) {
      const Color32 c = At(screen, x, y);
      const bool white = Near(c, {255, 255, 255, 255});
      (x < box.Center().x ? whiteLeft : whiteRight) += white ? 1 : 0;
      if (x < box.Center().x && Near(c, {0, 0, 255, 255})) ++blueLeft;
      // Neither white nor blue may show here, since the image created last lies over both. FAIL
      // returns from the test at the first wrong pixel, so the counts below are not reached in
      // that case.
      if (x >= box.Center().x && !Near(c, {255, 0, 0, 255})) {
        FAIL() << "the covered half shows " << gl_testing::Text(c) << " at " << x << ", " << y;
      }
    }
  }
  // The left half holds 250 * 200 = 50000 pixels, so 1000 is a low bar that asks only for clear
  // signs of both text and panel, whatever the shapes of the glyphs.
  EXPECT_GT(whiteLeft, 1000) << "the text covers the panel before it";
  EXPECT_GT(blueLeft, 1000) << "the panel shows between the glyphs";
  EXPECT_EQ(whiteRight, 0) << "the image after the text covers it";
}

}  // namespace
