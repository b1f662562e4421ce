/*
 * Checks how shaders are looked up by name and how materials store values against them. Shaders
 * come from a static registry that outlasts a single test, so the one test that registers a shader
 * uses a name of its own, and the other names must be registered before these tests run. A
 * material takes its starting values from its shader, and after that its name-keyed setters and
 * getters work on its own store. Many checks compare addresses, because identity of shaders,
 * textures and materials is part of what is promised.
 */
#include <gtest/gtest.h>

#include "engine/math/math_test_support.h"
#include "platform/render.h"

namespace {

using namespace platform;
using Kind = ShaderProperty::Kind;

TEST(Shaders, TheRegistryHasTheShadersTheGameNamesWithTheirProperties) {
  // Lists the properties a shader must have at least. A shader with more properties still passes,
  // since nothing compares the counts.
  struct Case {
    const char* shader;
    std::vector<std::pair<const char*, Kind>> properties;
  };
  const Case cases[] = {
      {"Custom/Rainbow", {{"_Amplitude", Kind::Float}, {"_Glossiness", Kind::Float}}},
      {"Custom/AlphaMaskShader", {{"_MainTex", Kind::Texture}, {"_Mask", Kind::Texture}, {"_BaseColor", Kind::Color}}},
      {"Particles/Alpha Blended", {{"_MainTex", Kind::Texture}}},
      {"Duoscope/Lit", {{"_MainTex", Kind::Texture}, {"_Color", Kind::Color}}},
      {"Duoscope/Unlit", {{"_MainTex", Kind::Texture}, {"_Color", Kind::Color}}},
      {"Duoscope/Particle", {{"_MainTex", Kind::Texture}}},
  };
  for (const Case& c : cases) {
    const Shader* shader = Shader::Find(c.shader);
    // An assertion that ends the test is needed here, as the next line dereferences the pointer.
    ASSERT_NE(shader, nullptr) << c.shader;
    EXPECT_EQ(shader->Name(), c.shader);
    for (const auto& [name, kind] : c.properties) {
      const ShaderProperty* property = shader->FindProperty(name);
      ASSERT_NE(property, nullptr) << c.shader << " " << name;
      EXPECT_EQ(property->kind, kind) << c.shader << " " << name;
    }
  }
  EXPECT_EQ(Shader::Find("Particles/Alpha Blended")->Blend(), Shader::BlendMode::AlphaBlend);
  // Both sides are pointers, so a lookup that built a new shader on each call would fail even if
  // the two were equal in content.
  EXPECT_EQ(Shader::Find("Custom/Rainbow"), Shader::Find("Custom/Rainbow")) << "one shader per name";
}

TEST(Shaders, AnUnknownNameFindsNothing) {
  EXPECT_EQ(Shader::Find("Custom/NoSuchShader"), nullptr);
  EXPECT_EQ(Shader::Find(""), nullptr);
  EXPECT_EQ(Shader::Find("custom/rainbow"), nullptr) << "names are exact";
}

// Sets only the name and the float default. The kind and the other defaults stay as
// ShaderProperty's own construction leaves them.
ShaderProperty FloatProperty(const char* name, float value) {
  ShaderProperty property;
  property.name = name;
  property.defaultFloat = value;
  return property;
}

TEST(Shaders, RegisteringANameAgainUpdatesTheShaderInPlace) {
  Shader& first = Shader::Register("Test/Replaced", {FloatProperty("_A", 1)});
  // The material is tied to the shader before the second registration, so the checks below show
  // what an existing material sees when its shader changes under it.
  Material& material = Material::Create(&first);
  Shader& second = Shader::Register("Test/Replaced", {FloatProperty("_B", 2)});
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(Shader::Find("Test/Replaced"), &first);
  // HasProperty follows the shader's current list, which now holds only _B, while GetFloat reads
  // the material's own store, where _A still has the 1 it started with.
  EXPECT_TRUE(material.HasProperty("_B"));
  EXPECT_FALSE(material.HasProperty("_A"));
  EXPECT_EQ(material.GetFloat("_A"), 1) << "a material keeps the values it has";
}

TEST(Materials, StartWithTheShadersDefaults) {
  Material& rainbow = Material::Create(Shader::Find("Custom/Rainbow"));
  EXPECT_EQ(&rainbow.Shader(), Shader::Find("Custom/Rainbow"));
  EXPECT_TRUE(rainbow.HasProperty("_Amplitude"));
  EXPECT_FALSE(rainbow.HasProperty("_MainTex"));
  // The expected value is read from the shader instead of being written as a number, so the
  // shader's default can change without breaking this test.
  EXPECT_EQ(rainbow.GetFloat("_Glossiness"), Shader::Find("Custom/Rainbow")->FindProperty("_Glossiness")->defaultFloat);

  Material& mask = Material::Create(Shader::Find("Custom/AlphaMaskShader"));
  EXPECT_NEAR_MATH(mask.GetColor("_BaseColor"), Color::White());
  // _MainTex is a declared texture property of this shader, yet the getter gives null until a
  // texture is set.
  EXPECT_EQ(mask.MainTexture(), nullptr);
  EXPECT_NEAR_MATH(mask.MainTextureScale(), Vector2(1, 1));
  EXPECT_NEAR_MATH(mask.MainTextureOffset(), Vector2(0, 0));

  EXPECT_THROW(Material::Create(nullptr), std::invalid_argument);
}

TEST(Materials, ValuesReadBackByNameAndKind) {
  Material& material = Material::Create(Shader::Find("Custom/AlphaMaskShader"));
  Texture2D& texture = Texture2D::Create(4, 4);
  // _Amplitude and _Offset are not among the properties the first test requires of this shader.
  // The material is expected to store a value under whatever name it is given.
  material.SetFloat("_Amplitude", 0.75f);
  material.SetColor("_BaseColor", {0.1f, 0.2f, 0.3f, 0.4f});
  material.SetVector("_Offset", {1, 2, 3, 4});
  material.SetTexture("_Mask", &texture);
  material.SetMainTextureScale({2, 0.5f});
  material.SetMainTextureOffset({0.25f, 0});
  EXPECT_EQ(material.GetFloat("_Amplitude"), 0.75f);
  EXPECT_NEAR_MATH(material.GetColor("_BaseColor"), Color(0.1f, 0.2f, 0.3f, 0.4f));
  // Red, green, blue and alpha come back as x, y, z and w with their numbers unchanged.
  EXPECT_NEAR_MATH(material.GetVector("_BaseColor"), Vector4(0.1f, 0.2f, 0.3f, 0.4f)) << "colours are vectors";
  EXPECT_NEAR_MATH(material.GetVector("_Offset"), Vector4(1, 2, 3, 4));
  EXPECT_EQ(material.GetTexture("_Mask"), &texture);
  // The main texture's scale and offset are kept under the name _MainTex, and they can be set
  // although no main texture has been.
  EXPECT_NEAR_MATH(material.GetTextureScale("_MainTex"), Vector2(2, 0.5f));
  EXPECT_NEAR_MATH(material.GetTextureOffset("_MainTex"), Vector2(0.25f, 0));
  // Names never set read as nothing.
  EXPECT_EQ(material.GetFloat("_Nothing"), 0);
  EXPECT_EQ(material.GetTexture("_Nothing"), nullptr);
  EXPECT_NEAR_MATH(material.GetColor("_Nothing"), Color(0, 0, 0, 0));
  // A texture that is destroyed is no longer set.
  Destroy(texture);
  // The getter has to notice the destruction itself, since nobody cleared the property.
  EXPECT_EQ(material.GetTexture("_Mask"), nullptr);
}

TEST(Materials, ACopySharesNoValuesWithItsSource) {
  Material& source = Material::Create(Shader::Find("Duoscope/Lit"));
  Texture2D& texture = Texture2D::Create(8, 8);
  source.SetName("Brick");
  source.SetHideFlags(HideFlags::DontSave);
  source.SetFloat("_Glossiness", 0.3f);
  source.SetColor(Color::Red());
  source.SetMainTexture(&texture);
  source.SetMainTextureScale({3, 3});
  source.SetMainTextureOffset({0.5f, 0});
  source.SetFloat("_Extra", 9);
  // An explicit queue belongs to the material, so the copy must carry 2500 over and not fall back
  // to its shader's queue.
  source.SetRenderQueue(2500);

  Material& copy = Material::CreateCopy(source);
  EXPECT_NE(&copy, &source);
  EXPECT_EQ(copy.Name(), "Brick");
  // The shader is shared by address, as is the texture below: a copy duplicates the values that
  // refer to them, not the objects.
  EXPECT_EQ(&copy.Shader(), &source.Shader());
  EXPECT_EQ(copy.GetFloat("_Glossiness"), 0.3f);
  EXPECT_EQ(copy.GetFloat("_Extra"), 9);
  EXPECT_NEAR_MATH(copy.Color(), Color::Red());
  EXPECT_EQ(copy.MainTexture(), &texture);
  EXPECT_NEAR_MATH(copy.MainTextureScale(), Vector2(3, 3));
  EXPECT_NEAR_MATH(copy.MainTextureOffset(), Vector2(0.5f, 0));
  EXPECT_EQ(copy.RenderQueue(), 2500);
  EXPECT_EQ(copy.GetHideFlags(), HideFlags::None) << "hide flags are the copier's to set";

  // Changing either side leaves the other as it was.
  copy.SetFloat("_Glossiness", 1);
  copy.SetColor(Color::Blue());
  copy.SetMainTexture(nullptr);
  copy.SetMainTextureScale({1, 1});
  // The source is changed in values the copy has left alone, so each direction has its own checks:
  // _Extra becomes 10 here and must still read 9 in the copy.
  source.SetFloat("_Extra", 10);
  source.SetMainTextureOffset({0, 0.5f});
  EXPECT_EQ(source.GetFloat("_Glossiness"), 0.3f);
  EXPECT_NEAR_MATH(source.Color(), Color::Red());
  EXPECT_EQ(source.MainTexture(), &texture);
  EXPECT_NEAR_MATH(source.MainTextureScale(), Vector2(3, 3));
  EXPECT_EQ(copy.GetFloat("_Extra"), 9);
  EXPECT_NEAR_MATH(copy.MainTextureOffset(), Vector2(0.5f, 0));
}

TEST(Materials, ChangingTheShaderKeepsValuesAndAddsDefaults) {
  Material& material = Material::Create(Shader::Find("Custom/Rainbow"));
  material.SetFloat("_Amplitude", 0.2f);
  // Switching shaders fills in values the material lacks, here a white _Color, and leaves
  // _Amplitude at 0.2.
  material.SetShader(*Shader::Find("Duoscope/Unlit"));
  EXPECT_EQ(material.GetFloat("_Amplitude"), 0.2f);
  EXPECT_NEAR_MATH(material.Color(), Color::White());
  // No queue was set on this material, so the getter answers with that of the current shader and
  // changes with the next SetShader.
  EXPECT_EQ(material.RenderQueue(), Shader::kGeometryQueue);
  material.SetShader(*Shader::Find("Duoscope/Particle"));
  EXPECT_EQ(material.RenderQueue(), Shader::kTransparentQueue) << "the queue follows the shader until set";
}

}  // namespace
