/*
 * Draws meshes, sprites and full-screen passes with OpenGL, making GPU copies of engine objects on
 * first use. A draw picks a program, fills its uniforms in UseProgram, fetches meshes and textures
 * through MeshOf and TextureOf, and then submits. Copies are keyed by object id and compared by
 * version, so changed objects are uploaded again at their next use; CollectGarbage frees those
 * whose objects are gone. State changes mostly go through _state, which skips redundant calls, so
 * code that changes GL state behind it has to call ForgetState before the next draw.
 */
#include "engine/gl/GlDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/gl/ContentDirectory.h"
#include "engine/gl/GlApi.h"
#include "engine/gl/GlState.h"
#include "platform/screen.h"

namespace engine {
namespace {

using platform::Shader;
using BlendMode = platform::Shader::BlendMode;


// Build binds these locations in every program, so one vertex array serves all programs. The
// numbers are also bit positions in the masks of enabled arrays.
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kTexCoord = 2, kTangent = 3, kColor = 4, kTexCoord1 = 5 };

// Values UseProgram fills from the draw itself rather than from a material.
enum Builtin : int { kObjectToWorld, kMatrixVP, kNormalMatrix, kCameraPos, kLightDir, kLightColor, kAmbient, kTime };

struct BuiltinName {
  const char* name;
  Builtin builtin;
};
constexpr BuiltinName kBuiltins[] = {
    {"u_ObjectToWorld", kObjectToWorld}, {"u_MatrixVP", kMatrixVP},     {"u_NormalMatrix", kNormalMatrix},
    {"u_CameraPos", kCameraPos},         {"u_LightDir", kLightDir},     {"u_LightColor", kLightColor},
    {"u_Ambient", kAmbient},             {"u_Time", kTime},
};

// Index in the high half, generation in the low: index 3, generation 2 gives 0x0000000300000002.
// An object that reuses an index under a new generation gets a new key, so it never finds the old
// object's GPU copy. CollectGarbage takes the key apart again.
uint64_t Key(platform::ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

// Only spaces are replaced. A slash stays and so names a subfolder: "Engine/Blit" becomes
// "Engine/Blit.glsl".
std::string FileNameOf(std::string_view shaderName) {
  std::string file(shaderName);
  std::replace(file.begin(), file.end(), ' ', '_');
  return file + ".glsl";
}

// Rewrites driver log lines ("0:12(5): error: ..." or "ERROR: 0:12: ...") as "path:12:5: error: ...".
std::string Located(const std::string& path, const std::string& log) {
  static const std::regex mesa(R"(^\s*\d+:(\d+)\((\d+)\):\s*(.*)$)");
  // This form has no column, and its severity word is not captured: "ERROR: 0:12: text" becomes
  // "path:12: text".
  static const std::regex other(R"(^\s*(?:ERROR|WARNING):\s*\d+:(\d+):\s*(.*)$)");
  std::istringstream lines(log);
  std::string line;
  std::string out;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_match(line, match, mesa)) {
      out += path + ":" + match[1].str() + ":" + match[2].str() + ": " + match[3].str() + "\n";
    } else if (std::regex_match(line, match, other)) {
      out += path + ":" + match[1].str() + ": " + match[2].str() + "\n";
    } else if (!line.empty()) {
      // A line in neither form is kept as it is, so no part of the driver's message is lost.
      out += line + "\n";
    }
  }
  return out;
}

GLuint CompileStage(GLenum stage, const std::string& path, const std::string& source, const std::string& defines) {
#ifdef __EMSCRIPTEN__
  constexpr const char* kVersion = "#version 300 es\n";  // WebGL2
#else
  constexpr const char* kVersion = "#version 330 core\n";
#endif
  // GLSL requires #version before anything else, so shader files must not have a line of their own
  // for it. The closing #line makes the file's first line number 1 again, which lets the driver's
  // line numbers be used as they are in Located.
  const std::string header = std::string(kVersion) + "#define " +
                             (stage == GL_VERTEX_SHADER ? "VERTEX" : "FRAGMENT") + " 1\n" + defines + "#line 1\n";
  const std::string text = header + source;
  const char* pointer = text.c_str();
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &pointer, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one character, so there is a buffer to write to even when the driver reports no
    // log.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    // Passing c_str() ends the text at its terminator, which the buffer's size includes.
    throw GlError("shader " + path + " (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                  " stage) does not compile:\n" + Located(path, log.c_str()));
  }
  return shader;
}

std::string ReadText(const std::string& path) {
  // Binary mode leaves line ends as they are in the file, which is why Build strips a carriage
  // return.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw GlError("shader file " + path + " cannot be opened");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Without mipmaps a mipmap filter must not be chosen, so trilinear falls back to plain linear.
// With them, a mode that is neither point nor trilinear blends texels within one level but not
// between levels.
GLint FilterOf(platform::FilterMode mode, bool mipmaps) {
  if (mode == platform::FilterMode::Point) return mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  if (!mipmaps) return GL_LINEAR;
  return mode == platform::FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
}

GLint WrapOf(platform::TextureWrapMode mode) {
  switch (mode) {
    case platform::TextureWrapMode::Clamp:
      return GL_CLAMP_TO_EDGE;
    case platform::TextureWrapMode::Mirror:
      return GL_MIRRORED_REPEAT;
    case platform::TextureWrapMode::Repeat:
      break;
  }
  return GL_REPEAT;
}

// The three arguments glTexImage2D needs for a render texture's colour.
struct TargetFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};
TargetFormat FormatOf(platform::RenderTextureFormat format) {
  switch (format) {
    case platform::RenderTextureFormat::ARGBHalf:
      return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case platform::RenderTextureFormat::RFloat:
      return {GL_R32F, GL_RED, GL_FLOAT};
    // A depth-only texture keeps a colour buffer too, so it can be sampled like the others.
    case platform::RenderTextureFormat::Depth:
    case platform::RenderTextureFormat::ARGB32:
    case platform::RenderTextureFormat::Default:
      break;
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Rounds up to the next format GL offers: 16 or fewer bits give 16, 17 to 24 give 24, and more
// give a 32-bit float.
GLenum DepthFormatOf(int bits) {
  if (bits <= 16) return GL_DEPTH_COMPONENT16;
  if (bits <= 24) return GL_DEPTH_COMPONENT24;
  return GL_DEPTH_COMPONENT32F;
}

// The upper 3x3 of the inverse transpose, for normals under non-uniform scale.
void NormalMatrix(const platform::Matrix4x4& m, float out[9]) {
  const platform::Matrix4x4 inverse = m.Inverse();
  for (int col = 0; col < 3; ++col) {
    // The swapped indices do the transposing, and out is filled column by column as
    // glUniformMatrix3fv expects.
    for (int row = 0; row < 3; ++row) out[col * 3 + row] = inverse(col, row);
  }
}

void TextureDefaults(const platform::Texture2D& texture, bool& mipmaps) { mipmaps = texture.MipChain(); }

// The middle row's run of the middle texel's colour, when opaque, grown over
// the rows above and below that are of that colour all along it: the body of
// a panel's box between its rounded corners, say.
GlSolid SolidAboutTheMiddle(const platform::Color32* pixels, int width, int height) {
  // Needs a width and height of at least 1. The middle row alone fixes the left and right edges
  // and the other rows only add height, so the result is a solid rectangle but not always the
  // largest one.
  const int middle = height / 2;
  const platform::Color32* row = pixels + static_cast<size_t>(middle) * static_cast<size_t>(width);
  const platform::Color32 colour = row[width / 2];
  // An empty result means no solid area: texels that are not opaque do not qualify.
  if (colour.a != 255) return {};
  auto same = [&](const platform::Color32& texel) {
    return texel.r == colour.r && texel.g == colour.g && texel.b == colour.b && texel.a == colour.a;
  };
  int left = width / 2;
  // The run is half open. In a row of five texels whose outer two differ, it starts as 2 to 3 and
  // grows to 1 to 4, which is three texels wide.
  int right = left + 1;
  while (left > 0 && same(row[left - 1])) --left;
  while (right < width && same(row[right])) ++right;
  auto solid = [&](int y) {
    const platform::Color32* line = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    return std::all_of(line + left, line + right, same);
  };
  int bottom = middle;
  int top = middle + 1;
  while (bottom > 0 && solid(bottom - 1)) --bottom;
  while (top < height && solid(top)) ++top;
  // Given as left, bottom, width and height in texels, with the colour they share.
  return {{left, bottom, right - left, top - bottom}, colour};
}

}  // namespace

int GlProgram::Location(std::string_view name) const {
  // Asks the driver each time, and gives -1 for a name the linked program does not use. The copy
  // is there to end the name with a null.
  return glGetUniformLocation(id, std::string(name).c_str());
}

// Null when the linked program has no such uniform, which is normal: the GLSL compiler drops the
// ones a shader does not use. The passes test for it and skip the value.
GlProgram::Uniform* GlProgram::Find(std::string_view name) {
  for (Uniform& uniform : uniforms) {
    if (uniform.property == name) return &uniform;
  }
  return nullptr;
}

GlDevice::GlDevice(GlContext& context, GlDeviceSettings settings)
    : _context(context), _state(std::make_unique<GlState>()) {
  if (GlVersion() < 33) throw GlError("the OpenGL context is older than 3.3");
  _shaderDirectory = settings.shaderDirectory.empty() ? ContentDirectory() + "/shaders" : settings.shaderDirectory;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
  // 4096 x 4096 holds thousands of large glyphs; beyond it a clear is cheaper than the memory.
  _glyphs.SetMaxSize(std::min(_maxTextureSize, 4096));

  // Core profile draws nothing without a bound vertex array; meshes bring their own.
  const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
  // Each vertex is a position of three floats and a texture coordinate of two, so the stride is 20
  // bytes and the coordinate starts at byte 12. The four corners run bottom left, bottom right,
  // top left, top right, the order a triangle strip needs.
  glGenVertexArrays(1, &_quadVao);
  glGenBuffers(1, &_quadBuffer);
  _state->VertexArray(_quadVao);
  _state->ArrayBuffer(_quadBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
  glEnableVertexAttribArray(kTexCoord);
  glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));

  // Has no arrays enabled. DrawTiles binds it because a core context refuses to draw without a
  // vertex array.
  glGenVertexArrays(1, &_emptyVao);
  glGenVertexArrays(1, &_spriteVao);
  glGenBuffers(1, &_spriteBuffer);
  _state->VertexArray(_spriteVao);
  _state->ArrayBuffer(_spriteBuffer);
  // The offsets below fix the layout of SpriteVertex: position at byte 0, texture coordinate at 12
  // and colour at 20. A change to the struct has to be made here too.
  const GLsizei stride = sizeof(SpriteVertex);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
  glEnableVertexAttribArray(kTexCoord);
  glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
  _state->VertexArray(_quadVao);
  // No attribute is exempted, so each constant still marked as unset gets its value.
  AttributeConstants(0);

  // One-texel textures that TextureOf binds in place of a missing texture, found by the names a
  // shader property gives as its default.
  auto solid = [&](const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t pixel[4] = {r, g, b, a};
    GLuint id = 0;
    glGenTextures(1, &id);
    _state->TextureToEdit(id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    _defaults[name] = id;
  };
  solid("white", 255, 255, 255, 255);
  solid("black", 0, 0, 0, 255);
  solid("gray", 128, 128, 128, 255);
  // Read as a tangent-space normal, where 0 to 255 covers -1 to 1, this is very nearly (0, 0, 1),
  // so the surface looks flat.
  solid("bump", 128, 128, 255, 255);

  _state->FrontFace(true);  // front faces run clockwise (platform/mesh.h)
  // Fixed for every draw: what the pipelines switch is whether they apply.
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  // GL's default of 4 expects each row to start on a multiple of four bytes. Glyph rows hold one
  // byte per texel, and a width such as 510 would then be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  MakeCurrent();
}

// The context has to be current, since every call here is a GL call. Zero names are ignored by the
// delete calls, so entries that were never filled need no test.
GlDevice::~GlDevice() {
  for (auto& [key, program] : _programs) {
    // Variants belong to their base program and are not in the table themselves.
    for (const std::unique_ptr<GlProgram>& variant : program->built) glDeleteProgram(variant->id);
    glDeleteProgram(program->id);
  }
  for (auto& [key, mesh] : _meshes) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.buffer);
    glDeleteBuffers(1, &mesh.indices);
  }
  for (auto& [key, texture] : _textures) glDeleteTextures(1, &texture.id);
  // FreeTarget also tells _state, which still exists because members are destroyed after this
  // body.
  for (auto& [key, target] : _targets) FreeTarget(target);
  for (auto& [key, id] : _defaults) glDeleteTextures(1, &id);
  for (GlOffscreen& offscreen : _offscreens) {
    glDeleteFramebuffers(1, &offscreen.framebuffer);
    glDeleteTextures(1, &offscreen.colour);
    glDeleteTextures(1, &offscreen.depth);
  }
  glDeleteVertexArrays(1, &_quadVao);
  glDeleteVertexArrays(1, &_emptyVao);
  glDeleteBuffers(1, &_quadBuffer);
  glDeleteVertexArrays(1, &_spriteVao);
  glDeleteBuffers(1, &_spriteBuffer);
  if (_glyphTexture) glDeleteTextures(1, &_glyphTexture);
}

// >>programs

std::unique_ptr<GlProgram> GlDevice::Build(const std::string& path, BlendMode blend, uint32_t variant,
                                           const GlProgram* base) {
  // The file is read again for each variant, so a variant made later sees the file as it is then.
  const std::string source = ReadText(path);
  auto program = std::make_unique<GlProgram>();
  program->path = path;
  program->blend = blend;
  program->variant = variant;
  if (base) {
    // The variant takes the base's list rather than parsing its own, so a bit means the same
    // define in both.
    program->variants = base->variants;
  } else {
    static const std::regex variantLine(R"(^//\s*Variant:\s*([A-Za-z_][A-Za-z0-9_]*)\s+([A-Za-z_][A-Za-z0-9_]*)\s*$)");
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    // Only the unbroken run of // lines at the top of the file is searched; the first other line
    // ends it, even a blank one.
    while (std::getline(lines, line) && line.starts_with("//")) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::smatch match;
      // The first word is the define and the second the material property that turns it on: "//
      // Variant: HAS_MAP _Map" defines HAS_MAP when _Map is set.
      if (!std::regex_match(line, match, variantLine)) continue;
      // The mask of variants has 32 bits, one for each.
      if (program->variants.size() == 32) throw GlError(path + ":" + std::to_string(number) + ": more than 32 variants");
      program->variants.push_back({match[1].str(), match[2].str()});
    }
  }
  std::string defines;
  for (size_t i = 0; i < program->variants.size(); ++i) {
    // The bits follow the order of the lines in the file: a mask of 5 turns on the first and the
    // third.
    if (variant & (1u << i)) defines += "#define " + program->variants[i].define + " 1\n";
  }
  static const std::regex blendLine(R"(^//\s*Blend:\s*(Opaque|AlphaBlend|Additive)\s*(\r?\n|$))");
  std::smatch match;
  // A blend line found in the file takes the place of the caller's blend.
  if (std::regex_search(source, match, blendLine)) {
    program->blend = platform::EnumFromName<BlendMode>(match[1].str()).value_or(blend);
    program->blendFromFile = true;
  }

  GLuint vertex = CompileStage(GL_VERTEX_SHADER, path, source, defines);
  GLuint fragment = 0;
  // The vertex stage is already compiled by now, and would leak if the fragment stage threw.
  try {
    fragment = CompileStage(GL_FRAGMENT_SHADER, path, source, defines);
  } catch (...) {
    glDeleteShader(vertex);
    throw;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, vertex);
  glAttachShader(id, fragment);
  // Locations bound here take effect at the next link, so these calls have to stay before
  // glLinkProgram. A name the shader does not have is ignored.
  glBindAttribLocation(id, kPosition, "a_Position");
  glBindAttribLocation(id, kNormal, "a_Normal");
  glBindAttribLocation(id, kTexCoord, "a_TexCoord");
  glBindAttribLocation(id, kTangent, "a_Tangent");
  glBindAttribLocation(id, kColor, "a_Color");
  glBindAttribLocation(id, kTexCoord1, "a_TexCoord1");
#ifndef __EMSCRIPTEN__
  glBindFragDataLocation(id, 0, "o_Color");  // ES has one output, at location 0
#endif
  glLinkProgram(id);
  // The stages stay attached, so GL keeps them until the program itself is deleted.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(id, length, nullptr, log.data());
    glDeleteProgram(id);
    throw GlError("shader " + path + " does not link:\n" + Located(path, log.c_str()));
  }
  program->id = id;

  GLint count = 0;
  glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
  // glUniform1i below acts on the program in use, so it has to be this one.
  _state->Program(id);
  int unit = 0;
  for (GLint i = 0; i < count; ++i) {
    char nameBuffer[128];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(id, static_cast<GLuint>(i), sizeof nameBuffer, &length, &size, &type, nameBuffer);
    std::string name(nameBuffer, static_cast<size_t>(length));
    // GL reports an array by its first element, and callers look it up by the bare name:
    // "u_Items[0]" is stored as "u_Items".
    if (name.ends_with("[0]")) name.resize(name.size() - 3);
    GlProgram::Uniform uniform;
    uniform.location = glGetUniformLocation(id, name.c_str());
    uniform.property = name;
    if (type == GL_SAMPLER_2D) {
      uniform.source = GlProgram::Source::Texture;
      // Samplers take units 0, 1, 2 and so on in the order GL lists them. The unit is written into
      // the program once, here; drawing then only binds textures to it.
      uniform.unit = unit++;
      glUniform1i(uniform.location, uniform.unit);
    } else if (name.starts_with("u_")) {
      // A u_ name that is not in kBuiltins stays Other: UseProgram leaves it alone, and the code
      // that runs the pass sets it through Find.
      uniform.source = GlProgram::Source::Other;
      for (const BuiltinName& builtin : kBuiltins) {
        if (name == builtin.name) {
          uniform.source = GlProgram::Source::Builtin;
          uniform.builtin = builtin.builtin;
        }
      }
    } else if (type == GL_FLOAT) {
      uniform.source = GlProgram::Source::Float;
    } else if (type == GL_FLOAT_VEC4 && name.ends_with("_ST")) {
      uniform.source = GlProgram::Source::TextureScaleOffset;
      // Stored under the texture's own name, so "_MainTex_ST" asks the material for the scale and
      // offset of "_MainTex".
      uniform.property = name.substr(0, name.size() - 3);
    } else if (type == GL_FLOAT_VEC4) {
      uniform.source = GlProgram::Source::Vector;
    }
    program->uniforms.push_back(std::move(uniform));
  }
  return program;
}

// Built at first use and then found by name. A build that throws adds no entry, so the next call
// tries again.
GlProgram& GlDevice::ProgramFor(const Shader& shader) {
  auto it = _programs.find(shader.Name());
  if (it != _programs.end()) return *it->second;
  auto program = Build(_shaderDirectory + "/" + FileNameOf(shader.Name()), shader.Blend());
  return *_programs.emplace(shader.Name(), std::move(program)).first->second;
}

GlProgram& GlDevice::Program(std::string_view name) {
  // Engine programs share the table with registry shaders under a prefix no registry name has.
  std::string key = "#";
  // "Engine/Blit" is kept under "#Engine/Blit", so it cannot be taken for a registry shader of the
  // same name.
  key.append(name);
  auto it = _programs.find(key);
  if (it != _programs.end()) return *it->second;
  auto program = Build(_shaderDirectory + "/" + FileNameOf(name), BlendMode::Opaque);
  return *_programs.emplace(key, std::move(program)).first->second;
}

// Turns the material's current values into a mask, so one material can change variant from draw to
// draw. With the first and third properties on, the mask is 1 + 4 = 5.
GlProgram& GlDevice::ProgramFor(const platform::Material& material) {
  GlProgram& base = ProgramFor(material.Shader());
  if (base.variants.empty()) return base;
  uint32_t variant = 0;
  for (size_t i = 0; i < base.variants.size(); ++i) {
    if (VariantOn(material, base.variants[i].property)) variant |= 1u << i;
  }
  return VariantOf(base, variant);
}

GlProgram& GlDevice::VariantOf(GlProgram& base, uint32_t variant) {
  // With no variant on, the base program is the right one as it stands.
  if (variant == 0) return base;
  for (const std::unique_ptr<GlProgram>& built : base.built) {
    // Programs are held by pointer, so a reference returned here stays good when the list grows.
    if (built->variant == variant) return *built;
  }
  // The file's own blend line, if any, gives the variant the same blending as the base.
  base.built.push_back(Build(base.path, base.blend, variant, &base));
  return *base.built.back();
}

bool GlDevice::VariantOn(const platform::Material& material, std::string_view property) {
  const platform::ShaderProperty* declared = material.Shader().FindProperty(property);
  // A property the shader does not declare is read as a float, and zero is off.
  if (!declared) return material.GetFloat(property) != 0.0f;
  switch (declared->kind) {
    case platform::ShaderProperty::Kind::Texture:
      return material.GetTexture(property) != nullptr;
    case platform::ShaderProperty::Kind::Color:
    case platform::ShaderProperty::Kind::Vector: {
      const platform::Vector4 value = material.GetVector(property);
      // The fourth component is not looked at: black is off whatever its alpha.
      return value.x != 0.0f || value.y != 0.0f || value.z != 0.0f;
    }
    case platform::ShaderProperty::Kind::Float:
      break;
  }
  return material.GetFloat(property) != 0.0f;
}

void GlDevice::BuildAll() {
  // What the folder holds is what content draws with: a file that a registry
  // shader names builds as that shader, any other as an engine program.
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<std::string> names;
  // The error-code forms make a failed step end the loop instead of throwing; the failure is
  // reported below with the folder's name.
  for (fs::recursive_directory_iterator it(_shaderDirectory, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file() || it->path().extension() != ".glsl") continue;
    // Gives the path below the shader folder with forward slashes and no extension, the form
    // shader names have.
    names.push_back(fs::relative(it->path(), _shaderDirectory).replace_extension().generic_string());
  }
  if (error) throw GlError("shader folder " + _shaderDirectory + " cannot be read: " + error.message());
  // A folder lists its files in no fixed order. Sorting makes the first error the same on each
  // run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string registryName = name;
    std::replace(registryName.begin(), registryName.end(), '_', ' ');
    const Shader* shader = Shader::Find(registryName);
    // FileNameOf cannot be undone exactly, since an underscore may have been a space or an
    // underscore. The spaced name is tried first, then the name as it is.
    if (!shader) shader = Shader::Find(name);
    if (!shader) {
      Program(name);
      continue;
    }
    // With every variant on as well, so each block of the file is compiled once.
    GlProgram& base = ProgramFor(*shader);
    // Sets one bit per variant: three give 7. The shift is done in 64 bits because shifting a
    // 32-bit value by 32 is undefined, and 32 variants are allowed.
    if (!base.variants.empty()) VariantOf(base, static_cast<uint32_t>((uint64_t{1} << base.variants.size()) - 1));
  }
}

// >>resources

GlDevice::GpuMesh& GlDevice::MeshOf(const platform::Mesh& mesh) {
  // A mesh seen for the first time gets an empty entry here, and its zero vao sends it on to be
  // filled.
  GpuMesh& gpu = _meshes[Key(mesh.Id())];
  if (gpu.vao && gpu.version == mesh.Version()) return gpu;
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.buffer);
    glGenBuffers(1, &gpu.indices);
  }
  const size_t count = mesh.Vertices().size();
  // An optional array counts only when it has one entry for each vertex. Any other length is
  // treated as absent, so nothing is read past its end.
  const bool normals = mesh.Normals().size() == count;
  const bool uv = mesh.Uv().size() == count;
  const bool tangents = mesh.Tangents().size() == count;
  const bool colors = mesh.Colors().size() == count;
  const bool uv2 = mesh.Uv2().size() == count;
  const size_t positionBytes = count * sizeof(platform::Vector3);
  const size_t normalBytes = normals ? count * sizeof(platform::Vector3) : 0;
  const size_t uvBytes = uv ? count * sizeof(platform::Vector2) : 0;
  const size_t tangentBytes = tangents ? count * sizeof(platform::Vector4) : 0;
  const size_t colorBytes = colors ? count * sizeof(platform::Color) : 0;
  const size_t uv2Bytes = uv2 ? count * sizeof(platform::Vector2) : 0;

  _state->VertexArray(gpu.vao);
  _state->ArrayBuffer(gpu.buffer);
  gpu.arrays = 0;
  // Reserves the whole buffer at once; the sections then go in one after another, not interleaved.
  // Four vertices with normals and coordinates take 48 + 48 + 32 = 128 bytes, with the normals at
  // 48 and the coordinates at 96.
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(positionBytes + normalBytes + uvBytes + tangentBytes + colorBytes + uv2Bytes),
               nullptr, GL_STATIC_DRAW);
  size_t at = 0;
  auto section = [&](GLuint attribute, GLint size, const void* data, size_t bytes) {
    if (bytes == 0) {
      // An earlier upload of the same mesh may have had this array, so it has to be turned off.
      glDisableVertexAttribArray(attribute);
      return;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
    glEnableVertexAttribArray(attribute);
    // A stride of 0 means tightly packed. The pointer argument is a byte offset into the bound
    // buffer.
    glVertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(at));
    // Remembered for DrawMesh, which gives constants to the attributes the mesh lacks.
    gpu.arrays |= 1u << attribute;
    at += bytes;
  };
  section(kPosition, 3, mesh.Vertices().data(), positionBytes);
  section(kNormal, 3, mesh.Normals().data(), normalBytes);
  section(kTexCoord, 2, mesh.Uv().data(), uvBytes);
  section(kTangent, 4, mesh.Tangents().data(), tangentBytes);
  section(kColor, 4, mesh.Colors().data(), colorBytes);
  section(kTexCoord1, 2, mesh.Uv2().data(), uv2Bytes);
  // This binding is stored in the vertex array bound above, so DrawMesh need not bind the indices
  // again. Doing it with another vertex array bound would change that one's indices.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Triangles().size() * sizeof(int32_t)),
               mesh.Triangles().data(), GL_STATIC_DRAW);
  gpu.indexCount = static_cast<int32_t>(mesh.Triangles().size());
  gpu.version = mesh.Version();
  return gpu;
}

// Uploads into the same GL texture when there is one, so its name stays the same when the pixels
// change.
void GlDevice::Upload(const platform::Texture2D& texture) {
  GpuTexture& gpu = _textures[Key(texture.Id())];
  if (!gpu.id) glGenTextures(1, &gpu.id);
  _state->TextureToEdit(gpu.id);
  bool mipmaps = false;
  TextureDefaults(texture, mipmaps);
  const void* pixels = texture.IsReadable() ? texture.GetPixels32().data() : nullptr;
  // A texture made unreadable before any upload has nothing to show; it stays black.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(texture.Width(), 1), std::max(texture.Height(), 1), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texture.Width() > 0 && texture.Height() > 0 ? pixels : nullptr);
  // The smaller levels are computed from level 0, so this has to follow each upload.
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  gpu.version = texture.Version();
  // Drops the record of applied sampling, so the ApplySampler call that follows in TextureOf
  // decides afresh.
  gpu.sampler = {};
  // A mipmapped texture may be sampled from a smaller level, where the edge reaches in.
  gpu.solid = pixels && !mipmaps && texture.Width() > 0 && texture.Height() > 0
                  ? SolidAboutTheMiddle(static_cast<const platform::Color32*>(pixels), texture.Width(),
                                        texture.Height())
                  : GlSolid{};
}

// The texture has to be bound already: the parameters belong to the texture and are set through
// its binding. The record in applied saves the calls when nothing has changed.
void GlDevice::ApplySampler(GlSampler& applied, const platform::Texture& texture, int unit) {
  bool mipmaps = false;
  // A render texture fails the cast and so counts as having no mipmaps.
  if (const auto* texture2D = dynamic_cast<const platform::Texture2D*>(&texture)) TextureDefaults(*texture2D, mipmaps);
  GlSampler wanted;
  if (texture.sampling) {
    const platform::TextureSampling& s = *texture.sampling;
    // A mipmap filter on a texture without its smaller levels makes it incomplete, and GL then
    // samples it as black. The request is therefore dropped when there are none.
    const platform::MipFilter mip = mipmaps ? s.mipmaps : platform::MipFilter::None;
    switch (mip) {
      case platform::MipFilter::None: wanted.minify = s.minifyLinear ? GL_LINEAR : GL_NEAREST; break;
      case platform::MipFilter::Nearest:
        wanted.minify = s.minifyLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        break;
      case platform::MipFilter::Linear:
        wanted.minify = s.minifyLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        break;
    }
    wanted.magnify = s.magnifyLinear ? GL_LINEAR : GL_NEAREST;
    wanted.wrapS = WrapOf(s.wrapU);
    wanted.wrapT = WrapOf(s.wrapV);
  } else {
    wanted.minify = FilterOf(texture.filterMode, mipmaps);
    // Magnifying never uses smaller levels, so the bilinear and trilinear modes are the same here.
    wanted.magnify = texture.filterMode == platform::FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    wanted.wrapS = wanted.wrapT = WrapOf(texture.wrapMode);
  }
  if (applied == wanted) return;
  // The texture is bound on `unit` (or on the active unit for -1): edit it there.
  if (unit >= 0) _state->SelectUnit(unit);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, wanted.minify);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, wanted.magnify);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wanted.wrapS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wanted.wrapT);
  applied = wanted;
}

// Binds the texture, bringing its GPU copy up to date first, and returns the GL name it bound. A
// negative unit binds it only for editing. A null or destroyed texture gives the fallback.
uint32_t GlDevice::TextureOf(const platform::Texture* texture, std::string_view fallback, int unit) {
  auto bind = [&](uint32_t id) {
    if (unit < 0) {
      _state->TextureToEdit(id);
    } else {
      _state->Texture(unit, id);
    }
  };
  if (texture && !texture->IsDestroyed()) {
    if (const auto* render = dynamic_cast<const platform::RenderTexture*>(texture)) {
      GpuTarget& target = TargetEntry(const_cast<platform::RenderTexture&>(*render));
      // Bound after TargetEntry, which may create the texture or replace its name.
      bind(target.colour);
      ApplySampler(target.sampler, *texture, unit);
      return target.colour;
    }
    if (const auto* texture2D = dynamic_cast<const platform::Texture2D*>(texture)) {
      auto it = _textures.find(Key(texture2D->Id()));
      if (it == _textures.end() || it->second.version != texture2D->Version()) {
        // A changed texture that can no longer be read keeps the pixels uploaded earlier. One with
        // no copy at all is uploaded even so, because there has to be something to bind.
        if (texture2D->IsReadable() || it == _textures.end()) Upload(*texture2D);
        // Upload may have added the entry, so the earlier search result cannot be used.
        it = _textures.find(Key(texture2D->Id()));
      }
      bind(it->second.id);
      ApplySampler(it->second.sampler, *texture, unit);
      return it->second.id;
    }
  }
  auto it = _defaults.find(std::string(fallback));
  // A fallback name that is not in the table gives white.
  const uint32_t id = it == _defaults.end() ? _defaults["white"] : it->second;
  bind(id);
  return id;
}

GlDevice::GpuTarget& GlDevice::TargetEntry(platform::RenderTexture& texture) {
  // Drawing into or sampling a released render texture makes its storage again.
  texture.CreateStorage();
  GpuTarget& target = _targets[Key(texture.Id())];
  // The storage is remade when the version differs, and its contents are then lost.
  if (target.framebuffer && target.version == texture.Version()) return target;
  FreeTarget(target);
  // Keeps a reference to the object, from which CollectGarbage learns whether it and its storage
  // still exist.
  target.texture = texture;
  const int width = std::max(texture.Width(), 1);
  const int height = std::max(texture.Height(), 1);
  const TargetFormat format = FormatOf(texture.Format());
  glGenTextures(1, &target.colour);
  _state->TextureToEdit(target.colour);
  glTexImage2D(GL_TEXTURE_2D, 0, format.internal, width, height, 0, format.format, format.type, nullptr);
  target.sampler = {};
  ApplySampler(target.sampler, texture);
  glGenFramebuffers(1, &target.framebuffer);
  _state->Framebuffer(target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colour, 0);
  // A depth of 0 leaves the target without a depth buffer.
  if (texture.Depth() > 0) {
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, DepthFormatOf(texture.Depth()), width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    throw GlError("render texture " + texture.Name() + " (" + std::to_string(width) + " x " + std::to_string(height) +
                  ") cannot be drawn into");
  }
  // New storage starts transparent black rather than undefined.
  _state->Scissor(0, 0, 0, 0);
  // glClear obeys the scissor and the depth mask, so the scissor is switched off above and depth
  // writes are switched on below. Otherwise part of the storage could keep undefined contents.
  _state->ClearColor(platform::Color{0, 0, 0, 0});
#ifdef __EMSCRIPTEN__
  glClearDepthf(1);
#else
  glClearDepth(1);
#endif
  _state->DepthWrite(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  target.version = texture.Version();
  return target;
}

void GlDevice::FreeTarget(GpuTarget& target) {
  // The cache is told first because GL may hand the same name out again. A new object under it
  // would look already bound, and the needed bind would be skipped.
  _state->DeletedFramebuffer(target.framebuffer);
  _state->Deleted(target.colour);
  if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
  if (target.colour) glDeleteTextures(1, &target.colour);
  if (target.depth) glDeleteRenderbuffers(1, &target.depth);
  // Zeroed so that the entry can be filled again, as TargetEntry does.
  target.framebuffer = target.colour = target.depth = 0;
}

// Null stands for the screen.
GlTarget GlDevice::TargetOf(platform::RenderTexture* texture) {
  if (!texture) {
    const uint32_t framebuffer = _context.ScreenFramebuffer();
    const int width = platform::Screen::Width();
    const int height = platform::Screen::Height();
    const ScreenRows rows = _context.ScreenBand();
    if (rows.bottom == 0 && rows.count == height) return {framebuffer, width, height};
    // The target is only as tall as the band, while the last rectangle places the full screen in
    // it. With 4000 rows and a band of 500 from row 1000, the picture starts at -1000, so screen
    // row 1000 lands on the target's row 0.
    return {framebuffer, width, rows.count, {0, -rows.bottom, width, height}};
  }
  GpuTarget& target = TargetEntry(*texture);
  return {target.framebuffer, std::max(texture->Width(), 1), std::max(texture->Height(), 1)};
}

GlOffscreen& GlDevice::Offscreen(int slot, int width, int height, bool withDepth) {
  // A slot outside the fixed set throws std::out_of_range.
  GlOffscreen& target = _offscreens.at(static_cast<size_t>(slot));
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The presence of depth has to match as well as the size, so asking one slot for depth in turns
  // makes its storage anew each time.
  if (target.framebuffer && target.width == width && target.height == height && (target.depth != 0) == withDepth) {
    return target;
  }
  if (!target.framebuffer) glGenFramebuffers(1, &target.framebuffer);
  if (!target.colour) glGenTextures(1, &target.colour);
  _state->TextureToEdit(target.colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  _state->Framebuffer(target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colour, 0);
  if (withDepth) {
    if (!target.depth) glGenTextures(1, &target.depth);
    // Depth is a texture here, not a renderbuffer as in TargetEntry, so a later pass can sample
    // it.
    _state->TextureToEdit(target.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.depth, 0);
  } else if (target.depth) {
    // Detached before it is deleted, so the framebuffer checked below has colour only.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    _state->Deleted(target.depth);
    glDeleteTextures(1, &target.depth);
    target.depth = 0;
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    throw GlError("an offscreen target of " + std::to_string(width) + " x " + std::to_string(height) +
                  " is incomplete");
  }
  target.width = width;
  target.height = height;
  return target;
}

// Frees the GPU copies of objects that no longer exist. Each loop goes on from what erase returns,
// since the erased iterator is no longer valid.
void GlDevice::CollectGarbage() {
  auto alive = [](uint64_t key) {
    // Splits the number Key made: index from the high half, generation from the low.
    return platform::detail::IsAlive({static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)});
  };
  for (auto it = _meshes.begin(); it != _meshes.end();) {
    if (alive(it->first)) {
      ++it;
      continue;
    }
    // As in FreeTarget, the cache has to forget a name before GL can give it out again.
    _state->DeletedVertexArray(it->second.vao);
    _state->DeletedBuffer(it->second.buffer);
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.buffer);
    glDeleteBuffers(1, &it->second.indices);
    it = _meshes.erase(it);
  }
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (alive(it->first)) {
      ++it;
      continue;
    }
    _state->Deleted(it->second.id);
    glDeleteTextures(1, &it->second.id);
    it = _textures.erase(it);
  }
  for (auto it = _targets.begin(); it != _targets.end();) {
    const platform::RenderTexture* texture = it->second.texture.Get();
    // A render texture that still exists but was released loses its GPU storage too. TargetEntry
    // makes it again if it is used later.
    if (texture && texture->IsCreated()) {
      ++it;
      continue;
    }
    FreeTarget(it->second);
    it = _targets.erase(it);
  }
}

// >>drawing

namespace {

// The attributes these draws read from arrays, in the bit form of GpuMesh::arrays: sprites 1 + 4 +
// 16 = 21, the quad 1 + 4 = 5.
constexpr uint32_t kSpriteArrays = (1u << kPosition) | (1u << kTexCoord) | (1u << kColor);
constexpr uint32_t kQuadArrays = (1u << kPosition) | (1u << kTexCoord);

// Uniforms are program state: one that holds these values already takes no call.
bool Changed(GlProgram::Uniform& uniform, const float* values, size_t count) {
  // Compares bytes, so 0 and -0 count as different and cost one extra call at worst. The record is
  // right only as long as each write to such a uniform goes through here.
  if (uniform.known && std::memcmp(uniform.last.data(), values, count * sizeof(float)) == 0) return false;
  std::memcpy(uniform.last.data(), values, count * sizeof(float));
  uniform.known = true;
  return true;
}

void SetMatrix4(GlProgram::Uniform& uniform, const float* m) {
  // GL sets the uniform of the program in use, so the owner of the uniform has to be bound before
  // any of these helpers is called. GL_FALSE means the matrix is already stored by columns.
  if (Changed(uniform, m, 16)) glUniformMatrix4fv(uniform.location, 1, GL_FALSE, m);
}

void SetMatrix3(GlProgram::Uniform& uniform, const float* m) {
  if (Changed(uniform, m, 9)) glUniformMatrix3fv(uniform.location, 1, GL_FALSE, m);
}

void SetValues(GlProgram::Uniform& uniform, const float* v, int count) {
  if (!Changed(uniform, v, static_cast<size_t>(count))) return;
  switch (count) {
    case 1:
      glUniform1f(uniform.location, v[0]);
      return;
    case 2:
      glUniform2f(uniform.location, v[0], v[1]);
      return;
    case 3:
      glUniform3f(uniform.location, v[0], v[1], v[2]);
      return;
    // Any other count is sent as four, so v has to hold four values.
    default:
      glUniform4f(uniform.location, v[0], v[1], v[2], v[3]);
      return;
  }
}

void SetColor(GlProgram::Uniform& uniform, const platform::Color& c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  SetValues(uniform, v, 4);
}

void SetVector3(GlProgram::Uniform& uniform, const platform::Vector3& p) {
  const float v[3] = {p.x, p.y, p.z};
  SetValues(uniform, v, 3);
}

// Full-target passes: no depth, no culling, no scissor.
void FullTargetPass(GlState& state, const GlTarget& target) {
  state.Framebuffer(target.framebuffer);
  // GL keeps the viewport of the pass before, whose target may have had another size.
  state.Viewport(0, 0, target.width, target.height);
  state.Scissor(0, 0, 0, 0);
  state.DepthTest(false);
  state.Cull(false);
}

}  // namespace

// Only opaque drawing writes depth. A blended surface is still tested against what is in front of
// it, but does not hide what is drawn behind it later.
void GlDevice::ApplyBlend(BlendMode blend) {
  _state->Blend(blend);
  _state->DepthWrite(blend == BlendMode::Opaque);
}

void GlDevice::BeginPass(const GlTarget& target, const GlRect& rect, bool scissor) {
  _state->Framebuffer(target.framebuffer);
  _state->Viewport(rect.x, rect.y, rect.width, rect.height);
  // A scissor round the whole target cuts nothing, and would make its clears slow draws.
  const bool whole = rect.x <= 0 && rect.y <= 0 && rect.x + rect.width >= target.width &&
                     rect.y + rect.height >= target.height;
  if (scissor && !whole) {
    _state->Scissor(rect.x, rect.y, rect.width, rect.height);
  } else {
    // An empty rectangle is how the scissor is switched off throughout this class.
    _state->Scissor(0, 0, 0, 0);
  }
}

void GlDevice::Scissor(const GlRect& rect) { _state->Scissor(rect.x, rect.y, rect.width, rect.height); }

// A null colour leaves the colours as they are. The clear reaches only as far as the current
// scissor.
void GlDevice::Clear(const platform::Color* colour, bool depth) {
  GLbitfield bits = 0;
  if (colour) {
    _state->ClearColor(*colour);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    // With depth writes off, as a blended draw leaves them, glClear would not touch the depth
    // buffer.
    _state->DepthWrite(true);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (bits) glClear(bits);
}

void GlDevice::SetPipeline(const GlPipeline& pipeline) {
  // Kept because DrawMesh combines the culling choice with the material's at each draw.
  _pipeline = pipeline;
  _state->DepthTest(pipeline.depthTest);
  _state->DepthPassesFarther(pipeline.depthPassesFarther);
  _state->Cull(pipeline.cullBackFaces);
}

void GlDevice::CopyColour(const GlTarget& from, const GlRect& fromRect, const GlTarget& to, const GlRect& toRect) {
  // A blit is cut by the scissor like a draw, so it has to be off for the whole rectangle to
  // arrive.
  _state->Scissor(0, 0, 0, 0);
  _state->Framebuffer(to.framebuffer);
  // Only the draw binding is cached; the read one is set wherever it is used.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
  // GL takes opposite corners rather than sizes. Rectangles of different sizes are scaled by
  // taking the nearest texel.
  glBlitFramebuffer(fromRect.x, fromRect.y, fromRect.x + fromRect.width, fromRect.y + fromRect.height, toRect.x,
                    toRect.y, toRect.x + toRect.width, toRect.y + toRect.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GlDevice::DrawPass(GlProgram& program, std::span<const GlPassTexture> textures,
                        std::span<const GlPassValue> values, PassBlend blend) {
  PreparePass(program, textures, values, blend);
  DrawFullscreenQuad();
}

void GlDevice::DrawTiles(GlProgram& program, std::span<const GlPassTexture> textures,
                         std::span<const GlPassValue> values, PassBlend blend, int count) {
  // Checked before PreparePass, so an empty batch changes no state.
  if (count <= 0) return;
  PreparePass(program, textures, values, blend);
  _state->VertexArray(_emptyVao);
  // Six vertices, two triangles, for each tile: three tiles draw 18. No array supplies them, so
  // the shader has to work out each corner from the vertex number.
  glDrawArrays(GL_TRIANGLES, 0, 6 * count);
}

void GlDevice::PreparePass(GlProgram& program, std::span<const GlPassTexture> textures,
                           std::span<const GlPassValue> values, PassBlend blend) {
  if (blend == PassBlend::Mix) {
    // Sets blending without ApplyBlend, so depth writes have to be switched off separately.
    _state->MixKeepingAlpha();
    _state->DepthWrite(false);
  } else {
    ApplyBlend(BlendMode::Opaque);
  }
  // Has to come before the values, which go to the program in use.
  _state->Program(program.id);
  for (const GlPassTexture& texture : textures) {
    // Names the program does not have are passed over, so one list can serve several programs. The
    // texture is bound with the sampling it already has.
    if (GlProgram::Uniform* uniform = program.Find(texture.uniform)) _state->Texture(uniform->unit, texture.texture);
  }
  for (const GlPassValue& value : values) {
    if (GlProgram::Uniform* uniform = program.Find(value.uniform)) SetValues(*uniform, value.values.data(), value.count);
  }
}

void GlDevice::EndFrame() {
  // Leaves the screen bound with no scissor and with depth writes on, so a clear that follows
  // reaches all of it.
  _state->Scissor(0, 0, 0, 0);
  _state->DepthWrite(true);
  _state->Framebuffer(TargetOf(nullptr).framebuffer);
}

// Forgets only what is cached about bindings and switches. Use ForgetState when other code may
// also have changed the settings made once in the constructor.
void GlDevice::ForgetCache() { _state->Forget(); }

void GlDevice::ForgetState() {
  _state->Forget();
  // Marks every attribute constant as unknown, so the next DrawMesh sets those it needs. The
  // uniform records are kept, since uniforms belong to the programs.
  _constantsUnset = ~0u;
  // What the device sets once, set again.
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

void GlDevice::UseProgram(GlProgram& program, const platform::Material* material, const platform::Texture* mainTexture,
                          const platform::Matrix4x4& objectToWorld, const DrawState& state) {
  // A texture id of 0 means that none is given, and mainTexture or the material decides.
  UseProgram(program, material, mainTexture, 0, objectToWorld, state);
}

void GlDevice::UseProgram(GlProgram& program, const platform::Material* material, const platform::Texture* mainTexture,
                          uint32_t mainTextureId, const platform::Matrix4x4& objectToWorld, const DrawState& state) {
  // Binds the program and gives each of its uniforms a value according to the source Build worked
  // out. Values a program already holds cost no GL call.
  _state->Program(program.id);
  for (GlProgram::Uniform& uniform : program.uniforms) {
    switch (uniform.source) {
      case GlProgram::Source::Builtin:
        switch (uniform.builtin) {
          case kObjectToWorld:
            SetMatrix4(uniform, objectToWorld.m);
            break;
          case kMatrixVP:
            SetMatrix4(uniform, state.viewProjection.m);
            break;
          case kNormalMatrix: {
            float normal[9];
            // Worked out only for programs that have the uniform, since it takes a matrix inverse.
            NormalMatrix(objectToWorld, normal);
            SetMatrix3(uniform, normal);
            break;
          }
          case kCameraPos:
            SetVector3(uniform, state.cameraPosition);
            break;
          case kLightDir:
            SetVector3(uniform, state.lightDirection);
            break;
          case kLightColor:
            SetColor(uniform, state.lightColor);
            break;
          case kAmbient:
            SetColor(uniform, state.ambient);
            break;
          case kTime:
            SetValues(uniform, &state.time, 1);
            break;
          default:
            break;
        }
        break;
      case GlProgram::Source::Float: {
        // Without a material, floats are 0, vectors are all ones and textures are unscaled, so a
        // multiplied tint changes nothing.
        const float value = material ? material->GetFloat(uniform.property) : 0.0f;
        SetValues(uniform, &value, 1);
        break;
      }
      case GlProgram::Source::Vector: {
        const platform::Vector4 value =
            material ? material->GetVector(uniform.property) : platform::Vector4{1.0f, 1.0f, 1.0f, 1.0f};
        const float v[4] = {value.x, value.y, value.z, value.w};
        SetValues(uniform, v, 4);
        break;
      }
      case GlProgram::Source::TextureScaleOffset: {
        platform::Vector2 scale = platform::Vector2::One();
        platform::Vector2 offset;
        if (material) {
          scale = material->GetTextureScale(uniform.property);
          offset = material->GetTextureOffset(uniform.property);
        }
        const float v[4] = {scale.x, scale.y, offset.x, offset.y};
        SetValues(uniform, v, 4);
        break;
      }
      case GlProgram::Source::Texture: {
        const bool main = uniform.property == platform::Material::kMainTexture;
        // The main texture is chosen in this order: a GL name, then mainTexture, then the
        // material's own. A bare name has no Texture object, so no sampling is applied to it.
        if (main && mainTextureId != 0) {
          _state->Texture(uniform.unit, mainTextureId);
          break;
        }
        const platform::Texture* texture = nullptr;
        std::string_view fallback = "white";
        if (mainTexture && main) {
          texture = mainTexture;
        } else if (material) {
          texture = material->GetTexture(uniform.property);
          if (const platform::ShaderProperty* property = material->Shader().FindProperty(uniform.property)) {
            // The shader's declared default is used when the material has no texture set.
            fallback = property->defaultTexture;
          }
        }
        TextureOf(texture, fallback, uniform.unit);
        break;
      }
      case GlProgram::Source::Other:
        break;
    }
  }
}

void GlDevice::AttributeConstants(uint32_t arrays) {
  // Attributes read from an array are left out, because their constants do not matter for this
  // draw. For a mesh with positions and normals, arrays is 3, and the others are set if they are
  // marked.
  const uint32_t unset = _constantsUnset & ~arrays;
  if (unset == 0) return;
  // What a mesh without the array gets: a normal along -z, coordinates at 0, a tangent along x and
  // the colour white, which leaves a multiplied colour unchanged.
  if (unset & (1u << kNormal)) glVertexAttrib4f(kNormal, 0, 0, -1, 0);
  if (unset & (1u << kTexCoord)) glVertexAttrib4f(kTexCoord, 0, 0, 0, 1);
  if (unset & (1u << kTangent)) glVertexAttrib4f(kTangent, 1, 0, 0, -1);
  if (unset & (1u << kColor)) glVertexAttrib4f(kColor, 1, 1, 1, 1);
  if (unset & (1u << kTexCoord1)) glVertexAttrib4f(kTexCoord1, 0, 0, 0, 1);
  // The bits of the attributes left out stay marked, so a later mesh that lacks them still gets
  // their constants.
  _constantsUnset &= ~unset;
}

void GlDevice::DrawMesh(const platform::Mesh& mesh, const platform::Material& material,
                        const platform::Matrix4x4& objectToWorld, const DrawState& state, int subMesh) {
  if (mesh.Triangles().empty()) return;
  // A submesh number outside the mesh draws nothing.
  if (subMesh < 0 || subMesh >= mesh.SubMeshCount()) return;
  const platform::Mesh::SubMesh run = mesh.SubMeshAt(subMesh);
  if (run.indexCount == 0) return;
  GlProgram& program = ProgramFor(material);
  // A material can ask for alpha blending whatever its shader's own blend is. That also stops the
  // draw from writing depth.
  ApplyBlend(material.GetFloat("_Transparent") > 0.5f ? BlendMode::AlphaBlend : program.blend);
  const bool doubleSided = material.GetFloat("_DoubleSided") > 0.5f;
  // The material can only turn culling off; it cannot turn it on when the pipeline has it off.
  _state->Cull(_pipeline.cullBackFaces && !doubleSided);
  // A mirroring transform turns the winding over.
  _state->FrontFace(objectToWorld.Determinant() >= 0.0f);
  UseProgram(program, &material, nullptr, objectToWorld, state);
  GpuMesh& gpu = MeshOf(mesh);
  // A draw from an enabled array leaves that attribute's constant undefined
  // (sprites and quads draw colours and coordinates so): set again what the mesh lacks.
  AttributeConstants(gpu.arrays);
  _state->VertexArray(gpu.vao);
  // The last argument is a byte offset into the index buffer: a run that starts at index 36 begins
  // at byte 144.
  glDrawElements(GL_TRIANGLES, run.indexCount, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<size_t>(run.indexStart) * sizeof(uint32_t)));
  // These arrays have now been drawn from, so their constants count as undefined again.
  _constantsUnset |= gpu.arrays;
}

void GlDevice::DrawTriangles(GlProgram& program, const platform::Material* material,
                             const platform::Texture* mainTexture, std::span<const SpriteVertex> vertices,
                             const DrawState& state, BlendMode blend) {
  if (vertices.empty()) return;
  ApplyBlend(blend);
  // The identity matrix means the vertices have to be in the space that the view projection takes.
  UseProgram(program, material, mainTexture, platform::Matrix4x4::Identity(), state);
  SubmitSprites(vertices);
}

void GlDevice::DrawTriangles(GlProgram& program, uint32_t texture, std::span<const SpriteVertex> vertices,
                             const DrawState& state, BlendMode blend) {
  if (vertices.empty()) return;
  ApplyBlend(blend);
  // Without a material, the program's other uniforms get the neutral values of UseProgram.
  UseProgram(program, nullptr, nullptr, texture, platform::Matrix4x4::Identity(), state);
  SubmitSprites(vertices);
}

void GlDevice::SubmitSprites(std::span<const SpriteVertex> vertices) {
  _state->VertexArray(_spriteVao);
  _state->ArrayBuffer(_spriteBuffer);
  const size_t bytes = vertices.size_bytes();
  if (bytes > _spriteCapacity) {
    // Growth at least doubles the buffer, so a slowly rising count does not reallocate each time:
    // from 1000 bytes, a need of 1200 gives 2000 and one of 5000 gives 5000.
    _spriteCapacity = std::max(bytes, _spriteCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_spriteCapacity), nullptr, GL_STREAM_DRAW);
  }
  // Each batch overwrites the buffer from its start, so it has to be drawn before the next one is
  // submitted.
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  _constantsUnset |= kSpriteArrays;
}

// Reports what Upload found and never uploads itself. An empty answer therefore also covers render
// textures, destroyed ones and ones not drawn yet.
GlSolid GlDevice::SolidTexels(const platform::Texture& texture) {
  const auto* texture2D = dynamic_cast<const platform::Texture2D*>(&texture);
  if (!texture2D || texture2D->IsDestroyed()) return {};
  const auto it = _textures.find(Key(texture2D->Id()));
  // Unknown until the device holds the texture's current pixels.
  if (it == _textures.end() || it->second.version != texture2D->Version()) return {};
  return it->second.solid;
}

uint32_t GlDevice::GlyphTexture() {
  const int size = _glyphs.Size();
  if (!_glyphTexture) {
    glGenTextures(1, &_glyphTexture);
    _state->TextureToEdit(_glyphTexture);
    // Glyphs are drawn texel for pixel; linear filtering only softens a quad off the pixel grid.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  const bool grown = _glyphTextureSize != size;
  // The changed rows run from DirtyTop up to but not including DirtyBottom, so there is nothing to
  // send when the bottom is not greater.
  if (!grown && _glyphs.DirtyBottom() <= _glyphs.DirtyTop()) return _glyphTexture;
  _state->TextureToEdit(_glyphTexture);
  const uint8_t* pixels = _glyphs.Pixels().data();
  if (grown) {
    // A new size needs new storage, which has no contents, so the whole atlas is sent.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    _glyphTextureSize = size;
  } else {
    const int top = _glyphs.DirtyTop();
    // Sends whole rows, so the source needs no row length set. In an atlas 512 wide with rows 100
    // to 139 changed, 40 rows are sent from byte 51200.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, size, _glyphs.DirtyBottom() - top, GL_RED, GL_UNSIGNED_BYTE,
                    pixels + static_cast<size_t>(top) * static_cast<size_t>(size));
  }
  // Comes last because the range is still needed for the upload above.
  _glyphs.TakeDirty();
  return _glyphTexture;
}

void GlDevice::DrawFullscreenQuad() {
  _state->VertexArray(_quadVao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // The quad reads positions and coordinates from arrays, so DrawMesh has to set those constants
  // again.
  _constantsUnset |= kQuadArrays;
}

// >>texture operations

void GlDevice::Blit(const platform::Texture* source, platform::RenderTexture* dest, platform::Vector2 scale,
                    platform::Vector2 offset) {
  const GlTarget target = TargetOf(dest);
  FullTargetPass(*_state, target);
  // With no source the target is cleared to transparent black instead.
  if (!source) {
    _state->ClearColor(platform::Color{0, 0, 0, 0});
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  GlProgram& program = Program("Engine/Blit");
  ApplyBlend(BlendMode::Opaque);
  _state->Program(program.id);
  if (GlProgram::Uniform* uniform = program.Find("u_ScaleOffset")) {
    const float v[4] = {scale.x, scale.y, offset.x, offset.y};
    SetValues(*uniform, v, 4);
  }
  // Build numbers samplers from 0, so unit 0 is the program's first sampler.
  TextureOf(source, "white", 0);
  DrawFullscreenQuad();
}

void GlDevice::MaterialPass(const platform::Texture* source, platform::RenderTexture* dest,
                            platform::Material& material) {
  // The source stays in the material after the pass.
  if (source) material.SetMainTexture(const_cast<platform::Texture*>(source));
  // Chosen after the main texture is set, because whether a texture is present can decide the
  // variant.
  GlProgram& program = ProgramFor(material);
  const GlTarget target = TargetOf(dest);
  FullTargetPass(*_state, target);
  ApplyBlend(program.blend);
  UseProgram(program, &material, nullptr, platform::Matrix4x4::Identity(), DrawState{});
  DrawFullscreenQuad();
  // A blended pass switched depth writes off in ApplyBlend; they are on again for what follows.
  _state->DepthWrite(true);
}

void GlDevice::ReadPixels(platform::Texture2D& dest, const platform::Rect& source, int destX, int destY) {
  if (!dest.IsReadable()) throw std::logic_error("ReadPixels: the texture " + dest.Name() + " is not readable");
  // The fractions are cut off, so 10.9 reads from pixel 10.
  const int x = static_cast<int>(source.x);
  const int y = static_cast<int>(source.y);
  const int width = static_cast<int>(source.width);
  const int height = static_cast<int>(source.height);
  if (width <= 0 || height <= 0) return;
  // Reads the active render texture, or the screen when none is active.
  const GlTarget target = TargetOf(platform::RenderTexture::Active());
  std::vector<platform::Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Starts from the texture's present texels, so those outside the copied rectangle keep their
  // colours.
  std::vector<platform::Color32> texels = dest.GetPixels32();
  const int destWidth = dest.Width();
  const int destHeight = dest.Height();
  for (int row = 0; row < height; ++row) {
    const int ty = destY + row;
    // Rows and columns that fall outside the texture are skipped. With destX at -2 and a width of
    // 4, columns 2 and 3 of the source land on texels 0 and 1.
    if (ty < 0 || ty >= destHeight) continue;
    for (int column = 0; column < width; ++column) {
      const int tx = destX + column;
      if (tx < 0 || tx >= destWidth) continue;
      texels[static_cast<size_t>(ty) * static_cast<size_t>(destWidth) + static_cast<size_t>(tx)] =
          pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    }
  }
  dest.SetPixels32(texels);
}

}  // namespace engine
