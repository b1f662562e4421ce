#pragma once
// Materials: a shader plus named float, colour, vector and texture values.
// Part of platform/render.h; include that instead.
//
// A material starts with its shader's defaults. Values may be set for names
// the shader does not declare; they are kept (and ignored when drawing).
// Colours and vectors share one store, so a colour reads back as a vector
// (r, g, b, a) and the other way round. Each texture property has a scale
// and offset (the "_ST" value of the shader program), (1, 1) and (0, 0)
// until set.
//
// Lifetimes: materials are engine-owned assets; a copy shares no values with
// its source (textures are shared references, never copied).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace platform {

class Material final : public Asset {
 public:
  /// The property that MainTexture, MainTextureScale and MainTextureOffset use.
  static constexpr std::string_view kMainTexture = "_MainTex";
  /// The property that Color uses.
  static constexpr std::string_view kColor = "_Color";

  /// Use Create; public for the engine's object store.
  explicit Material(platform::Shader& shader);

  /// A new material of `shader` with its defaults, named after the shader.
  /// Throws std::invalid_argument for an absent shader.
  static Material& Create(Ref<platform::Shader> shader);
  /// A new material with the shader, every value, texture, scale and offset
  /// and the render queue of `source`, and its name.
  static Material& CreateCopy(const Material& source);

  /// The shader (shaders live for the process).
  platform::Shader& Shader() const { return *_shader; }
  /// Changes the shader; values already set stay, the new shader's other
  /// properties get their defaults.
  void SetShader(platform::Shader& shader);

  /// Whether the shader declares the property.
  bool HasProperty(std::string_view name) const;

  /// Values by name. A name never set and not declared reads 0, a zero
  /// vector or colour, or no texture.
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  platform::Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, const platform::Color& color);
  Vector4 GetVector(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& value);
  Texture* GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, Texture* texture);
  Vector2 GetTextureScale(std::string_view name) const;
  void SetTextureScale(std::string_view name, const Vector2& scale);
  Vector2 GetTextureOffset(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vector2& offset);

  /// The "_Color" value.
  platform::Color Color() const { return GetColor(kColor); }
  void SetColor(const platform::Color& color) { SetColor(kColor, color); }
  /// The "_MainTex" texture, its scale and its offset.
  Texture* MainTexture() const { return GetTexture(kMainTexture); }
  void SetMainTexture(Texture* texture) { SetTexture(kMainTexture, texture); }
  Vector2 MainTextureScale() const { return GetTextureScale(kMainTexture); }
  void SetMainTextureScale(const Vector2& scale) { SetTextureScale(kMainTexture, scale); }
  Vector2 MainTextureOffset() const { return GetTextureOffset(kMainTexture); }
  void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset(kMainTexture, offset); }

  /// The draw order; the shader's queue until set (-1 returns to it).
  int RenderQueue() const { return _renderQueue >= 0 ? _renderQueue : _shader->RenderQueue(); }
  void SetRenderQueue(int queue) { _renderQueue = queue; }

  /// Each store, for the graphics backend (ordered by name).
  const std::map<std::string, float, std::less<>>& Floats() const { return _floats; }
  const std::map<std::string, Vector4, std::less<>>& Vectors() const { return _vectors; }
  /// Texture values with their scale (x, y) and offset (z, w).
  struct TextureSlot {
    Ref<Texture> texture;
    Vector4 scaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
  };
  const std::map<std::string, TextureSlot, std::less<>>& Textures() const { return _textures; }

  std::string_view TypeName() const override { return "Material"; }

 private:
  void AddDefaults(const platform::Shader& shader);
  TextureSlot& Slot(std::string_view name);

  Ref<platform::Shader> _shader;
  int _renderQueue = -1;
  std::map<std::string, float, std::less<>> _floats;
  std::map<std::string, Vector4, std::less<>> _vectors;
  std::map<std::string, TextureSlot, std::less<>> _textures;
};

}  // namespace platform
