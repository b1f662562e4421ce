/*
 * Copies pixels from a render texture into a new texture by making the source the active target
 * for the length of the read. The overload without a rectangle passes the full size to the other
 * one, which corrects the rectangle, creates the texture and reads into it. A scope guard spans
 * all of that, so every exit after the switch restores the earlier target.
 */
#include "utils/RenderTextureExtensions.h"

#include "platform/graphics.h"
#include "platform/log.h"

namespace Duoscope {

namespace {
// Puts the remembered target back also when a read throws.
class ActiveTargetRestorer {
 public:
  ActiveTargetRestorer() : _previous(platform::RenderTexture::Active()) {}
  ~ActiveTargetRestorer() { platform::RenderTexture::SetActive(_previous.Get()); }
  ActiveTargetRestorer(const ActiveTargetRestorer&) = delete;
  ActiveTargetRestorer& operator=(const ActiveTargetRestorer&) = delete;

 private:
  platform::Ref<platform::RenderTexture> _previous;
};
}  // namespace

platform::Texture2D* RenderTextureExtensions::ConvertToTexture(platform::RenderTexture* rt) {
  if (!rt) return nullptr;
  return ConvertToTexture(rt, {0.0f, 0.0f, static_cast<float>(rt->Width()), static_cast<float>(rt->Height())});
}

platform::Texture2D* RenderTextureExtensions::ConvertToTexture(platform::RenderTexture* rt, platform::Rect rect) {
  if (!rt) return nullptr;
  // Must be constructed before SetActive below, since it remembers whatever target is active at
  // that moment.
  const ActiveTargetRestorer restorer;
  platform::RenderTexture::SetActive(rt);

  // Strictly greater: a rectangle that ends on the edge is read as it is.
  if (rect.x + rect.width > static_cast<float>(rt->Width())) {
    // Logged before the reset so the line shows the requested edge: with a width of 256, x 200 and
    // width 100 log 300, then become 0 and 256.
    platform::Log::Format("rt.width={0}, read request={1}", rt->Width(), rect.x + rect.width);
    rect.x = 0.0f;
    rect.width = static_cast<float>(rt->Width());
  }
  if (rect.y + rect.height > static_cast<float>(rt->Height())) {
    platform::Log::Format("Assertion: rt.height={0}, read request={1}", rt->Height(), rect.y + rect.height);
    rect.y = 0.0f;
    rect.height = static_cast<float>(rt->Height());
  }

  // Sized after both corrections; the casts drop fractions, so 99.5 gives 99.
  platform::Texture2D& texture = platform::Texture2D::Create(
      static_cast<int>(rect.width), static_cast<int>(rect.height), platform::TextureFormat::ARGB32, false);
  try {
    platform::Graphics::ReadPixels(texture, rect, 0, 0);
  } catch (...) {
    // The caller never receives the pointer when the read throws, so the texture has to be
    // destroyed here.
    platform::Destroy(texture);
    throw;
  }
  texture.Apply();
  return &texture;
}

}  // namespace Duoscope
