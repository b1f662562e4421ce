#pragma once
// The shaders content declares: each file under the shader folder that is a
// material's shader says so in its first comment block (the leading "//"
// lines), one declaration a line:
//
//   // Shader: Particles/Alpha Blended      its registry name (the file is the
//                                           name with spaces as underscores)
//   // Shader blend: AlphaBlend             how its materials blend and queue
//                                           (Opaque, AlphaBlend, Additive; Opaque when left out)
//   // Property: _TintColor Color 0.5 0.5 0.5 0.5
//   // Property: _MainTex Texture white     kind, then its default: Float one
//                                           number, Color and Vector four, Texture
//                                           white, black, gray or bump; zero (white) when left out
//   // Role: particles                      what the engine draws with it
//                                           (particles: particle systems' sprites)
//
// "Blend" and "Variant" lines belong to the device (engine/gl/GlDevice.h). A
// file without a Shader line (the engine's own passes) declares nothing. Any
// other "// Word:" line in the block is an unknown declaration.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"

namespace engine {

/// A declaration the engine cannot read; what() names the file and line.
class ShaderDeclarationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DeclaredShader {
  std::string name;
  platform::Shader::BlendMode blend = platform::Shader::BlendMode::Opaque;
  std::vector<platform::ShaderProperty> properties;
  std::vector<std::string> roles;
  std::string path;
};

/// The roles a shader may declare.
inline constexpr std::string_view kParticleRole = "particles";

/// The declaration of one file's text, or none (empty name) when it has no
/// Shader line. `fileName` is the file under the shader folder
/// ("Particles/Alpha_Blended.glsl"), `path` what errors name.
/// Throws ShaderDeclarationError.
DeclaredShader ParseShaderDeclaration(std::string_view text, std::string_view fileName, const std::string& path);

/// The declarations of every .glsl file under `directory`, in file-name
/// order. Throws ShaderDeclarationError, also for a role two files declare.
std::vector<DeclaredShader> ReadShaderDeclarations(const std::string& directory);

}  // namespace engine
