/*
 * Measures text by laying it out in screen pixels and dividing the size by the canvas scale.
 * PreferredSize supplies the component's own settings to the static Measure, which builds into one
 * shared layout.
 */
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "platform/ui.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Text)
void Text::Reflect(TypeBuilder<Text>& type) {
  type.Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("fontSize", &Text::fontSize)
      .Field("horizontalAlignment", &Text::horizontalAlignment)
      .Field("verticalAlignment", &Text::verticalAlignment)
      .Field("wrap", &Text::wrap);
}

namespace {

// Measuring is for layout code between frames: one layout's buffers serve every call.
engine::TextLayout& SharedLayout() {
  static engine::TextLayout layout;
  return layout;
}

}  // namespace

Vector2 Text::Measure(std::string_view text, float fontSize, float maxWidth, float scale, std::string_view font) {
  // Written as a negated comparison so that a NaN scale is rejected as well.
  if (text.empty() || !(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(fontSize)) return {};
  engine::Font* face = engine::Font::Find(font);
  if (!face) return {};
  engine::TextLayoutSettings settings;
  // Glyphs are set at a whole pixel size: 13 units at scale 1.25 is 16.25, laid out at 16.
  settings.pixelSize = static_cast<int>(std::lround(fontSize * scale));
  settings.maxWidth = maxWidth > 0.0f ? maxWidth * scale : 0.0f;
  engine::TextLayout& layout = SharedLayout();
  layout.Build(*face, text, settings, {0.0f, 0.0f, settings.maxWidth, 0.0f});
  return layout.Size() / scale;
}

Vector2 Text::PreferredSize() const {
  const RectTransform* rect = GetComponent<RectTransform>();
  const float scale = rect ? rect->ScreenScale() : 1.0f;
  // Zero means no width limit, so lines then break just at line breaks.
  const float width = wrap && rect ? rect->Rect().width : 0.0f;
  return Measure(text, fontSize, width, scale, font);
}

}  // namespace platform
