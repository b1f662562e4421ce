/*
 * Checks the GL device from shader source to pixels: which programs build, what an error says when
 * one does not, and whether changed meshes and textures reach the screen. The two failure tests
 * write their own Unlit.glsl into a temporary folder and open a second device on the fixture's
 * context. That device lives in an inner block, so it is gone before the folder is removed. The
 * other tests draw through the fixture's own device and look at single pixels or at GL's error
 * reports.
 */
#include <epoxy/gl.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "GlTest.h"
#include "platform/graphics.h"

namespace {

using gl_testing::Near;
using platform::Color;
using platform::Color32;

class GlDeviceTest : public gl_testing::GlWorld {};

TEST_F(GlDeviceTest, EveryContentShaderBuilds) { EXPECT_NO_THROW(Device().BuildAll()); }

TEST_F(GlDeviceTest, AShaderThatDoesNotCompileNamesItsFileAndLine) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folders.
  const fs::path folder = fs::temp_directory_path() / ("duoscope_shaders_" + std::to_string(::getpid()));
  fs::create_directories(folder / "Duoscope");
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // a device reads it. The undefined name stands on the third line of the file, hence the ":3:"
  // expected below.
  std::ofstream(folder / "Duoscope" / "Unlit.glsl") << "precision highp float;\n"
                                                       "#ifdef VERTEX\n"
                                                       "void main() { gl_Position = undefinedThing; }\n"
                                                       "#endif\n"
                                                       "#ifdef FRAGMENT\nout vec4 o_Color;\nvoid main() {}\n#endif\n";
  {
    engine::GlDevice broken(Context(), {.shaderDirectory = folder.string()});
    EXPECT_THAT([&] { broken.ProgramFor(*platform::Shader::Find("Duoscope/Unlit")); },
                testing::ThrowsMessage<engine::GlError>(testing::HasSubstr("Duoscope/Unlit.glsl:3:")));
    // The folder holds Unlit.glsl alone, so asking for Lit reaches the error for a file that
    // cannot be opened.
    EXPECT_THAT([&] { broken.ProgramFor(*platform::Shader::Find("Duoscope/Lit")); },
                testing::ThrowsMessage<engine::GlError>(testing::HasSubstr("cannot be opened")));
  }
  EXPECT_EQ(engine::GlDevice::Current(), &Device()) << "the shared device is current again";
  fs::remove_all(folder);
}

TEST_F(GlDeviceTest, AVariantThatDoesNotCompileNamesItsFileAndLineWhenAMaterialPicksIt) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("duoscope_variants_" + std::to_string(::getpid()));
  fs::create_directories(folder / "Duoscope");
  // The bad name sits inside the TINTED block, on the twelfth line counting the variant line as
  // the first. Without TINTED the preprocessor drops it and the file compiles, so adding or
  // removing a line here changes the number expected below.
  std::ofstream(folder / "Duoscope" / "Unlit.glsl") << "// Variant: TINTED _Color\n"
                                                       "precision highp float;\n"
                                                       "#ifdef VERTEX\nin vec3 a_Position;\n"
                                                       "void main() { gl_Position = vec4(a_Position, 1.0); }\n#endif\n"
                                                       "#ifdef FRAGMENT\nuniform vec4 _Color;\nout vec4 o_Color;\n"
                                                       "void main() {\n"
                                                       "#ifdef TINTED\n"
                                                       "  o_Color = _Color * undefinedTint;\n"
                                                       "#endif\n}\n#endif\n";
  {
    engine::GlDevice device(Context(), {.shaderDirectory = folder.string()});
    const platform::Shader& shader = *platform::Shader::Find("Duoscope/Unlit");
    EXPECT_NO_THROW(device.ProgramFor(shader)) << "the file as it is builds";
    EXPECT_NO_THROW(device.ProgramFor(Colored("Duoscope/Unlit", Color::Black())))
        << "a black colour leaves the variant off";
    // Red turns TINTED on where black did not, and the compile error comes out of this call, not
    // when the device is made.
    EXPECT_THAT([&] { device.ProgramFor(Colored("Duoscope/Unlit", Color::Red())); },
                testing::ThrowsMessage<engine::GlError>(testing::HasSubstr("Duoscope/Unlit.glsl:12:")));
  }
  fs::remove_all(folder);
}

TEST_F(GlDeviceTest, MeshesAndTexturesAreUploadedAgainWhenTheyChange) {
  platform::Screen::SetSize(32, 32);
  MakeCamera({0, 0, -5});
  // The vertices are changed further down, so the test works on a copy and leaves the primitive
  // quad as it is.
  platform::Mesh& mesh = platform::Mesh::CreateCopy(platform::Primitives::Quad());
  platform::Texture2D& texture = platform::Texture2D::Create(1, 1);
  texture.SetPixel(0, 0, Color::Red());
  texture.Apply();
  platform::Material& material = Colored("Duoscope/Unlit", Color::White());
  material.SetMainTexture(&texture);
  Shape(mesh, material, {0, 0, 0});
  Frames();
  EXPECT_TRUE(Near(At(Screen(), 16, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(At(Screen(), 2, 16), {0, 0, 0, 255}));

  // This vector is a copy: widening it changes nothing on the mesh until SetVertices hands it
  // back.
  std::vector<platform::Vector3> wide = mesh.Vertices();
  for (platform::Vector3& v : wide) v.x *= 8.0f;
  mesh.SetVertices(wide);
  texture.SetPixel(0, 0, Color::Green());
  texture.Apply();
  Frames();
  // One pixel proves both uploads. It lay outside the narrow quad, so with the old mesh it would
  // stay black, and with the old texture it would be red.
  EXPECT_TRUE(Near(At(Screen(), 2, 16), {0, 255, 0, 255}));
}

TEST_F(GlDeviceTest, LeavesNoGlErrorBehind) {
  platform::Screen::SetSize(32, 32);
  platform::Camera& camera = MakeCamera({0, 0, -5});
  camera.SetDepthOfFieldEnabled(true);
  Shape(platform::Primitives::Cube(), Colored("Duoscope/Lit", Color::White()), {0, 0, 0});
  // Synchronous output runs the callback inside the GL call that caused the message, so a failure
  // is recorded while this test is still running.
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  // The lambda captures nothing, as it must to become a plain C function pointer. Messages of
  // other types, such as performance hints, do not fail the test.
  glDebugMessageCallback([](GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
    if (type == GL_DEBUG_TYPE_ERROR) ADD_FAILURE() << message;
  }, nullptr);
  Frames(2);
  // The callback belongs to the context, not to this test, and would go on reporting into later
  // tests if left in place.
  glDebugMessageCallback(nullptr, nullptr);
  // A context without debug support may send no messages at all; the error flag still catches a
  // faulty call there.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
