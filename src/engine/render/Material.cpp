/*
 * Stores a material's values by property name in three maps: floats, vectors and texture slots.
 * Colours share the vector map. The shader's declared properties fill in defaults without
 * replacing values already there; after that, setters add or overwrite entries under whatever name
 * they are given. Getters look up without inserting and return a fallback for an unknown name.
 */
#include <stdexcept>

#include "platform/render/material.h"

namespace platform {

Material::Material(platform::Shader& shader) : _shader(shader) {
  SetName(shader.Name());
  AddDefaults(shader);
}

Material& Material::Create(Ref<platform::Shader> shader) {
  // Checked before the handle is dereferenced below.
  if (!shader) throw std::invalid_argument("a material needs a shader");
  return CreateDataObject<Material>(*shader);
}

Material& Material::CreateCopy(const Material& source) {
  Material& copy = CreateDataObject<Material>(*source._shader);
  copy.SetName(source.Name());
  copy._renderQueue = source._renderQueue;
  // The constructor has already put the shader's defaults in the maps; assigning whole maps
  // replaces them, and also carries over values under names the shader does not declare. Texture
  // slots are copied, but the textures they refer to are shared.
  copy._floats = source._floats;
  copy._vectors = source._vectors;
  copy._textures = source._textures;
  return copy;
}

// Values survive the change: a float set to 0.7 stays 0.7 even if the new shader's default for
// that name is 0.5. Entries the new shader does not declare stay too.
void Material::SetShader(platform::Shader& shader) {
  _shader = shader;
  AddDefaults(shader);
}

void Material::AddDefaults(const platform::Shader& shader) {
  // emplace keeps a value that is already there.
  for (const ShaderProperty& property : shader.Properties()) {
    switch (property.kind) {
      case ShaderProperty::Kind::Float:
        _floats.emplace(property.name, property.defaultFloat);
        break;
      case ShaderProperty::Kind::Color:
      case ShaderProperty::Kind::Vector:
        _vectors.emplace(property.name, property.defaultVector);
        break;
      case ShaderProperty::Kind::Texture:
        _textures.emplace(property.name, TextureSlot{});
        break;
    }
  }
}

// Asks the shader, not the maps: a value stored under an undeclared name can be read back, yet
// this returns false for it.
bool Material::HasProperty(std::string_view name) const { return _shader && _shader->FindProperty(name); }

float Material::GetFloat(std::string_view name) const {
  auto it = _floats.find(name);
  return it == _floats.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view name, float value) { _floats.insert_or_assign(std::string(name), value); }

platform::Color Material::GetColor(std::string_view name) const {
  const Vector4 v = GetVector(name);
  return {v.x, v.y, v.z, v.w};
}

void Material::SetColor(std::string_view name, const platform::Color& color) {
  SetVector(name, {color.r, color.g, color.b, color.a});
}

Vector4 Material::GetVector(std::string_view name) const {
  auto it = _vectors.find(name);
  return it == _vectors.end() ? Vector4{} : it->second;
}

void Material::SetVector(std::string_view name, const Vector4& value) {
  _vectors.insert_or_assign(std::string(name), value);
}

// Finds the slot or adds one, so texture, scale and offset can be set in whichever order; setting
// one leaves the others as they were.
Material::TextureSlot& Material::Slot(std::string_view name) {
  auto it = _textures.find(name);
  if (it == _textures.end()) it = _textures.emplace(std::string(name), TextureSlot{}).first;
  return it->second;
}

Texture* Material::GetTexture(std::string_view name) const {
  auto it = _textures.find(name);
  return it == _textures.end() ? nullptr : it->second.texture.Get();
}

void Material::SetTexture(std::string_view name, Texture* texture) { Slot(name).texture = texture; }

// Scale and offset share one vector, scale in x and y, offset in z and w: scale (2, 2) with offset
// (0.5, 0) is kept as (2, 2, 0.5, 0). An unknown name gives the neutral scale of one.
Vector2 Material::GetTextureScale(std::string_view name) const {
  auto it = _textures.find(name);
  return it == _textures.end() ? Vector2::One() : Vector2{it->second.scaleOffset.x, it->second.scaleOffset.y};
}

void Material::SetTextureScale(std::string_view name, const Vector2& scale) {
  Vector4& st = Slot(name).scaleOffset;
  st.x = scale.x;
  st.y = scale.y;
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
  auto it = _textures.find(name);
  return it == _textures.end() ? Vector2::Zero() : Vector2{it->second.scaleOffset.z, it->second.scaleOffset.w};
}

void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
  Vector4& st = Slot(name).scaleOffset;
  st.z = offset.x;
  st.w = offset.y;
}

}  // namespace platform
