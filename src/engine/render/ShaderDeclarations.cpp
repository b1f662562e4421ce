/*
 * Reads the shader declarations written in the leading comment block of each .glsl file.
 * ReadShaderDeclarations gathers and sorts the files, passes each text to ParseShaderDeclaration,
 * and checks that no role is claimed twice. The parser splits each comment line into key and
 * value, and hands property lines to Property. Malformed declarations throw through Place::Fail
 * with path and line, so one bad file stops the whole read and no partial list is returned.
 */
#include "engine/render/ShaderDeclarations.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Kind = platform::ShaderProperty::Kind;
using BlendMode = platform::Shader::BlendMode;

// Also strips a trailing carriage return, so files with CRLF line ends parse the same. The result
// is a view into the caller's text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    // When no blank follows, find_first_of gives npos, and min turns that into the end of the
    // text.
    const size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// The key of a "Word:" or "Shader blend:" line, empty for prose.
std::string_view KeyOf(std::string_view body, std::string_view& value) {
  const size_t colon = body.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view key = body.substr(0, colon);
  if (key == "Shader blend") {
    value = Trim(body.substr(colon + 1));
    return key;
  }
  // One capitalised word of letters alone counts as a key, so "Note: x" is a key and later fails
  // as unknown, while "see also: x" is prose. "Shader blend" is the one key with a space, hence
  // its own test above.
  const bool word = key.front() >= 'A' && key.front() <= 'Z' &&
                    std::all_of(key.begin(), key.end(), [](char c) {
                      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                    });
  if (!word) return {};
  value = Trim(body.substr(colon + 1));
  return key;
}

// Where an error is reported. It holds the path by reference, so it must not outlive that string.
// Fail never returns, which lets callers use a checked value right after the call.
struct Place {
  const std::string& path;
  int line;
  [[noreturn]] void Fail(const std::string& message) const {
    throw ShaderDeclarationError(path + ":" + std::to_string(line) + ": " + message);
  }
};

float Number(std::string_view word, const Place& place) {
  // strtof, not from_chars: the web build's C++ library reads no floats with
  // it. The program keeps the "C" locale, so the decimal point is a point.
  const std::string text(word);
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it, so an old value would be mistaken
  // for a failure.
  errno = 0;
  const float value = std::strtof(text.c_str(), &end);
  // The whole word must be consumed: "0.5x" stops at the x and is rejected. Empty text needs its
  // own test because there the end pointer already equals the end of the string.
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE) {
    place.Fail("\"" + text + "\" is not a number");
  }
  return value;
}

platform::ShaderProperty Property(std::string_view value, const Place& place) {
  const std::vector<std::string_view> words = Words(value);
  if (words.size() < 2) place.Fail("a property needs a name and a kind (Float, Color, Vector or Texture)");
  platform::ShaderProperty property;
  property.name = std::string(words[0]);
  const std::optional<Kind> kind = platform::EnumFromName<Kind>(std::string(words[1]));
  if (!kind) place.Fail("unknown property kind \"" + std::string(words[1]) + "\" (Float, Color, Vector or Texture)");
  property.kind = *kind;
  // Words after the name and kind: "_TintColor Color 0.5 0.5 0.5 0.5" has six words, so four are
  // given. With none given, the property keeps the defaults of its type.
  const size_t given = words.size() - 2;
  if (property.kind == Kind::Texture) {
    if (given > 1) place.Fail("a Texture property's default is one name");
    if (given == 1) {
      const std::string_view name = words[2];
      if (name != "white" && name != "black" && name != "gray" && name != "bump") {
        place.Fail("unknown default texture \"" + std::string(name) + "\" (white, black, gray or bump)");
      }
      property.defaultTexture = std::string(name);
    }
    return property;
  }
  const size_t count = property.kind == Kind::Float ? 1 : 4;
  // Only none or the full count passes, which keeps the fixed indices into words below in range.
  if (given != 0 && given != count) {
    place.Fail("a " + std::string(words[1]) + " property's default is " + (count == 1 ? "one number" : "four numbers"));
  }
  if (given == 0) return property;
  if (property.kind == Kind::Float) {
    property.defaultFloat = Number(words[2], place);
  } else {
    property.defaultVector = {Number(words[2], place), Number(words[3], place), Number(words[4], place),
                              Number(words[5], place)};
  }
  return property;
}

// Drops the extension: "Particles/Alpha_Blended.glsl" becomes "Particles/Alpha_Blended". A bare
// ".glsl" is kept whole.
std::string NameOfFile(std::string_view fileName) {
  std::string name(fileName);
  if (name.size() > 5 && name.ends_with(".glsl")) name.resize(name.size() - 5);
  return name;
}

}  // namespace

DeclaredShader ParseShaderDeclaration(std::string_view text, std::string_view fileName, const std::string& path) {
  DeclaredShader shader;
  shader.path = path;
  bool blendGiven = false;
  std::vector<std::pair<int, std::string_view>> pending;  // lines that need the Shader line
  int number = 0;
  size_t at = 0;
  // The <= allows a pass at the very end of the text, where the line is empty and breaks out;
  // otherwise at moves past the size and ends the loop.
  while (at <= text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = Trim(text.substr(at, end - at));
    at = end + 1;
    ++number;
    // A blank line ends the block too, so declarations below one are not read.
    if (!line.starts_with("//")) break;  // the first comment block ends
    std::string_view value;
    const std::string_view key = KeyOf(Trim(line.substr(2)), value);
    // Prose is skipped, as are the two keys meant for the device.
    if (key.empty() || key == "Blend" || key == "Variant") continue;
    const Place place{path, number};
    if (key == "Shader") {
      if (!shader.name.empty()) place.Fail("a second Shader line");
      if (value.empty()) place.Fail("a Shader line needs the shader's name");
      shader.name = std::string(value);
      std::string file = shader.name;
      std::replace(file.begin(), file.end(), ' ', '_');
      // The name must match the file's path under the shader folder: "Particles/Alpha Blended" is
      // expected in Particles/Alpha_Blended.glsl.
      if (file != NameOfFile(fileName)) {
        place.Fail("the shader \"" + shader.name + "\" belongs in " + file + ".glsl, not " + std::string(fileName));
      }
    } else if (key == "Shader blend" || key == "Property" || key == "Role") {
      // Noted rather than rejected, because the Shader line may come later in the block.
      pending.emplace_back(number, line);
      if (key == "Shader blend") {
        if (blendGiven) place.Fail("a second Shader blend line");
        const std::optional<BlendMode> blend = platform::EnumFromName<BlendMode>(std::string(value));
        if (!blend) place.Fail("unknown blend \"" + std::string(value) + "\" (Opaque, AlphaBlend or Additive)");
        shader.blend = *blend;
        blendGiven = true;
      } else if (key == "Property") {
        platform::ShaderProperty property = Property(value, place);
        for (const platform::ShaderProperty& other : shader.properties) {
          if (other.name == property.name) place.Fail("the property " + property.name + " is declared twice");
        }
        shader.properties.push_back(std::move(property));
      } else {
        if (value != kParticleRole) place.Fail("unknown role \"" + std::string(value) + "\" (particles)");
        shader.roles.emplace_back(value);
      }
    } else {
      place.Fail("unknown declaration \"" + std::string(key) +
                 ":\" (Shader, Shader blend, Property, Role, Blend or Variant)");
    }
  }
  // Checked only after the whole block is read; the error points at the first line that needed a
  // name.
  if (shader.name.empty() && !pending.empty()) {
    Place{path, pending.front().first}.Fail("a declaration without a Shader line naming the shader");
  }
  return shader;
}

std::vector<DeclaredShader> ReadShaderDeclarations(const std::string& directory) {
  std::vector<fs::path> files;
  std::error_code error;
  // The error_code overloads report a failed walk through error, which ends the loop and is thrown
  // below.
  for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".glsl") files.push_back(it->path());
  }
  if (error) throw ShaderDeclarationError(directory + ": cannot read the shader folder: " + error.message());
  // Directory order is unspecified; sorting makes the result, and which file a duplicate role is
  // blamed on, repeatable.
  std::sort(files.begin(), files.end());
  std::vector<DeclaredShader> shaders;
  std::map<std::string, std::string> roles;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tests in, not text: inserting an empty file's buffer sets the fail bit on text, though
    // nothing went wrong.
    if (!in) throw ShaderDeclarationError(file.string() + ": cannot be read");
    DeclaredShader shader =
        ParseShaderDeclaration(text.str(), fs::relative(file, directory).generic_string(), file.string());
    if (shader.name.empty()) continue;
    for (const std::string& role : shader.roles) {
      // emplace leaves an existing entry alone, so the iterator yields the shader that claimed the
      // role first.
      auto [it, added] = roles.emplace(role, shader.name);
      if (!added) {
        throw ShaderDeclarationError(file.string() + ": the role " + role + " is already " + it->second + "'s");
      }
    }
    shaders.push_back(std::move(shader));
  }
  return shaders;
}

}  // namespace engine
