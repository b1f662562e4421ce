/*
 * Answers the render device calls without drawing: it counts uploads, passes, clears, draws and
 * frames, and hands out made-up non-zero names where GL would give objects. Programs are empty
 * records made on first request and kept by name. Work on a render texture goes through TargetOf,
 * which creates its storage and records its id, and CollectGarbage later drops the ids of
 * destroyed ones.
 */
#include "engine/gl/NullDevice.h"

#include <algorithm>
#include <stdexcept>

#include "platform/screen.h"

namespace engine {
namespace {

// The screen is framebuffer 0; the others are non-zero, so none reads as the screen or as no texture.
constexpr uint32_t kScreen = 0;
// Shared by every render texture, so this number cannot tell two of them apart.
constexpr uint32_t kTarget = 1;
constexpr uint32_t kGlyphs = 1;

}  // namespace

NullDevice::NullDevice() {
  _glyphs.SetMaxSize(4096);
  MakeCurrent();
}

// A new name gets a null entry from the lookup, filled here. The map holds pointers, so references
// handed out stay valid as it grows.
GlProgram& NullDevice::Named(std::string name) {
  std::unique_ptr<GlProgram>& program = _programs[name];
  if (!program) {
    program = std::make_unique<GlProgram>();
    program->path = std::move(name);
  }
  return *program;
}

GlProgram& NullDevice::ProgramFor(const platform::Shader& shader) {
  GlProgram& program = Named(shader.Name());
  // Set on every call, as Named may return a program that Program made without a blend mode.
  program.blend = shader.Blend();
  return program;
}

GlProgram& NullDevice::Program(std::string_view name) { return Named(std::string(name)); }

GlTarget NullDevice::TargetOf(platform::RenderTexture* texture) {
  if (!texture) return {kScreen, platform::Screen::Width(), platform::Screen::Height()};
  // As on a GPU: a released render texture drawn into gets its storage again.
  texture->CreateStorage();
  const platform::ObjectId id = texture->Id();
  // Index in the high half, generation in the low: index 3, generation 2 gives 0x300000002.
  // Widening comes first, since shifting 32 bits by 32 is undefined.
  _targets.insert((static_cast<uint64_t>(id.index) << 32) | id.generation);
  return {kTarget, std::max(texture->Width(), 1), std::max(texture->Height(), 1)};
}

void NullDevice::Upload(const platform::Texture2D&) { ++_counts.uploads; }

void NullDevice::BeginPass(const GlTarget&, const GlRect&, bool) { ++_counts.passes; }

void NullDevice::Clear(const platform::Color*, bool) { ++_counts.clears; }

void NullDevice::SetPipeline(const GlPipeline&) {}

void NullDevice::CopyColour(const GlTarget&, const GlRect&, const GlTarget&, const GlRect&) {}

void NullDevice::DrawPass(GlProgram&, std::span<const GlPassTexture>, std::span<const GlPassValue>, PassBlend) {
  ++_counts.draws;
}

void NullDevice::DrawTiles(GlProgram&, std::span<const GlPassTexture>, std::span<const GlPassValue>, PassBlend,
                           int) {
  ++_counts.draws;
}

void NullDevice::EndFrame() { ++_counts.frames; }

void NullDevice::DrawMesh(const platform::Mesh&, const platform::Material&, const platform::Matrix4x4&,
                          const DrawState&, int) {
  ++_counts.draws;
}

void NullDevice::DrawTriangles(GlProgram&, const platform::Material*, const platform::Texture*,
                               std::span<const SpriteVertex>, const DrawState&, platform::Shader::BlendMode) {
  ++_counts.draws;
}

void NullDevice::DrawTriangles(GlProgram&, uint32_t, std::span<const SpriteVertex>, const DrawState&,
                               platform::Shader::BlendMode) {
  ++_counts.draws;
}

void NullDevice::Blit(const platform::Texture*, platform::RenderTexture* dest, platform::Vector2, platform::Vector2) {
  // Called for its effect on `dest`, the storage and the recorded id; the target it returns is not
  // needed.
  TargetOf(dest);
  ++_counts.passes;
  ++_counts.draws;
}

void NullDevice::MaterialPass(const platform::Texture*, platform::RenderTexture* dest, platform::Material&) {
  TargetOf(dest);
  ++_counts.passes;
  ++_counts.draws;
}

void NullDevice::ReadPixels(platform::Texture2D& dest, const platform::Rect&, int, int) {
  // Pixels stay as they were; just the readability rule is enforced.
  if (!dest.IsReadable()) throw std::logic_error("ReadPixels: the texture " + dest.Name() + " is not readable");
}

GlOffscreen& NullDevice::Offscreen(int slot, int width, int height, bool withDepth) {
  // A slot out of range throws here; a negative one turns into a huge index and throws too.
  GlOffscreen& target = _offscreens.at(static_cast<size_t>(slot));
  // Starts past kTarget, so slot 2 gets 4, distinct from the screen and render textures.
  target.framebuffer = kTarget + 1 + static_cast<uint32_t>(slot);
  target.colour = target.framebuffer;
  target.depth = withDepth ? target.framebuffer : 0;
  target.width = std::max(width, 1);
  target.height = std::max(height, 1);
  return target;
}

void NullDevice::CollectGarbage() {
  std::erase_if(_targets, [](uint64_t key) {
    return !platform::detail::IsAlive({static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)});
  });
}

uint32_t NullDevice::GlyphTexture() {
  // The result is dropped, as no texture exists to receive the changed rows.
  _glyphs.TakeDirty();
  return kGlyphs;
}

}  // namespace engine
