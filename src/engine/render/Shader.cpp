#include <map>
#include <string>

#include "engine/core/Context.h"
#include "platform/render/shader.h"

#include "engine/gl/ContentDirectory.h"
#include "engine/render/ShaderDeclarations.h"

namespace platform {
namespace {

using Registry = std::map<std::string, Ref<Shader>, std::less<>>;

struct ShaderState {
  Registry registry;
  bool filled = false;
};

Registry& Shaders() { return engine::Context::Current().State<ShaderState>().registry; }

// Role to shader name, as content declares them.
std::map<std::string, std::string, std::less<>>& Roles() {
  static std::map<std::string, std::string, std::less<>> roles;
  return roles;
}

// Filled before the first look-up or registration, so a shader registered
// under a declared name replaces the declared one rather than the other way round.
Registry& FilledShaders() {
  bool& filled = engine::Context::Current().State<ShaderState>().filled;
  if (!filled) {
    // Read whole first: a bad declaration leaves the registry to be read again.
    std::vector<engine::DeclaredShader> declared =
        engine::ReadShaderDeclarations(engine::ContentDirectory() + "/shaders");
    filled = true;  // first: the declared shaders register through Register
    for (engine::DeclaredShader& shader : declared) {
      for (std::string& role : shader.roles) Roles()[std::move(role)] = shader.name;
      Shader::Register(std::move(shader.name), std::move(shader.properties), shader.blend);
    }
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

Shader* Shader::ForRole(std::string_view role) {
  FilledShaders();
  auto it = Roles().find(role);
  return it == Roles().end() ? nullptr : Find(it->second);
}

const ShaderProperty* Shader::FindProperty(std::string_view propertyName) const {
  for (const ShaderProperty& property : _properties) {
    if (property.name == propertyName) return &property;
  }
  return nullptr;
}

}  // namespace platform
