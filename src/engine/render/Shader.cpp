#include <map>
#include <string>

#include "engine/core/Context.h"
#include "platform/render/shader.h"

namespace platform {
namespace {

using Kind = ShaderProperty::Kind;

ShaderProperty Property(std::string name, Kind kind) {
  ShaderProperty property;
  property.name = std::move(name);
  property.kind = kind;
  return property;
}
ShaderProperty FloatProperty(std::string name, float value) {
  ShaderProperty property = Property(std::move(name), Kind::Float);
  property.defaultFloat = value;
  return property;
}
ShaderProperty ColorProperty(std::string name, Color value) {
  ShaderProperty property = Property(std::move(name), Kind::Color);
  property.defaultVector = {value.r, value.g, value.b, value.a};
  return property;
}
ShaderProperty TextureProperty(std::string name) { return Property(std::move(name), Kind::Texture); }

using Registry = std::map<std::string, Ref<Shader>, std::less<>>;

struct ShaderState {
  Registry registry;
  bool filled = false;
};

Registry& Shaders() { return engine::Context::Current().State<ShaderState>().registry; }

// The shaders the game names, and our own. The programs are content files of
// the same names; only the names and properties matter on this side.
void RegisterBuiltIns() {
  Shader::Register("Custom/Rainbow", {FloatProperty("_Amplitude", 1.0f), FloatProperty("_Glossiness", 0.5f)});
  Shader::Register("Custom/AlphaMaskShader",
                   {TextureProperty("_MainTex"), TextureProperty("_Mask"), ColorProperty("_BaseColor", Color::White())},
                   Shader::BlendMode::AlphaBlend);
  Shader::Register("Particles/Alpha Blended",
                   {TextureProperty("_MainTex"), ColorProperty("_TintColor", {0.5f, 0.5f, 0.5f, 0.5f})},
                   Shader::BlendMode::AlphaBlend);
  // Lit's further properties carry glTF materials; their defaults draw as before.
  ShaderProperty bump = TextureProperty("_BumpMap");
  bump.defaultTexture = "bump";
  ShaderProperty uvMatrix = Property("_MainTex_Matrix", Kind::Vector);
  uvMatrix.defaultVector = {1.0f, 0.0f, 0.0f, 1.0f};
  Shader::Register("Duoscope/Lit",
                   {ColorProperty("_Color", Color::White()), TextureProperty("_MainTex"),
                    FloatProperty("_Glossiness", 0.5f), FloatProperty("_Metallic", 0.0f), uvMatrix,
                    FloatProperty("_MainTexUv", 0.0f), ColorProperty("_EmissionColor", Color::Black()),
                    TextureProperty("_EmissionMap"), FloatProperty("_EmissionMapUv", 0.0f), bump,
                    FloatProperty("_BumpScale", 0.0f), FloatProperty("_BumpMapUv", 0.0f),
                    FloatProperty("_VertexColors", 0.0f), FloatProperty("_AlphaMode", 0.0f), FloatProperty("_Cutoff", 0.0f),
                    FloatProperty("_Transparent", 0.0f), FloatProperty("_DoubleSided", 0.0f)});
  Shader::Register("Duoscope/Unlit", {ColorProperty("_Color", Color::White()), TextureProperty("_MainTex")});
  Shader::Register("Duoscope/Particle", {ColorProperty("_Color", Color::White()), TextureProperty("_MainTex")},
                   Shader::BlendMode::AlphaBlend);
}

// Filled before the first look-up or registration, so content registered
// under a built-in name replaces the built-in rather than the other way round.
Registry& FilledShaders() {
  bool& filled = engine::Context::Current().State<ShaderState>().filled;
  if (!filled) {
    filled = true;  // first: the built-ins register through Register
    RegisterBuiltIns();
  }
  return Shaders();
}

}  // namespace

Shader::Shader(std::string name, std::vector<ShaderProperty> properties, BlendMode blend)
    : _properties(std::move(properties)), _blend(blend) {
  SetName(std::move(name));
}

Shader* Shader::Find(std::string_view name) {
  Registry& registry = FilledShaders();
  auto it = registry.find(name);
  return it == registry.end() ? nullptr : it->second.Get();
}

Shader& Shader::Register(std::string name, std::vector<ShaderProperty> properties, BlendMode blend) {
  Registry& registry = FilledShaders();
  auto it = registry.find(name);
  if (it != registry.end() && it->second) {
    Shader& shader = *it->second;
    shader._properties = std::move(properties);
    shader._blend = blend;
    return shader;
  }
  Shader& shader = CreateDataObject<Shader>(name, std::move(properties), blend);
  registry[std::move(name)] = Ref<Shader>(shader);
  return shader;
}

const ShaderProperty* Shader::FindProperty(std::string_view propertyName) const {
  for (const ShaderProperty& property : _properties) {
    if (property.name == propertyName) return &property;
  }
  return nullptr;
}

}  // namespace platform
