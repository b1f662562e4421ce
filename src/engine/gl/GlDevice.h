#pragma once
// The OpenGL 3.3 core device: device copies of meshes, textures and render
// textures, shader programs built from content/shaders, and the draws the
// renderer and platform::Graphics need.
//
// Device copies live in side tables keyed by the asset's ObjectId and follow
// the asset's Version(): a changed mesh or texture is uploaded again on its
// next use, a texture as soon as Apply runs. Copies of destroyed assets and
// released render textures are freed by CollectGarbage (once per frame).
//
// Shader files: content/shaders/<registry name>.glsl, spaces in the name as
// underscores ("Particles/Alpha Blended" is Particles/Alpha_Blended.glsl).
// One file holds both stages: the loader compiles it twice, defining VERTEX
// or FRAGMENT, after a #version line (GLSL 3.30 core; the files keep to what
// GLSL ES 3.00 also accepts). A first line "// Blend: Opaque" (or AlphaBlend,
// Additive) overrides the shader's declared blending for the device.
// Lines "// Variant: DEFINE _Property" in the file's first comment block
// name parts a material can leave out: each draw uses the program built with
// DEFINE set for each such property that is on in its material.
// Two material floats are render state for any shader: "_Transparent" 1
// blends the draw as AlphaBlend, "_DoubleSided" 1 draws back faces too.
// Programs read material values from uniforms named as the properties
// ("_Color", "_MainTex", "_MainTex_ST" for its scale and offset) and the
// engine's from u_* uniforms (u_ObjectToWorld, u_MatrixVP, u_NormalMatrix,
// u_CameraPos, u_LightDir, u_LightColor, u_Ambient, u_Time). Vertex inputs:
// a_Position, a_Normal, a_TexCoord, a_Tangent, a_Color, a_TexCoord1; an
// attribute a mesh lacks reads a constant: normal (0, 0, -1), texture
// coordinates (0, 0), tangent (1, 0, 0, -1), colour white.
//
// Interface text samples one texture, a single red channel mirroring the
// device's glyph atlas; the rows the atlas changed are uploaded before a draw.
//
// Lifetimes: one device at a time (platform::Graphics reaches it as
// Current()); its context must be current for its whole life.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/gl/GlContext.h"
#include "engine/gl/RenderDevice.h"
#include "platform/render.h"

namespace engine {

class GlState;

struct GlDeviceSettings {
  /// The folder of the shader files; empty: the content folder's shaders/.
  std::string shaderDirectory;
};

class GlDevice final : public RenderDevice {
 public:
  /// Needs `context` current. Throws GlError when the context is older than 3.3.
  explicit GlDevice(GlContext& context, GlDeviceSettings settings = {});
  ~GlDevice() override;

  GlContext& Context() { return _context; }
  /// GL_MAX_TEXTURE_SIZE.
  int32_t MaxTextureSize() const { return _maxTextureSize; }
  const std::string& ShaderDirectory() const { return _shaderDirectory; }

  /// The program of a registry shader, built on first use. Throws GlError
  /// naming the file (and line, for compile errors) when it does not build.
  GlProgram& ProgramFor(const platform::Shader& shader) override;
  /// The program of the variant of its shader that a material's values pick.
  GlProgram& ProgramFor(const platform::Material& material);
  /// An engine program by file name ("Engine/Blit"), built on first use.
  GlProgram& Program(std::string_view name) override;
  /// Builds the program of every file in the shader folder (a registry
  /// shader's with all its variants on too); throws on the first failure.
  void BuildAll();

  /// The framebuffer of a render texture (its storage created when needed),
  /// or of the screen for null.
  GlTarget TargetOf(platform::RenderTexture* texture) override;
  /// The GL texture to sample for `texture` (uploaded when it changed);
  /// without one, the 1 x 1 default named "white", "black", "gray" or "bump".
  /// Bound on `unit`, or on the active unit for -1.
  uint32_t TextureOf(const platform::Texture* texture, std::string_view fallback = "white", int unit = -1);
  /// Uploads a texture now (what Apply triggers).
  void Upload(const platform::Texture2D& texture) override;

  /// Starts drawing into `target`: its viewport `rect`, scissored to it
  /// when `scissor` (a camera's part of a shared target).
  void BeginPass(const GlTarget& target, const GlRect& rect, bool scissor) override;
  /// Clears the pass's rectangle: colour when given, depth when asked.
  void Clear(const platform::Color* colour, bool depth) override;
  void Scissor(const GlRect& rect) override;
  /// Sets the depth test and culling of the draws that follow.
  void SetPipeline(const GlPipeline& pipeline) override;
  void CopyColour(const GlTarget& from, const GlRect& fromRect, const GlTarget& to, const GlRect& toRect) override;
  void DrawTiles(GlProgram& program, std::span<const GlPassTexture> textures, std::span<const GlPassValue> values,
                 PassBlend blend, int count) override;
  void DrawPass(GlProgram& program, std::span<const GlPassTexture> textures, std::span<const GlPassValue> values,
                PassBlend blend) override;
  /// Leaves the screen bound with depth writes on and no scissor, as a frame ends.
  void EndFrame() override;
  /// Forgets the GL state the device set, for code that made GL calls of its
  /// own: the next pass and draw set everything again.
  void ForgetState() override;

  /// Draws one sub-mesh of a mesh with a material's program, blending and values.
  void DrawMesh(const platform::Mesh& mesh, const platform::Material& material,
                const platform::Matrix4x4& objectToWorld, const DrawState& state, int subMesh = 0) override;
  /// Draws triangles (three vertices each) with `program`; values come from
  /// `material` when given, and "_MainTex" from `mainTexture` when given.
  void DrawTriangles(GlProgram& program, const platform::Material* material, const platform::Texture* mainTexture,
                     std::span<const SpriteVertex> vertices, const DrawState& state,
                     platform::Shader::BlendMode blend) override;
  /// Draws triangles with `program` sampling the GL texture `texture` as "_MainTex".
  void DrawTriangles(GlProgram& program, uint32_t texture, std::span<const SpriteVertex> vertices,
                     const DrawState& state, platform::Shader::BlendMode blend) override;
  /// Binds and sets the u_*, material and texture uniforms of `program` for one draw.
  void UseProgram(GlProgram& program, const platform::Material* material, const platform::Texture* mainTexture,
                  const platform::Matrix4x4& objectToWorld, const DrawState& state);
  /// Sets the blending and depth writes of a blend mode.
  void ApplyBlend(platform::Shader::BlendMode blend);

  /// platform::Graphics' operations.
  void Blit(const platform::Texture* source, platform::RenderTexture* dest, platform::Vector2 scale,
            platform::Vector2 offset) override;
  void MaterialPass(const platform::Texture* source, platform::RenderTexture* dest,
                    platform::Material& material) override;
  void ReadPixels(platform::Texture2D& dest, const platform::Rect& source, int destX, int destY) override;

  /// The offscreen target of a slot (0 to 3) at this size, re-made when the size changes.
  GlOffscreen& Offscreen(int slot, int width, int height, bool withDepth) override;

  /// Frees device copies of destroyed assets and released render textures.
  void CollectGarbage() override;

  /// The texture (coverage in red) that mirrors Glyphs(), brought up to date:
  /// the rows changed since the last call are uploaded, all of it after it grew.
  uint32_t GlyphTexture() override;
  /// Found at upload, for a texture without mipmaps: the rows about its
  /// middle row's run of the middle texel's opaque colour.
  GlSolid SolidTexels(const platform::Texture& texture) override;

 private:
  void ForgetCache() override;

  struct GpuMesh {
    uint32_t vao = 0;
    uint32_t buffer = 0;
    uint32_t indices = 0;
    int32_t indexCount = 0;
    // Which vertex attributes read arrays (bit per attribute).
    uint32_t arrays = 0;
    uint64_t version = 0;
  };
  // The parameters last set on a texture object; 0 is no GL value, so a new one sets all.
  struct GlSampler {
    int minify = 0;
    int magnify = 0;
    int wrapS = 0;
    int wrapT = 0;
    friend bool operator==(const GlSampler&, const GlSampler&) = default;
  };
  struct GpuTexture {
    uint32_t id = 0;
    uint64_t version = 0;
    GlSampler sampler;
    GlSolid solid;
  };
  struct GpuTarget {
    platform::Ref<platform::RenderTexture> texture;
    uint32_t framebuffer = 0;
    uint32_t colour = 0;
    uint32_t depth = 0;
    uint64_t version = 0;
    GlSampler sampler;
  };

  GpuMesh& MeshOf(const platform::Mesh& mesh);
  GpuTarget& TargetEntry(platform::RenderTexture& texture);
  void FreeTarget(GpuTarget& target);
  std::unique_ptr<GlProgram> Build(const std::string& path, platform::Shader::BlendMode blend, uint32_t variant = 0,
                                   const GlProgram* base = nullptr);
  GlProgram& VariantOf(GlProgram& base, uint32_t variant);
  static bool VariantOn(const platform::Material& material, std::string_view property);
  void ApplySampler(GlSampler& applied, const platform::Texture& texture, int unit = -1);
  void SubmitSprites(std::span<const SpriteVertex> vertices);
  // Draws a quad over the whole of the viewport with the bound program.
  void DrawFullscreenQuad();
  void PreparePass(GlProgram& program, std::span<const GlPassTexture> textures, std::span<const GlPassValue> values,
                   PassBlend blend);
  // UseProgram with a GL texture, when not 0, as "_MainTex".
  void UseProgram(GlProgram& program, const platform::Material* material, const platform::Texture* mainTexture,
                  uint32_t mainTextureId, const platform::Matrix4x4& objectToWorld, const DrawState& state);

  // Sets the constant of each attribute a draw reads without an array.
  void AttributeConstants(uint32_t arrays);

  GlContext& _context;
  // The GL state cache: its header is GL's, kept out of the device's users.
  std::unique_ptr<GlState> _state;
  GlPipeline _pipeline;
  // Attributes whose constant a draw from an array left undefined (bit per attribute).
  uint32_t _constantsUnset = ~0u;
  std::string _shaderDirectory;
  int32_t _maxTextureSize = 0;
  std::unordered_map<std::string, std::unique_ptr<GlProgram>> _programs;
  std::unordered_map<uint64_t, GpuMesh> _meshes;
  std::unordered_map<uint64_t, GpuTexture> _textures;
  std::unordered_map<uint64_t, GpuTarget> _targets;
  std::unordered_map<std::string, uint32_t> _defaults;
  // Fixed slots: references handed out stay valid while others are made.
  std::array<GlOffscreen, 4> _offscreens;
  uint32_t _quadVao = 0;
  uint32_t _quadBuffer = 0;
  uint32_t _emptyVao = 0;  // tiles: vertices from gl_VertexID alone
  uint32_t _spriteVao = 0;
  uint32_t _spriteBuffer = 0;
  size_t _spriteCapacity = 0;
  uint32_t _glyphTexture = 0;
  int _glyphTextureSize = 0;
};

}  // namespace engine
