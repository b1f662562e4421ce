#include <cmath>

#include "platform/math.h"

namespace platform {

Color Color::HSVToRGB(float h, float s, float v) {
  s = Mathf::Clamp01(s);
  // Hue is a circle: 1 and 0 are both red.
  h = (h - std::floor(h)) * 6.0f;
  int sector = static_cast<int>(h);
  if (sector > 5) sector = 0;  // h just below 1 can round up to 6
  float f = h - static_cast<float>(sector);
  float p = v * (1.0f - s);
  float q = v * (1.0f - s * f);
  float t = v * (1.0f - s * (1.0f - f));
  switch (sector) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
  }
}

}  // namespace platform
