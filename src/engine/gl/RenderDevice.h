#pragma once
// What the renderer and platform::Graphics draw through: passes into
// targets, pipelines, draws of meshes and triangles, full-target passes,
// texture uploads and render targets. GlDevice draws with OpenGL; NullDevice
// draws nothing and counts, for code that runs a frame without a GPU.
//
// Lifetimes: one device at a time is current (the last made, until it goes;
// then the one before it again). Texture Apply calls upload to the current one.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/GlyphAtlas.h"
#include "platform/render.h"

namespace engine {

/// What the u_* uniforms take for a draw.
struct DrawState {
  platform::Matrix4x4 viewProjection = platform::Matrix4x4::Identity();
  platform::Vector3 cameraPosition;
  /// The direction the light travels.
  platform::Vector3 lightDirection{0.0f, -1.0f, 0.0f};
  /// The light's colour times its intensity; black without a light.
  platform::Color lightColor{0.0f, 0.0f, 0.0f, 1.0f};
  platform::Color ambient{1.0f, 1.0f, 1.0f, 1.0f};
  float time = 0.0f;
};

/// One corner of a sprite or interface triangle.
struct SpriteVertex {
  float x, y, z;
  float u, v;
  float r, g, b, a;
};

/// A built program and where its uniforms are.
struct GlProgram {
  enum class Source : int32_t { Builtin, Float, Vector, Texture, TextureScaleOffset, Other };
  struct Uniform {
    int location = -1;
    Source source = Source::Other;
    int builtin = 0;
    std::string property;
    int unit = 0;
    // The value last set (uniforms are program state), so an unchanged one makes no call.
    std::array<float, 16> last{};
    bool known = false;
  };

  /// A "// Variant: DEFINE _Property" line of the file: DEFINE is set in the
  /// variant a material draws with while that property is on (a float not 0,
  /// a colour or vector with some x, y, z not 0, a texture given).
  struct Variant {
    std::string define;
    std::string property;
  };

  uint32_t id = 0;
  std::string path;
  platform::Shader::BlendMode blend = platform::Shader::BlendMode::Opaque;
  bool blendFromFile = false;
  std::vector<Uniform> uniforms;
  std::vector<Variant> variants;
  /// The variants' bits (bit i: variants[i] on); 0 for the file as it is.
  uint32_t variant = 0;
  /// In the program of variant 0: the other variants built so far.
  std::vector<std::unique_ptr<GlProgram>> built;

  /// The location of a uniform, -1 when the program has none of that name.
  int Location(std::string_view name) const;
  /// The uniform of that name, or null.
  Uniform* Find(std::string_view name);
};

/// A pixel rectangle of a target, from its lower left corner.
struct GlRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// Texels of one opaque colour.
struct GlSolid {
  GlRect texels;
  platform::Color32 colour;
};

/// The fixed-function state of the draws of a pass; blending and depth
/// writes come with each draw's blend mode.
struct GlPipeline {
  bool depthTest = false;
  bool cullBackFaces = false;
  /// The depth test passes only what lies behind the depth already drawn.
  bool depthPassesFarther = false;
};

/// A texture a full-target pass samples, by its sampler's name.
struct GlPassTexture {
  std::string_view uniform;
  uint32_t texture = 0;
};

/// A float or vector uniform of a full-target pass (1 to 4 values).
struct GlPassValue {
  std::string_view uniform;
  std::array<float, 4> values{};
  int count = 1;
};

/// How a full-target pass meets what the target holds.
enum class PassBlend {
  Replace,
  /// The pass's colour over the target's by the pass's alpha; the target keeps its alpha.
  Mix,
};

/// A framebuffer and its size.
struct GlTarget {
  uint32_t framebuffer = 0;
  int width = 0;
  int height = 0;
  /// When the target is a band of a larger screen: the whole screen's
  /// rectangle in the target's pixels (it reaches past the target).
  GlRect band{};

  /// The whole the target's screen-space rectangles are clamped to: the
  /// band's screen, or else the target itself.
  GlRect Whole() const { return band.width > 0 ? band : GlRect{0, 0, width, height}; }
};

/// An offscreen colour + depth pair that can be sampled, for post-processing.
struct GlOffscreen {
  uint32_t framebuffer = 0;
  uint32_t colour = 0;
  uint32_t depth = 0;
  int width = 0;
  int height = 0;
  GlTarget Target() const { return {framebuffer, width, height}; }
};

class RenderDevice {
 public:
  virtual ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  /// The device platform::Graphics uses, or null.
  static RenderDevice* Current();

  /// The program of a registry shader, built on first use.
  virtual GlProgram& ProgramFor(const platform::Shader& shader) = 0;
  /// An engine program by file name ("Engine/Blit"), built on first use.
  virtual GlProgram& Program(std::string_view name) = 0;

  /// The target of a render texture (its storage created when needed), or of the screen for null.
  virtual GlTarget TargetOf(platform::RenderTexture* texture) = 0;
  /// Uploads a texture now (what Apply triggers).
  virtual void Upload(const platform::Texture2D& texture) = 0;

  /// Starts drawing into `target`: its viewport `rect`, scissored to it
  /// when `scissor` (a camera's part of a shared target).
  virtual void BeginPass(const GlTarget& target, const GlRect& rect, bool scissor) = 0;
  /// Clears the pass's rectangle: colour when given, depth when asked.
  virtual void Clear(const platform::Color* colour, bool depth) = 0;
  /// Limits the draws that follow to `rect` of the pass's target; an empty one lifts the limit.
  virtual void Scissor(const GlRect& rect) = 0;
  /// Sets the depth test and culling of the draws that follow.
  virtual void SetPipeline(const GlPipeline& pipeline) = 0;
  /// Copies colour from a rectangle of one target to a rectangle of another, pixel for pixel when the two are of
  /// one size.
  virtual void CopyColour(const GlTarget& from, const GlRect& fromRect, const GlTarget& to, const GlRect& toRect) = 0;
  /// Draws `program` over the whole pass with these textures and values.
  virtual void DrawPass(GlProgram& program, std::span<const GlPassTexture> textures,
                        std::span<const GlPassValue> values, PassBlend blend = PassBlend::Replace) = 0;
  /// Draws `program` as `count` tiles of six vertices without attributes: the program places each tile from
  /// gl_VertexID, and leaves one out by placing it outside the view.
  virtual void DrawTiles(GlProgram& program, std::span<const GlPassTexture> textures,
                         std::span<const GlPassValue> values, PassBlend blend, int count) = 0;
  /// Ends the frame's drawing.
  virtual void EndFrame() = 0;
  /// Forgets the state the device set, for code that changed it behind the device.
  virtual void ForgetState() = 0;

  /// Draws one sub-mesh of a mesh with a material's program, blending and values.
  virtual void DrawMesh(const platform::Mesh& mesh, const platform::Material& material,
                        const platform::Matrix4x4& objectToWorld, const DrawState& state, int subMesh = 0) = 0;
  /// Draws triangles (three vertices each) with `program`; values come from
  /// `material` when given, and "_MainTex" from `mainTexture` when given.
  virtual void DrawTriangles(GlProgram& program, const platform::Material* material,
                             const platform::Texture* mainTexture, std::span<const SpriteVertex> vertices,
                             const DrawState& state, platform::Shader::BlendMode blend) = 0;
  /// Draws triangles with `program` sampling the device texture `texture` as "_MainTex".
  virtual void DrawTriangles(GlProgram& program, uint32_t texture, std::span<const SpriteVertex> vertices,
                             const DrawState& state, platform::Shader::BlendMode blend) = 0;

  /// platform::Graphics' operations.
  virtual void Blit(const platform::Texture* source, platform::RenderTexture* dest, platform::Vector2 scale,
                    platform::Vector2 offset) = 0;
  virtual void MaterialPass(const platform::Texture* source, platform::RenderTexture* dest,
                            platform::Material& material) = 0;
  virtual void ReadPixels(platform::Texture2D& dest, const platform::Rect& source, int destX, int destY) = 0;

  /// The offscreen target of a slot (0 to 3) at this size, re-made when the size changes.
  virtual GlOffscreen& Offscreen(int slot, int width, int height, bool withDepth) = 0;
  /// Frees device copies of destroyed assets and released render textures.
  virtual void CollectGarbage() = 0;

  /// Texels of a texture as the device holds it that are all of one opaque
  /// colour: a rectangle of them, from its lower left corner, and the colour;
  /// an empty rectangle when it knows of none.
  virtual GlSolid SolidTexels(const platform::Texture& texture) = 0;
  /// The glyphs interface text draws.
  GlyphAtlas& Glyphs() { return _glyphs; }
  /// The device texture that mirrors Glyphs(), brought up to date.
  virtual uint32_t GlyphTexture() = 0;

 protected:
  RenderDevice() = default;
  /// Makes this the current device; the one before it is current again when this goes.
  void MakeCurrent();

  GlyphAtlas _glyphs;

 private:
  // Marks the state the device last set unknown, without touching the device
  // (its context need not be current).
  virtual void ForgetCache() {}

  RenderDevice* _previous = nullptr;
  bool _current = false;
};

}  // namespace engine
