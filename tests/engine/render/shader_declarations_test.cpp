// Shaders as content declares them in their files' first comment block.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/ShaderDeclarations.h"
#include "platform/render.h"
#include <unistd.h>

namespace {

using engine::ParseShaderDeclaration;
using engine::ShaderDeclarationError;
using Kind = platform::ShaderProperty::Kind;

// Returns the parser's message, or a fixed text when nothing is thrown, so an accepted bad
// declaration shows up as an ordinary string mismatch. The file name is what the shader's name is
// checked against, and the path built from it is what the message begins with. Exceptions of other
// types are not caught here.
std::string ErrorOf(const std::string& text, const char* file = "Test/Sample.glsl") {
  try {
    ParseShaderDeclaration(text, file, std::string("shaders/") + file);
  } catch (const ShaderDeclarationError& error) {
    return error.what();
  }
  return "no error";
}

TEST(ShaderDeclarations, AHeaderGivesNameBlendPropertiesWithDefaultsAndRoles) {
  // The plain Blend line does not decide the result; the Shader blend line does. A space in the
  // shader's name becomes an underscore in the file's name, so Test/Sample Name belongs in
  // Test/Sample_Name.glsl.
  const engine::DeclaredShader shader = ParseShaderDeclaration(
      "// Blend: Opaque\n"
      "// Shader: Test/Sample Name\n"
      "// Some prose: a colon after more than one word is no declaration\n"
      "// Shader blend: Additive\n"
      "// Property: _Tint Color 0.5 0.25 1 0\n"
      "// Property: _Scale Float -2.5\n"
      "// Property: _Zero Vector\n"
      "// Property: _Normals Texture bump\n"
      "// Property: _MainTex Texture\n"
      "// Role: particles\n"
      "precision highp float;\n"
      "// Property: after the block is not read\n",
      "Test/Sample_Name.glsl", "x");
  EXPECT_EQ(shader.name, "Test/Sample Name");
  EXPECT_EQ(shader.blend, platform::Shader::BlendMode::Additive);
  // The text has six Property lines. The last comes after the first line of code, where the
  // comment block has ended, so it is not counted.
  ASSERT_EQ(shader.properties.size(), 5u);
  EXPECT_EQ(shader.properties[0].kind, Kind::Color);
  EXPECT_EQ(shader.properties[0].defaultVector, (platform::Vector4{0.5f, 0.25f, 1.0f, 0.0f}));
  EXPECT_EQ(shader.properties[1].defaultFloat, -2.5f);
  // A Vector with no numbers gets zeros, and a Texture with no name gets white.
  EXPECT_EQ(shader.properties[2].defaultVector, (platform::Vector4{0, 0, 0, 0}));
  EXPECT_EQ(shader.properties[3].defaultTexture, "bump");
  EXPECT_EQ(shader.properties[4].defaultTexture, "white");
  EXPECT_EQ(shader.roles, std::vector<std::string>{"particles"});

  // Without a Shader line the name stays empty and nothing is thrown, and the Blend line is let
  // through. A Property line in the same position is an error, as the last case of the next test
  // shows.
  EXPECT_TRUE(ParseShaderDeclaration("// An engine pass: no Shader line.\n// Blend: Opaque\n", "Engine/Blit.glsl", "x")
                  .name.empty());
}

TEST(ShaderDeclarations, BadDeclarationsNameTheFileAndLine) {
  const std::string head = "// Shader: Test/Sample\n";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {head + "// Property: _A Matrix", "shaders/Test/Sample.glsl:2: unknown property kind \"Matrix\""},
      {head + "// Property: _A", "shaders/Test/Sample.glsl:2: a property needs a name and a kind"},
      {head + "// Property: _A Float 1 2", "shaders/Test/Sample.glsl:2: a Float property's default is one number"},
      {head + "// Property: _A Color 1 1 1", "shaders/Test/Sample.glsl:2: a Color property's default is four numbers"},
      {head + "// Property: _A Float x1", "shaders/Test/Sample.glsl:2: \"x1\" is not a number"},
      {head + "// Property: _A Texture red", "shaders/Test/Sample.glsl:2: unknown default texture \"red\""},
      {head + "// Property: _A Float\n// Property: _A Color",
       "shaders/Test/Sample.glsl:3: the property _A is declared twice"},
      {head + "// Shader blend: Multiply", "shaders/Test/Sample.glsl:2: unknown blend \"Multiply\""},
      {head + "// Role: sky", "shaders/Test/Sample.glsl:2: unknown role \"sky\""},
      {head + "// Propety: _A Float", "shaders/Test/Sample.glsl:2: unknown declaration \"Propety:\""},
      {head + "//\n// Shader: Test/Other", "shaders/Test/Sample.glsl:3: a second Shader line"},
      {"// Shader: Test/Elsewhere",
       "shaders/Test/Sample.glsl:1: the shader \"Test/Elsewhere\" belongs in Test/Elsewhere.glsl"},
      {"// Shader:", "shaders/Test/Sample.glsl:1: a Shader line needs the shader's name"},
      {"// About it.\n// Property: _A Float", "shaders/Test/Sample.glsl:2: a declaration without a Shader line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Only the start of the message is compared, so the parser may add more after the expected
    // text.
    EXPECT_EQ(ErrorOf(c.text).substr(0, c.error.size()), c.error);
  }
}

TEST(ShaderDeclarations, TwoShadersOfOneRoleAreAnError) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("shader-roles-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "A");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the folder is read.
  std::ofstream(folder / "A" / "One.glsl") << "// Shader: A/One\n// Role: particles\n";
  std::ofstream(folder / "A" / "Two.glsl") << "// Shader: A/Two\n// Role: particles\n";
  try {
    engine::ReadShaderDeclarations(folder.string());
    // Records the failure without leaving the test, so the folder is still removed below.
    ADD_FAILURE() << "no error";
  } catch (const ShaderDeclarationError& error) {
    // The message has to blame Two.glsl and name A/One as the holder, so One.glsl must be taken
    // first. Directory iteration in the standard library promises no order of its own.
    EXPECT_NE(std::string(error.what()).find("Two.glsl: the role particles is already A/One's"), std::string::npos)
        << error.what();
  }
  std::filesystem::remove_all(folder);
}

TEST(ShaderDeclarations, TheContentsShadersFillTheRegistry) {
  using platform::Shader;
  for (const char* name : {"Custom/Rainbow", "Custom/AlphaMaskShader", "Particles/Alpha Blended", "Duoscope/Lit",
                           "Duoscope/Unlit", "Duoscope/Particle"}) {
    EXPECT_NE(Shader::Find(name), nullptr) << name;
  }
  // Not every shader file ends up in the registry: this name must not be found, and materials
  // cannot be made from it by lookup.
  EXPECT_EQ(Shader::Find("Engine/Blit"), nullptr) << "the engine's passes are no material's shader";
  EXPECT_EQ(Shader::ForRole("particles"), Shader::Find("Duoscope/Particle"));
  EXPECT_EQ(Shader::Find("Custom/AlphaMaskShader")->Blend(), Shader::BlendMode::AlphaBlend);
  const Shader& lit = *Shader::Find("Duoscope/Lit");
  // An exact count, so adding a property to this shader or removing one means changing this number
  // too.
  EXPECT_EQ(lit.Properties().size(), 17u);
  EXPECT_EQ(lit.FindProperty("_BumpMap")->defaultTexture, "bump");
  EXPECT_EQ(lit.FindProperty("_MainTex_Matrix")->defaultVector, (platform::Vector4{1, 0, 0, 1}));
  EXPECT_EQ(lit.FindProperty("_EmissionColor")->defaultVector, (platform::Vector4{0, 0, 0, 1}));
}

}  // namespace
