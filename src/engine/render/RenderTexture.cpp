/*
 * Tracks whether render textures have storage, which one is the active target, and a pool of
 * temporary ones for reuse. The pool and the active target are both reached through the current
 * engine context. GetTemporary hands out a matching idle entry or adds a new one; ReleaseTemporary
 * marks it idle and releases its storage, but keeps the entry for a later request.
 */
#include <algorithm>
#include <vector>

#include "engine/core/Context.h"
#include "platform/render/texture.h"

namespace platform {
namespace {

struct PoolEntry {
  Ref<RenderTexture> texture;
  bool inUse = false;
};

struct TargetState {
  std::vector<PoolEntry> pool;
  Ref<RenderTexture> active;
};

TargetState& Targets() { return engine::Context::Current().State<TargetState>(); }

std::vector<PoolEntry>& Pool() { return Targets().pool; }

// Entries whose texture was destroyed from outside leave the pool.
void PrunePool() {
  std::erase_if(Pool(), [](const PoolEntry& entry) { return !entry.texture; });
}

Ref<RenderTexture>& ActiveTarget() { return Targets().active; }

// Rounds up to the next supported depth: 10 gives 16, 20 gives 24, and anything above 24 gives 32.
int RoundDepthBits(int bits) {
  if (bits <= 0) return 0;
  if (bits <= 16) return 16;
  if (bits <= 24) return 24;
  return 32;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : _width(std::max(width, 0)), _height(std::max(height, 0)), _depthBits(RoundDepthBits(depthBits)), _format(format) {}

RenderTexture& RenderTexture::Create(int width, int height, int depthBits, RenderTextureFormat format) {
  RenderTexture& texture = CreateDataObject<RenderTexture>(width, height, depthBits, format);
  texture.SetName("RenderTexture");
  return texture;
}

bool RenderTexture::CreateStorage() {
  // Changed() runs only when the flag flips, so repeated calls report nothing new.
  if (!_created) {
    _created = true;
    Changed();
  }
  return _created;
}

void RenderTexture::Release() {
  if (_created) {
    _created = false;
    Changed();
  }
}

RenderTexture* RenderTexture::Active() { return ActiveTarget().Get(); }

void RenderTexture::SetActive(RenderTexture* target) {
  // The target gets its storage before it becomes active; null just clears the active target.
  if (target) target->CreateStorage();
  ActiveTarget() = target;
}

RenderTexture& RenderTexture::GetTemporary(int width, int height, int depthBits, RenderTextureFormat format) {
  // Must come before the loop, which dereferences each entry's texture.
  PrunePool();
  // Textures keep the rounded depth, so the request is rounded too: asking for 20 bits can reuse a
  // 24-bit entry.
  const int depth = RoundDepthBits(depthBits);
  for (PoolEntry& entry : Pool()) {
    RenderTexture& texture = *entry.texture;
    if (entry.inUse || texture.Width() != std::max(width, 0) || texture.Height() != std::max(height, 0) ||
        texture.Depth() != depth || texture.Format() != format) {
      continue;
    }
    entry.inUse = true;
    texture.CreateStorage();
    return texture;
  }
  RenderTexture& texture = Create(width, height, depthBits, format);
  texture.SetName("TempBuffer");
  texture.CreateStorage();
  Pool().push_back({Ref<RenderTexture>(texture), true});
  return texture;
}

// Null, or a texture that is not in the pool, is ignored.
void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (!texture) return;
  for (PoolEntry& entry : Pool()) {
    if (entry.texture.Get() != texture) continue;
    entry.inUse = false;
    texture->Release();
    // A target whose storage was just released must not stay active.
    if (Active() == texture) SetActive(nullptr);
    return;
  }
}

int RenderTexture::TemporaryCount() {
  PrunePool();
  return static_cast<int>(Pool().size());
}

int RenderTexture::TemporariesInUse() {
  PrunePool();
  return static_cast<int>(std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return e.inUse; }));
}

}  // namespace platform
