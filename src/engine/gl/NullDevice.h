#pragma once
// A render device with no GPU: every pass, draw and upload runs through the
// renderer's frame path as on a GL device, and is counted instead of drawn.
// For game and texture code that needs a device but not its pixels.
//
// Programs are empty stand-ins made on first use; render targets and
// offscreen slots take their sizes; ReadPixels reads nothing (the texture
// keeps its pixels). The counts start at zero and only grow, until Reset.
//
// Lifetimes: current from its making until it goes, as any RenderDevice.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/gl/RenderDevice.h"

namespace engine {

struct NullDeviceCounts {
  /// BeginPass calls, and the Blit and MaterialPass operations (a pass each).
  int passes = 0;
  /// Mesh and triangle draws, and full-target passes.
  int draws = 0;
  /// Textures uploaded (by Apply or Upload).
  int uploads = 0;
  /// Clears of a pass's rectangle.
  int clears = 0;
  /// Frames ended.
  int frames = 0;
};

class NullDevice final : public RenderDevice {
 public:
  NullDevice();

  const NullDeviceCounts& Counts() const { return _counts; }
  void ResetCounts() { _counts = {}; }
  /// The live render textures drawn into as targets.
  size_t TargetCount() const { return _targets.size(); }

  GlProgram& ProgramFor(const platform::Shader& shader) override;
  GlProgram& Program(std::string_view name) override;
  GlTarget TargetOf(platform::RenderTexture* texture) override;
  void Upload(const platform::Texture2D& texture) override;
  void BeginPass(const GlTarget& target, const GlRect& rect, bool scissor) override;
  void Clear(const platform::Color* colour, bool depth) override;
  void Scissor(const GlRect&) override {}
  void SetPipeline(const GlPipeline& pipeline) override;
  void CopyColour(const GlTarget& from, const GlRect& fromRect, const GlTarget& to, const GlRect& toRect) override;
  void DrawTiles(GlProgram& program, std::span<const GlPassTexture> textures, std::span<const GlPassValue> values,
                 PassBlend blend, int count) override;
  void DrawPass(GlProgram& program, std::span<const GlPassTexture> textures, std::span<const GlPassValue> values,
                PassBlend blend) override;
  void EndFrame() override;
  void ForgetState() override {}
  void DrawMesh(const platform::Mesh& mesh, const platform::Material& material,
                const platform::Matrix4x4& objectToWorld, const DrawState& state, int subMesh = 0) override;
  void DrawTriangles(GlProgram& program, const platform::Material* material, const platform::Texture* mainTexture,
                     std::span<const SpriteVertex> vertices, const DrawState& state,
                     platform::Shader::BlendMode blend) override;
  void DrawTriangles(GlProgram& program, uint32_t texture, std::span<const SpriteVertex> vertices,
                     const DrawState& state, platform::Shader::BlendMode blend) override;
  void Blit(const platform::Texture* source, platform::RenderTexture* dest, platform::Vector2 scale,
            platform::Vector2 offset) override;
  void MaterialPass(const platform::Texture* source, platform::RenderTexture* dest,
                    platform::Material& material) override;
  void ReadPixels(platform::Texture2D& dest, const platform::Rect& source, int destX, int destY) override;
  GlOffscreen& Offscreen(int slot, int width, int height, bool withDepth) override;
  void CollectGarbage() override;
  uint32_t GlyphTexture() override;
  GlSolid SolidTexels(const platform::Texture&) override { return {}; }

 private:
  GlProgram& Named(std::string name);

  NullDeviceCounts _counts;
  std::unordered_map<std::string, std::unique_ptr<GlProgram>> _programs;
  std::unordered_set<uint64_t> _targets;
  std::array<GlOffscreen, 4> _offscreens;
};

}  // namespace engine
