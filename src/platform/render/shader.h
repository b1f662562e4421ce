#pragma once
// Shaders, found by name in a registry. Part of platform/render.h; include that instead.
//
// A shader here is the CPU description a material needs: its name, its
// properties with their kinds and defaults, and how it blends. The graphics
// backend compiles the program of the same name from content/shaders/.
// The registry starts with the shaders those files declare (their header
// comments, engine/render/ShaderDeclarations.h); the first look-up throws
// engine::ShaderDeclarationError, naming the file and line, for a bad one.
// Shaders live for the process.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace platform {

/// One property a shader declares.
struct ShaderProperty {
  enum class Kind : int32_t { Float = 0, Color = 1, Vector = 2, Texture = 3 };
  DUOSCOPE_ENUM_NAMES(Kind, Float, Color, Vector, Texture)

  std::string name;
  Kind kind = Kind::Float;
  /// The default of a float property.
  float defaultFloat = 0.0f;
  /// The default of a colour (r, g, b, a) or vector property.
  Vector4 defaultVector;
  /// The texture a texture property samples while none is set: "white",
  /// "black", "gray" or "bump".
  std::string defaultTexture = "white";
};

class Shader final : public Asset {
 public:
  /// How the shader's output meets what is already drawn.
  enum class BlendMode : int32_t { Opaque = 0, AlphaBlend = 1, Additive = 2 };
  DUOSCOPE_ENUM_NAMES(BlendMode, Opaque, AlphaBlend, Additive)

  /// Render queues: opaque geometry draws before transparent.
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kTransparentQueue = 3000;

  /// Use Register; public for the engine's object store.
  Shader(std::string name, std::vector<ShaderProperty> properties, BlendMode blend);

  /// The shader of that name, or null when the registry has none.
  static Shader* Find(std::string_view name);
  /// Adds a shader, or replaces the properties and blending of the one of
  /// that name (materials made from it keep their values).
  static Shader& Register(std::string name, std::vector<ShaderProperty> properties,
                          BlendMode blend = BlendMode::Opaque);

  /// The shader content declares for a role ("particles"), or null.
  static Shader* ForRole(std::string_view role);

  const std::vector<ShaderProperty>& Properties() const { return _properties; }
  /// The declared property of that name, or null.
  const ShaderProperty* FindProperty(std::string_view propertyName) const;
  BlendMode Blend() const { return _blend; }
  /// The queue materials of this shader draw in unless they set their own.
  int RenderQueue() const { return _blend == BlendMode::Opaque ? kGeometryQueue : kTransparentQueue; }

  std::string_view TypeName() const override { return "Shader"; }

 private:
  std::vector<ShaderProperty> _properties;
  BlendMode _blend = BlendMode::Opaque;
};

}  // namespace platform
