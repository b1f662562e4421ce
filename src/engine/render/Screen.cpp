/*
 * Holds the screen's size and DPI in the current engine context, starting from the Screen
 * defaults.
 */
#include "platform/screen.h"

#include <algorithm>

#include "engine/core/Context.h"

namespace platform {
namespace {

struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float dpi = Screen::kDefaultDpi;
};

ScreenState& State() { return engine::Context::Current().State<ScreenState>(); }

}  // namespace

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }
float Screen::Dpi() { return State().dpi; }

// Negative sizes become 0, so -5 x 600 is stored as 0 x 600; SetDpi stores its value unchecked.
void Screen::SetSize(int width, int height) {
  State().width = std::max(width, 0);
  State().height = std::max(height, 0);
}

void Screen::SetDpi(float dpi) { State().dpi = dpi; }

void Screen::ResetToDefaults() { State() = ScreenState{}; }

}  // namespace platform
