// A web build has no EGL: headless drawing (run --screenshot) is refused with
// a reason, the way a machine without a surfaceless EGL refuses it.
#include "engine/gl/EglHeadlessContext.h"

namespace engine {

std::unique_ptr<EglHeadlessContext> EglHeadlessContext::Create() {
  throw GlError("headless GL: not available in a web build");
}

EglHeadlessContext::~EglHeadlessContext() = default;

uint32_t EglHeadlessContext::ScreenFramebuffer() { return 0; }

ScreenRows EglHeadlessContext::ScreenBand() { return GlContext::ScreenBand(); }

void EglHeadlessContext::SetScreenBand(ScreenRows) {}

}  // namespace engine
