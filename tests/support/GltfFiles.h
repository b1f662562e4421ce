#pragma once
// Small glTF models written by tests: a JSON document and one binary buffer,
// saved as a .glb (the buffer in its BIN chunk) or a .gltf (the buffer as a
// data URI), so that each test shows the few accessors its case needs.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/level/CheckedJson.h"  // the JSON library, for writing fixtures

namespace testing_support {

inline std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= bytes[i + 2];
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

enum : int { kByte = 5120, kUnsignedByte = 5121, kShort = 5122, kUnsignedShort = 5123, kUnsignedInt = 5125, kFloat = 5126 };

class GltfFile {
 public:
  GltfFile() { doc = {{"asset", {{"version", "2.0"}}}}; }

  nlohmann::json doc;
  std::vector<uint8_t> bin;
  /// Buffers after the first (which holds `bin`), written as they are.
  std::vector<nlohmann::json> moreBuffers;

  /// Appends raw bytes to the buffer (aligned to 4) as a new buffer view.
  int View(const void* data, size_t size, nlohmann::json extra = nlohmann::json::object()) {
    while (bin.size() % 4) bin.push_back(0);
    const size_t offset = bin.size();
    bin.resize(offset + size);
    if (size) std::memcpy(bin.data() + offset, data, size);
    extra["buffer"] = 0;
    extra["byteOffset"] = offset;
    extra["byteLength"] = size;
    return Add("bufferViews", extra);
  }
  template <class T>
  int View(const std::vector<T>& values) {
    return View(values.data(), values.size() * sizeof(T));
  }

  /// An accessor over a view (or none: -1), with more keys in `extra`.
  int Accessor(int view, int componentType, size_t count, const char* type, nlohmann::json extra = nlohmann::json::object()) {
    extra["componentType"] = componentType;
    extra["count"] = count;
    extra["type"] = type;
    if (view >= 0) extra["bufferView"] = view;
    return Add("accessors", extra);
  }
  /// A view and a float accessor over `values` of `type` (VEC3, VEC2, ...).
  int Floats(const std::vector<float>& values, const char* type, size_t components) {
    return Accessor(View(values), kFloat, values.size() / components, type);
  }
  template <class T>
  int Indices(const std::vector<T>& values) {
    const int type = sizeof(T) == 1 ? kUnsignedByte : sizeof(T) == 2 ? kUnsignedShort : kUnsignedInt;
    return Accessor(View(values), type, values.size(), "SCALAR");
  }

  int Add(const char* section, nlohmann::json entry) {
    nlohmann::json& list = doc[section];
    if (list.is_null()) list = nlohmann::json::array();
    list.push_back(std::move(entry));
    return static_cast<int>(list.size()) - 1;
  }

  /// A mesh of one primitive per entry, a node for it in the default scene.
  int MeshNode(const std::string& name, const std::vector<nlohmann::json>& primitives, nlohmann::json node = nlohmann::json::object()) {
    const int mesh = Add("meshes", {{"name", name}, {"primitives", primitives}});
    node["name"] = name;
    node["mesh"] = mesh;
    const int index = Add("nodes", node);
    if (doc["scenes"].is_null()) {
      doc["scenes"] = nlohmann::json::array({{{"nodes", nlohmann::json::array()}}});
      doc["scene"] = 0;
    }
    doc["scenes"][0]["nodes"].push_back(index);
    return index;
  }

  /// An image stored in the buffer.
  int EmbeddedImage(const std::vector<uint8_t>& bytes, const char* mimeType = "image/png") {
    return Add("images", {{"bufferView", View(bytes.data(), bytes.size())}, {"mimeType", mimeType}});
  }

  std::string Json(bool withBuffer) const {
    nlohmann::json out = doc;
    if (withBuffer && !bin.empty()) {
      out["buffers"] = nlohmann::json::array(
          {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}});
      for (const auto& buffer : moreBuffers) out["buffers"].push_back(buffer);
    }
    return out.dump();
  }

  std::string Glb() const {
    nlohmann::json out = doc;
    if (!bin.empty()) out["buffers"] = nlohmann::json::array({{{"byteLength", bin.size()}}});
    for (const auto& buffer : moreBuffers) out["buffers"].push_back(buffer);
    std::string json = out.dump();
    json.resize((json.size() + 3) / 4 * 4, ' ');
    std::string data(bin.begin(), bin.end());
    data.resize((data.size() + 3) / 4 * 4, '\0');
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    std::string file = u32(0x46546C67u) + u32(2) +
                       u32(static_cast<uint32_t>(12 + 8 + json.size() + (data.empty() ? 0 : 8 + data.size()))) +
                       u32(static_cast<uint32_t>(json.size())) + u32(0x4E4F534Au) + json;
    if (!data.empty()) file += u32(static_cast<uint32_t>(data.size())) + u32(0x004E4942u) + data;
    return file;
  }

  /// Writes the .glb, or the .gltf with the buffer inside, by the file's extension.
  void Save(const std::filesystem::path& file) const {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << (file.extension() == ".glb" ? Glb() : Json(true));
  }
};

/// A unit quad in the x-y plane facing -z (toward a camera at negative z),
/// u along +x and v along +y in glTF's terms (v runs down its images).
struct QuadData {
  std::vector<float> positions{-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
  std::vector<float> normals{0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
  std::vector<float> uvs{0, 1, 1, 1, 1, 0, 0, 0};
  std::vector<uint16_t> indices{0, 2, 1, 0, 3, 2};
};

}  // namespace testing_support
