// glTF 2.0 models: tinygltf parses, we check every index and range ourselves
// before reading, and convert to our coordinates.

#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/level/CheckedJson.h"
#include "engine/level/ContentFiles.h"
#include "engine/level/Excerpt.h"
#include "engine/level/GltfModel.h"
#include "engine/level/Level.h"
#include "platform/log.h"

namespace engine::level {
namespace fs = std::filesystem;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {

// Depth is counted from 1 at a root node, so a chain of exactly this many nodes passes and one
// more is refused. ReadNodes enforces it while it walks the hierarchy.
constexpr int kMaxNodeDepth = LevelLimits::kMaxJsonDepth;

// What the helpers below throw: a place in the model and what is wrong there. It carries no file
// name and does not derive from std::exception, so ReadGltf needs its own handler, which adds the
// model's name and turns it into a LevelError.
struct Fail {
  std::string path;
  std::string message;
};
// Marked noreturn so that code after a failed check can rely on the check: the index that was just
// refused is not used further down.
[[noreturn]] void Throw(std::string path, std::string message) { throw Fail{std::move(path), std::move(message)}; }

// Turns "%" and two hex digits into one byte, so "wood%20floor.png" becomes "wood floor.png". A
// "%" without two hex digits after it is kept as it stands, so a malformed escape shows up later
// as a file that cannot be found rather than as an exception from stoi. CheckUris decodes before
// it resolves, so the path check sees the path that escapes such as "%2e%2e" really spell.
std::string PercentDecoded(const std::string& uri) {
  std::string out;
  for (size_t i = 0; i < uri.size(); ++i) {
    // The cast to unsigned char matters: isxdigit is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(uri[i]);
    }
  }
  return out;
}

// The JSON part of a .glb, or the whole text of a .gltf.
std::string_view JsonPart(const std::string& bytes, bool binary) {
  // The result is a view into `bytes`, so the caller has to keep that string alive while it uses
  // the JSON text.
  if (!binary) return bytes;
  // Copies the four bytes instead of casting the pointer, so alignment does not matter. The value
  // is in the host's byte order, which matches the file's little-endian words on a little-endian
  // machine.
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  // The size test comes first because the reads below reach up to byte 19: a 12-byte file header,
  // then the first chunk's length and type.
  if (bytes.size() < 20 || u32(0) != 0x46546C67u) Throw("", "not a binary glTF file");
  const uint32_t length = u32(12);
  // Compared by subtraction, which cannot wrap since at least 20 bytes are known to exist: a
  // 1000-byte file may hold a JSON chunk of at most 980 bytes. Adding 20 to a huge length could
  // wrap around in 32 bits and pass.
  if (u32(16) != 0x4E4F534Au || length > bytes.size() - 20) Throw("", "the binary glTF file has no whole JSON chunk");
  return std::string_view(bytes).substr(20, length);
}

// External files a model names: each must stay in the content folder. Image
// paths are returned by image index (empty for embedded images).
std::vector<fs::path> CheckUris(const Json& doc, const fs::path& root, const fs::path& folder) {
  // Gets one entry for each element of the "images" array, even for one that is embedded or
  // malformed, because ReadImages matches files to images by position alone.
  std::vector<fs::path> images;
  for (const char* section : {"buffers", "images"}) {
    auto it = doc.find(section);
    // A section that is missing or of the wrong shape is passed over here, and its form is left to
    // the library.
    if (it == doc.end() || !it->is_array()) continue;
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& entry = (*it)[i];
      fs::path resolved;
      if (entry.is_object() && entry.contains("uri") && entry["uri"].is_string()) {
        const std::string uri = entry["uri"].get<std::string>();
        // rfind with position 0 tests only the start of the string, so this is a prefix test. A
        // data URI carries its bytes itself and leaves `resolved` empty.
        if (uri.rfind("data:", 0) != 0) {
          const std::string where = std::string(section) + "[" + std::to_string(i) + "].uri";
          // The path error knows nothing of the model's structure, so it is caught here and thrown
          // again with the entry that named the file, such as "images[2].uri".
          try {
            resolved = ResolveInside(root, folder, PercentDecoded(uri));
          } catch (const ContentPathError& error) {
            Throw(where, error.what());
          }
          std::error_code ignored;
          if (!fs::is_regular_file(resolved, ignored)) Throw(where, "the file " + Quoted(uri) + " does not exist");
        }
      }
      // Buffer paths are only checked and then dropped: the library opens buffers itself, through
      // GuardedRead.
      if (std::string_view(section) == "images") images.push_back(resolved);
    }
  }
  return images;
}

// A node's placement array: absent, or `count` numbers a float can hold. The
// glTF library ignores a placement of the wrong shape.
void CheckPlacement(const Json& node, const char* key, size_t count, const std::string& where,
                    const char* what) {
  // An absent key is fine, since ReadNodes then keeps the identity default of that part of the
  // placement.
  auto it = node.find(key);
  if (it == node.end()) return;
  const std::string path = where + "." + key;
  if (!it->is_array()) Throw(path, std::string("expected ") + what + ", got " + Describe(*it));
  if (it->size() != count) {
    Throw(path, std::string("expected ") + what + ", got " + std::to_string(it->size()) + " values");
  }
  double lengthSquared = 0;
  for (size_t i = 0; i < count; ++i) {
    const Json& v = (*it)[i];
    const std::string at = path + "[" + std::to_string(i) + "]";
    if (!v.is_number()) Throw(at, "expected a number, got " + Describe(v));
    const double d = v.get<double>();
    // A JSON number is read as a double, so 1e39 is finite here yet beyond the largest float
    // (about 3.4e38). It has to be refused before ReadNodes narrows it.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
      Throw(at, "the number is out of range for a float");
    }
    lengthSquared += d * d;
  }
  // The limit is on the squared length, so it corresponds to a length of one millionth. ReadNodes
  // normalises the quaternion, and near zero length there would be no direction left to normalise.
  // Any longer quaternion is accepted, unit length or not.
  if (std::string_view(key) == "rotation" && lengthSquared < 1e-12) {
    Throw(path, "a quaternion of zero length is no rotation");
  }
}

// Works on the JSON and not on the parsed model, because by then a "translation" of two numbers
// would look the same as a missing one and the node would silently sit at the origin.
void CheckPlacements(const Json& doc) {
  auto nodes = doc.find("nodes");
  if (nodes == doc.end() || !nodes->is_array()) return;
  for (size_t i = 0; i < nodes->size(); ++i) {
    const Json& node = (*nodes)[i];
    if (!node.is_object()) continue;
    // Named as a level names components: "nodes[3] (Wheel)".
    std::string where = "nodes[" + std::to_string(i) + "]";
    auto name = node.find("name");
    if (name != node.end() && name->is_string() && !name->get_ref<const std::string&>().empty()) {
      where += " (" + Excerpt(name->get_ref<const std::string&>()) + ")";
    }
    CheckPlacement(node, "matrix", 16, where, "a matrix of 16 numbers");
    CheckPlacement(node, "translation", 3, where, "a translation of 3 numbers [x, y, z]");
    CheckPlacement(node, "rotation", 4, where, "a quaternion of 4 numbers [x, y, z, w]");
    CheckPlacement(node, "scale", 3, where, "a scale of 3 numbers [x, y, z]");
  }
}

// The extensions a model can require of us; others it may only use, and they are ignored.
constexpr const char* kSupportedExtensions[] = {"KHR_mesh_quantization", "KHR_texture_transform",
                                               "KHR_materials_emissive_strength"};

// Fails on the first required extension that is not in the list above. Names in "extensionsUsed"
// are not looked at, so a model that merely uses an unknown extension still loads.
void CheckExtensions(const Json& doc) {
  auto required = doc.find("extensionsRequired");
  if (required == doc.end()) return;
  if (!required->is_array()) Throw("extensionsRequired", "expected an array of names, got " + Describe(*required));
  for (size_t i = 0; i < required->size(); ++i) {
    const Json& name = (*required)[i];
    const std::string where = "extensionsRequired[" + std::to_string(i) + "]";
    if (!name.is_string()) Throw(where, "expected an extension name, got " + Describe(name));
    bool known = false;
    std::string list;
    // The loop has no early exit on a match because it also builds the full list of supported
    // names for the message.
    for (const char* supported : kSupportedExtensions) {
      known = known || name.get_ref<const std::string&>() == supported;
      list += (list.empty() ? "" : ", ") + std::string(supported);
    }
    if (!known) {
      Throw(where, "the model requires the extension " + Quoted(name.get_ref<const std::string&>()) +
                       ", which this program does not support (it supports " + list + ")");
    }
  }
}

// An image in a buffer view must lie inside its buffer: the library hands
// the view's bytes on without looking (a buffer's data is its byteLength).
void CheckImageViews(const Json& doc) {
  auto images = doc.find("images");
  if (images == doc.end() || !images->is_array()) return;
  // Reads a numeric member, or the fallback when it is absent or not a number. An index falls back
  // to -1, which the range checks below refuse, while offsets and lengths fall back to 0. Doubles
  // let a negative or huge JSON number be compared with the array size before it is cast to an
  // index.
  auto number = [](const Json& object, const char* key, double fallback) {
    auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : fallback;
  };
  // Stands in for a missing or malformed section, so every view index is then out of range. It is
  // a named local because viewList and bufferList are references that may bind to it.
  const Json empty = Json::array();
  const auto views = doc.find("bufferViews");
  const auto buffers = doc.find("buffers");
  const Json& viewList = views != doc.end() && views->is_array() ? *views : empty;
  const Json& bufferList = buffers != doc.end() && buffers->is_array() ? *buffers : empty;
  for (size_t i = 0; i < images->size(); ++i) {
    const Json& image = (*images)[i];
    // Images that name a file or a data URI have no view to check.
    if (!image.is_object() || !image.contains("bufferView")) continue;
    const std::string where = "images[" + std::to_string(i) + "].bufferView";
    const double view = number(image, "bufferView", -1);
    if (view < 0 || view >= static_cast<double>(viewList.size()) || !viewList[static_cast<size_t>(view)].is_object()) {
      Throw(where, "the buffer view does not exist");
    }
    const Json& v = viewList[static_cast<size_t>(view)];
    const double buffer = number(v, "buffer", -1);
    if (buffer < 0 || buffer >= static_cast<double>(bufferList.size()) || !bufferList[static_cast<size_t>(buffer)].is_object()) {
      Throw(where, "its buffer view names no buffer");
    }
    // With an offset of 100 and a length of 50 the view ends at 150, so a buffer with a declared
    // byteLength of 120 is refused. A buffer that declares no length counts as 0 bytes long.
    const double end = number(v, "byteOffset", 0) + number(v, "byteLength", 0);
    if (end > number(bufferList[static_cast<size_t>(buffer)], "byteLength", 0)) {
      Throw(where, "its buffer view runs past the end of its buffer");
    }
  }
}

// What the glTF library would take on trust, checked on the JSON first: its
// shape (the library recurses into nested values, so depth is bounded here),
// node placements and external files. Returns the image paths by index.
std::vector<fs::path> CheckJson(std::string_view text, const fs::path& root, const fs::path& folder) {
  Json doc;
  try {
    doc = ParseCheckedJson(text);
  } catch (const JsonFault& fault) {
    Throw(fault.where, fault.message);
  }
  // The checks that follow look up members by name, which needs an object at the top; valid JSON
  // such as a bare array stops here.
  if (!doc.is_object()) Throw("", "not valid glTF JSON");
  CheckExtensions(doc);
  CheckPlacements(doc);
  CheckImageViews(doc);
  // Runs last because it is the step that looks at the disk; the checks before it need only the
  // JSON.
  return CheckUris(doc, root, folder);
}

// tinygltf reads through these, so it can reach nothing outside the folder.
struct Guard {
  // The content folder that GuardedExists and GuardedRead hold each path against.
  fs::path root;
  // The last path GuardedRead turned away. ReadGltf tests it after loading to give a message of
  // its own instead of the library's; empty means nothing was refused.
  std::string refused;
};

// Library callback; `user` is the Guard that ReadGltf registered. The overloads taking an
// error_code do not throw on file system errors, so a path that cannot be examined simply counts
// as absent.
bool GuardedExists(const std::string& path, void* user) {
  const auto& guard = *static_cast<Guard*>(user);
  std::error_code ignored;
  return IsInside(guard.root, fs::absolute(path, ignored)) && fs::is_regular_file(path, ignored);
}

// Hands the path back unchanged, so "~" or a variable in it is not expanded and the path that gets
// checked is the path that gets opened.
std::string GuardedExpand(const std::string& path, void*) { return path; }

// Library callback that reads a whole file. It repeats the folder check instead of relying on
// GuardedExists having been asked first. A ContentPathError is turned into text in `err` and a
// false result, which is how the library expects a callback to report failure.
bool GuardedRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto& guard = *static_cast<Guard*>(user);
  std::error_code ignored;
  if (!IsInside(guard.root, fs::absolute(path, ignored))) {
    guard.refused = path;
    if (err) *err += "refused";
    return false;
  }
  try {
    const std::string bytes = ReadBounded(path, LevelLimits::kMaxModelBytes);
    out->assign(bytes.begin(), bytes.end());
    return true;
  } catch (const ContentPathError& error) {
    if (err) *err += error.what();
    return false;
  }
}

// Loading writes nothing; this only fills the write slot of the callback set.
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Images are decoded by the level reader, once per level: here an embedded
// image's bytes are only kept (an external file is read again by its path).
struct KeptImages {
  // Indexed by glTF image. A slot stays null, or the list stays shorter, for images that were not
  // embedded, so readers must check both.
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> bytes;
};

// Takes the place of the library's image decoder. Returning true without filling in any pixels
// lets loading go on, and ReadImages later picks up the bytes by index.
bool KeepImageBytes(tinygltf::Image* image, const int index, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void* user) {
  auto& kept = *static_cast<KeptImages*>(user);
  // The library names an external file in `uri` before it reads it.
  if (!image->uri.empty() || index < 0 || size < 0) return true;
  // The list grows on demand: if image 3 is the first embedded one, slots 0 to 2 are created as
  // null pointers.
  if (kept.bytes.size() <= static_cast<size_t>(index)) kept.bytes.resize(static_cast<size_t>(index) + 1);
  // Copies the bytes, because the pointer passed in belongs to the library and is only good for
  // the length of this call.
  kept.bytes[static_cast<size_t>(index)] = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size);
  return true;
}

// Zero marks a type that is not handled, such as a double. View multiplies this by ComponentCount
// and refuses a product of zero, so one test there covers both tables.
size_t ComponentSize(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// Matrix types give 0 as well, so an accessor of matrices is refused by View.
size_t ComponentCount(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    default: return 0;
  }
}

// A checked view of an accessor's elements: into its buffer view, or into a
// copy of its own when it has no view (zeros) or is sparse (values replaced).
struct Elements {
  // Points into the parsed model's buffer or into `owned`. In the first case the elements are only
  // valid while the parsed model lives.
  const unsigned char* data = nullptr;
  size_t count = 0;
  // Bytes from one element to the next; larger than an element where attributes are interleaved.
  // It stays 0 while there is no data.
  size_t stride = 0;
  int componentType = 0;
  size_t components = 0;
  bool normalized = false;
  // Keeps a sparse accessor's copy alive as long as any copy of this struct exists; null when
  // `data` points into the model.
  std::shared_ptr<std::vector<unsigned char>> owned;

  bool IsFloat() const { return componentType == TINYGLTF_COMPONENT_TYPE_FLOAT; }

  // Normalised integers map to [0, 1] or [-1, 1], as glTF defines them.
  // Without data (no view, nothing sparse) every element is zero.
  double Read(size_t element, size_t component) const {
    if (!data) return 0.0;
    // Neither index is checked here. Callers stay below `count` and `components`, which View has
    // matched against the buffer.
    const unsigned char* at = data + element * stride + component * ComponentSize(componentType);
    // The argument only carries the type to read. memcpy is used because element addresses need
    // not be aligned for that type. The result widens to double, which holds each 32-bit integer
    // exactly, so Read can serve indices as well as attributes.
    auto get = [&](auto tag) {
      decltype(tag) v;
      std::memcpy(&v, at, sizeof v);
      return v;
    };
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: return get(float{});
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
        const double v = get(uint8_t{});
        // For example, byte 51 reads as 0.2 when normalised and as 51 when not.
        return normalized ? v / 255.0 : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        const double v = get(uint16_t{});
        return normalized ? v / 65535.0 : v;
      }
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const double v = get(int8_t{});
        // Two's complement has one more negative value than positive: -128 / 127 is about -1.008,
        // and the clamp brings it back to -1. The 16-bit case below does the same for -32768.
        return normalized ? std::max(v / 127.0, -1.0) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        const double v = get(int16_t{});
        return normalized ? std::max(v / 32767.0, -1.0) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return get(uint32_t{});
      // Only the signed 32-bit type is left here, since View lets through no component type that
      // ComponentSize does not know. Neither 32-bit integer type is scaled, even if the accessor
      // is marked as normalised.
      default: return get(int32_t{});
    }
  }
};

// `count` elements of `elementSize` bytes, `stride` apart, from `offset` into
// a buffer view: checked against the view and the view against its buffer.
const unsigned char* ViewBytes(const tinygltf::Model& model, int viewIndex, size_t offset, size_t count,
                               size_t elementSize, size_t& stride, const std::string& where, const std::string& name) {
  // Precondition: `count` is at least 1, as the span below uses count - 1. View returns early for
  // empty accessors and refuses a sparse count below 1 to keep this true.
  if (viewIndex < 0 || static_cast<size_t>(viewIndex) >= model.bufferViews.size()) {
    Throw(where, name + ": buffer view " + std::to_string(viewIndex) + " does not exist");
  }
  const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(viewIndex)];
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) {
    Throw(where, name + ": its buffer view names no buffer");
  }
  const auto& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
  // Testing the offset first makes the subtraction valid, and subtracting avoids a sum of offset
  // and length that could wrap around and look small.
  if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
    Throw(where, name + ": its buffer view runs past the end of its buffer");
  }
  // `stride` goes in and out: 0 asks for the view's own stride, or for tight packing if the view
  // gives none, and the caller reads back the one chosen.
  if (stride == 0) stride = view.byteStride ? view.byteStride : elementSize;
  // A shorter stride would make neighbouring elements overlap.
  if (stride < elementSize) Throw(where, name + ": the stride is smaller than an element");
  // Counts are capped by the limits, so this cannot overflow.
  const size_t span = offset + stride * (count - 1) + elementSize;
  // The last element needs only its own bytes and not a full stride: three 12-byte elements 16
  // bytes apart span 2 * 16 + 12 = 44 bytes, so a 44-byte view is enough.
  if (offset > view.byteLength || span > view.byteLength) Throw(where, name + " runs past the end of its buffer view");
  return buffer.data() + view.byteOffset + offset;
}

// Bytes that accessors copied out of their views (sparse ones), so that a
// small file cannot make an accessor of millions of elements again and again.
struct Expansion {
  // Running total for the whole model. View keeps it at or below kMaxModelBytes, so the
  // subtraction it does there cannot wrap.
  size_t bytes = 0;
};

// Turns an accessor index into elements whose range has been checked: type and count first, then
// the view's bytes, then any sparse replacements. `where` is the place that refers to the accessor
// and is used only in messages.
Elements View(const tinygltf::Model& model, int index, const std::string& where, Expansion& expansion) {
  const std::string name = "accessor " + std::to_string(index);
  if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) Throw(where, name + " does not exist");
  const tinygltf::Accessor& accessor = model.accessors[static_cast<size_t>(index)];
  Elements e;
  e.componentType = accessor.componentType;
  e.components = ComponentCount(accessor.type);
  e.normalized = accessor.normalized;
  e.count = accessor.count;
  const size_t elementSize = ComponentSize(accessor.componentType) * e.components;
  // Also catches matrices and unknown component types, for which one of the two tables gives 0.
  if (elementSize == 0) Throw(where, name + " has an unsupported type");
  if (e.count > LevelLimits::kMaxIndicesPerMesh) Throw(where, name + " has more elements than the limit");
  // Must come before ViewBytes, where count - 1 would wrap around for an empty accessor.
  if (e.count == 0) return e;
  if (accessor.bufferView >= 0) {
    e.data = ViewBytes(model, accessor.bufferView, accessor.byteOffset, e.count, elementSize, e.stride, where, name);
  }
  // An accessor with neither a view nor sparse values leaves here with null data, and Read then
  // gives zeros without any memory being set aside for them.
  if (!accessor.sparse.isSparse) return e;

  // A copy of its own, tightly packed: zeros without a view.
  if (e.count * elementSize > LevelLimits::kMaxModelBytes - expansion.bytes) {
    Throw(where, name + ": its sparse elements take the model over " + std::to_string(LevelLimits::kMaxModelBytes) +
                     " bytes");
  }
  // Charged before the allocation and not given back when the copy is freed, so the limit holds
  // for the sum over all sparse accessors, including one that several primitives refer to.
  expansion.bytes += e.count * elementSize;
  e.owned = std::make_shared<std::vector<unsigned char>>(e.count * elementSize, 0);
  if (e.data) {
    // Interleaving is removed on the way: 12-byte elements that lay 32 bytes apart end up 12 bytes
    // apart, which is why the stride is reset below.
    for (size_t i = 0; i < e.count; ++i) std::memcpy(e.owned->data() + i * elementSize, e.data + i * e.stride, elementSize);
  }
  e.data = e.owned->data();
  e.stride = elementSize;
  if (!accessor.sparse.isSparse) return e;

  const auto& sparse = accessor.sparse;
  const std::string sparseName = name + " (sparse)";
  // At least one value is needed for ViewBytes, and more values than elements could not all have a
  // distinct target.
  if (sparse.count < 1 || static_cast<size_t>(sparse.count) > e.count) {
    Throw(where, sparseName + ": " + std::to_string(sparse.count) + " values for " + std::to_string(e.count) + " elements");
  }
  const size_t count = static_cast<size_t>(sparse.count);
  const size_t indexSize = ComponentSize(sparse.indices.componentType);
  if (sparse.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
      sparse.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      sparse.indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    Throw(where, sparseName + ": its indices must be unsigned integers");
  }
  // These offsets are signed in the library; a negative one would turn into a huge size_t in the
  // casts below.
  if (sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0) Throw(where, sparseName + ": a negative byte offset");
  size_t indexStride = indexSize;
  size_t valueStride = elementSize;
  // A small Elements of its own, so that Read can deal with the three index widths.
  Elements indices;
  indices.componentType = sparse.indices.componentType;
  indices.components = 1;
  indices.stride = indexSize;
  indices.data = ViewBytes(model, sparse.indices.bufferView, static_cast<size_t>(sparse.indices.byteOffset), count,
                           indexSize, indexStride, where, sparseName + " indices");
  const unsigned char* values = ViewBytes(model, sparse.values.bufferView, static_cast<size_t>(sparse.values.byteOffset),
                                          count, elementSize, valueStride, where, sparseName + " values");
  if (indexStride != indexSize || valueStride != elementSize) Throw(where, sparseName + ": its views must be tightly packed");
  for (size_t i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(indices.Read(i, 0));
    // The index comes from the file's data, so it is tested before it becomes a write position in
    // the copy. If an index occurs twice, the later value overwrites the earlier one.
    if (at >= e.count) Throw(where, sparseName + ": index " + std::to_string(at) + " has no element");
    std::memcpy(e.owned->data() + at * elementSize, values + i * elementSize, elementSize);
  }
  return e;
}

// Narrows to float and refuses NaN, infinity and anything beyond float range. Values from binary
// buffers go through here because they were not part of the JSON checks.
float Finite(double v, const std::string& where) {
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
    Throw(where, "holds a number that is not finite");
  }
  return static_cast<float>(v);
}

// An attribute of the primitive, one element per vertex, of one of
// `components`; floats, or 8- or 16-bit integers (KHR_mesh_quantization).
std::optional<Elements> Attribute(const tinygltf::Model& model, const tinygltf::Primitive& primitive, const char* key,
                                  size_t vertices, std::initializer_list<size_t> components, const std::string& where,
                                  Expansion& expansion) {
  // Absence is not an error: the empty optional tells ReadPrimitive to pad or skip this attribute.
  // An attribute that is present but wrong does fail.
  auto it = primitive.attributes.find(key);
  if (it == primitive.attributes.end()) return std::nullopt;
  const std::string at = where + "." + key;
  Elements e = View(model, it->second, at, expansion);
  bool shaped = false;
  for (size_t c : components) shaped = shaped || e.components == c;
  const bool typed = e.IsFloat() || (e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT &&
                                     e.componentType != TINYGLTF_COMPONENT_TYPE_INT);
  if (!shaped || !typed) Throw(at, "has the wrong type for " + std::string(key));
  // ReadPrimitive loops over the position count and reads every attribute with the same index, and
  // Read does no bounds check, so the counts have to agree here.
  if (e.count != vertices) Throw(at, "must have one element per vertex");
  return e;
}

// A primitive's vertices, appended to the mesh, and its triangles as a new
// sub-mesh. Points and lines draw nothing here: false, with a warning.
bool ReadPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive, GltfModel::Mesh& mesh,
                   const std::string& where, const std::string& file, Expansion& expansion) {
  const int mode = primitive.mode;
  // Relies on the numbering of the glTF modes, where points and the three line modes come before
  // the triangle modes.
  if (mode >= TINYGLTF_MODE_POINTS && mode <= TINYGLTF_MODE_LINE_STRIP) {
    platform::Log::Info(file + ": " + where + ": " + (mode == TINYGLTF_MODE_POINTS ? "points" : "lines") +
                        " are not drawn: the primitive is left out");
    return false;
  }
  if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP && mode != TINYGLTF_MODE_TRIANGLE_FAN) {
    Throw(where, "the primitive mode " + std::to_string(mode) + " is not a glTF mode");
  }
  auto position = primitive.attributes.find("POSITION");
  // The position accessor sets the vertex count that all other attributes and the indices are
  // checked against, so nothing can be read without it.
  if (position == primitive.attributes.end()) Throw(where, "has no POSITION attribute");
  const Elements positions = View(model, position->second, where + ".POSITION", expansion);
  if (positions.components != 3 || positions.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT ||
      positions.componentType == TINYGLTF_COMPONENT_TYPE_INT) {
    Throw(where + ".POSITION", "must be 3-vectors of floats or (quantized) 8- or 16-bit integers");
  }
  // Where this primitive's vertices start in the shared mesh. Its indices count from 0 in the file
  // and are shifted by this at the end.
  const size_t base = mesh.vertices.size();
  const size_t count = positions.count;
  // The mesh was held to the limit by earlier calls, so the subtraction cannot wrap. Adding the
  // two counts is avoided for the same reason as in ViewBytes.
  if (count > LevelLimits::kMaxVerticesPerMesh - base) Throw(where, "has more vertices than the limit");
  const auto normals = Attribute(model, primitive, "NORMAL", count, {3}, where, expansion);
  const auto tangents = Attribute(model, primitive, "TANGENT", count, {4}, where, expansion);
  const auto uv0 = Attribute(model, primitive, "TEXCOORD_0", count, {2}, where, expansion);
  const auto uv1 = Attribute(model, primitive, "TEXCOORD_1", count, {2}, where, expansion);
  const auto colors = Attribute(model, primitive, "COLOR_0", count, {3, 4}, where, expansion);

  // Each attribute the primitive has, filled in for the vertices of earlier
  // primitives that lacked it; what none had stays empty.
  auto pad = [&](auto& list, auto fill, bool has) {
    if (has || !list.empty()) list.resize(base, fill);
  };
  // Every list in use must be as long as the vertex list. If a first primitive of 4 vertices has
  // no colours and the second has some, the colour list is first filled with 4 whites so that the
  // second primitive's colours land on index 4 and up.
  pad(mesh.normals, Vector3{}, normals.has_value());
  pad(mesh.tangents, platform::Vector4{1, 0, 0, 1}, tangents.has_value());
  pad(mesh.uv, Vector2{}, uv0.has_value());
  pad(mesh.uv2, Vector2{}, uv1.has_value());
  pad(mesh.colors, platform::Color::White(), colors.has_value());
  // Only noted here. ReadGltf acts on it after the last primitive, since dropping the list now
  // would break the padding for the primitives that follow.
  if (!normals) mesh.normalsMissing = true;
  if (!tangents) mesh.tangentsMissing = true;
  for (size_t i = 0; i < count; ++i) {
    // Negating x is the mirror into our coordinates; the triangle loop at the end must reverse the
    // winding to match, so the two belong together.
    mesh.vertices.push_back({-Finite(positions.Read(i, 0), where), Finite(positions.Read(i, 1), where),
                             Finite(positions.Read(i, 2), where)});
    if (normals) {
      mesh.normals.push_back({-Finite(normals->Read(i, 0), where), Finite(normals->Read(i, 1), where),
                              Finite(normals->Read(i, 2), where)});
    } else if (!mesh.normals.empty()) {
      mesh.normals.push_back({});
    }
    // Mirrored like a normal; the bitangent sign turns with the mirror (see Level.h).
    if (tangents) {
      mesh.tangents.push_back({-Finite(tangents->Read(i, 0), where), Finite(tangents->Read(i, 1), where),
                               Finite(tangents->Read(i, 2), where), tangents->Read(i, 3) < 0 ? 1.0f : -1.0f});
    } else if (!mesh.tangents.empty()) {
      mesh.tangents.push_back({1, 0, 0, 1});
    }
    for (auto [set, list] : {std::pair{&uv0, &mesh.uv}, std::pair{&uv1, &mesh.uv2}}) {
      if (*set) {
        // Our v runs the other way, so 0.25 in the file becomes 0.75. TextureOf converts texture
        // transforms under the same rule, and the two have to change together.
        list->push_back({Finite((*set)->Read(i, 0), where), 1.0f - Finite((*set)->Read(i, 1), where)});
      } else if (!list->empty()) {
        list->push_back({});
      }
    }
    if (colors) {
      // Three-component colours have no alpha, so they are treated as opaque.
      mesh.colors.push_back({Finite(colors->Read(i, 0), where), Finite(colors->Read(i, 1), where),
                             Finite(colors->Read(i, 2), where),
                             colors->components == 4 ? Finite(colors->Read(i, 3), where) : 1.0f});
    } else if (!mesh.colors.empty()) {
      mesh.colors.push_back(platform::Color::White());
    }
  }

  // Counted from this primitive's first vertex; the shift by `base` comes only when the triangles
  // are stored.
  std::vector<size_t> indices;
  if (primitive.indices >= 0) {
    const Elements list = View(model, primitive.indices, where + ".indices", expansion);
    if (list.components != 1 || (list.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                 list.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                 list.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
      Throw(where + ".indices", "must be unsigned integer scalars");
    }
    indices.reserve(list.count);
    for (size_t i = 0; i < list.count; ++i) {
      const auto index = static_cast<size_t>(list.Read(i, 0));
      // Checked against this primitive's own vertices and not the whole mesh, so it cannot reach
      // into a neighbour's.
      if (index >= count) Throw(where + ".indices", "index " + std::to_string(index) + " has no vertex");
      indices.push_back(index);
    }
  } else {
    // Without an index accessor the vertices are used in their stored order.
    for (size_t i = 0; i < count; ++i) indices.push_back(i);
  }
  // Strips and fans become lists, each triangle wound as glTF defines it.
  std::vector<size_t> list;
  if (mode == TINYGLTF_MODE_TRIANGLES) {
    if (indices.size() % 3 != 0) Throw(where, "the index count is not a multiple of three");
    list = std::move(indices);
  } else {
    // Written as i + 2 < size so that fewer than three indices give no triangles instead of an
    // underflow. The sub-mesh is then recorded with a count of 0.
    for (size_t i = 0; i + 2 < indices.size(); ++i) {
      if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        const bool odd = i % 2 == 1;
        // Every second triangle of a strip would face the other way, so its last two corners are
        // swapped. Indices 0, 1, 2, 3 give (0, 1, 2) and (1, 3, 2).
        list.insert(list.end(), {indices[i], indices[odd ? i + 2 : i + 1], indices[odd ? i + 1 : i + 2]});
      } else {
        // All triangles of a fan share the first index: 0, 1, 2, 3 give (1, 2, 0) and (2, 3, 0).
        list.insert(list.end(), {indices[i + 1], indices[i + 2], indices[0]});
      }
    }
  }
  if (list.size() > LevelLimits::kMaxIndicesPerMesh - mesh.triangles.size()) {
    Throw(where, "has more indices than the limit");
  }
  // MakeTangents later indexes the materials with this number and tests only for a negative one,
  // so the upper bound has to be settled here.
  if (primitive.material >= 0 && static_cast<size_t>(primitive.material) >= model.materials.size()) {
    Throw(where, "material " + std::to_string(primitive.material) + " does not exist");
  }
  // Must come before the triangles are appended, because the run starts at the list's current
  // size.
  mesh.subMeshes.push_back({static_cast<int32_t>(mesh.triangles.size()), static_cast<int32_t>(list.size()),
                            primitive.material, colors.has_value()});
  // The mirror turns every triangle over; swapping two corners turns it back.
  for (size_t i = 0; i < list.size(); i += 3) {
    // With a base of 10, the triangle (0, 1, 2) is stored as 10, 12, 11.
    for (size_t corner : {i, i + 2, i + 1}) mesh.triangles.push_back(static_cast<int32_t>(base + list[corner]));
  }
  return true;
}

// Converts a column-major glTF matrix to our axes (M A M with M = diag(-1, 1, 1))
// and splits it into translation, rotation and scale (no shear assumed).
void DecomposeMirrored(const std::vector<double>& m, GltfModel::Node& node, const std::string& where) {
  // Column-major like the input: the element at row r and column c is a[c * 4 + r], so the
  // translation sits at 12, 13 and 14.
  double a[16];
  for (int c = 0; c < 4; ++c) {
    // Multiplying by M on both sides changes the sign of row 0 and of column 0. The element they
    // share changes twice and keeps its sign, hence the "exactly one" test. A translation of (5,
    // 2, 3) becomes (-5, 2, 3), while a scale on the diagonal is unchanged.
    for (int r = 0; r < 4; ++r) a[c * 4 + r] = m[static_cast<size_t>(c * 4 + r)] * ((r == 0) != (c == 0) ? -1.0 : 1.0);
  }
  for (double v : a) Finite(v, where);
  node.position = {static_cast<float>(a[12]), static_cast<float>(a[13]), static_cast<float>(a[14])};
  double s[3];
  // The length of each column is the scale along that axis. It has no sign, so a reflection has to
  // be found from the determinant below.
  for (int c = 0; c < 3; ++c) s[c] = std::sqrt(a[c * 4] * a[c * 4] + a[c * 4 + 1] * a[c * 4 + 1] + a[c * 4 + 2] * a[c * 4 + 2]);
  const double det = a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) +
                     a[8] * (a[1] * a[6] - a[5] * a[2]);
  // A negative determinant means the matrix mirrors, which no quaternion can express. Moving the
  // sign into the x scale leaves a proper rotation once the columns are divided by their scales.
  if (det < 0) s[0] = -s[0];
  node.scale = {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2])};
  // A flattened axis leaves no direction to divide out, so the node keeps its position and scale
  // with the default identity rotation.
  if (s[0] == 0 || s[1] == 0 || s[2] == 0) return;
  auto R = [&](int r, int c) { return a[c * 4 + r] / s[c]; };
  double x, y, z, w;
  const double trace = R(0, 0) + R(1, 1) + R(2, 2);
  // The four branches compute the same quaternion but divide by different components. Each picks
  // one that is large, w when the trace is positive and otherwise the one for the largest diagonal
  // element, so that k stays well away from zero. For the identity the trace is 3, k is 4 and w is
  // 1.
  if (trace > 0) {
    const double k = std::sqrt(trace + 1.0) * 2;
    w = 0.25 * k, x = (R(2, 1) - R(1, 2)) / k, y = (R(0, 2) - R(2, 0)) / k, z = (R(1, 0) - R(0, 1)) / k;
  } else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2)) {
    const double k = std::sqrt(1.0 + R(0, 0) - R(1, 1) - R(2, 2)) * 2;
    w = (R(2, 1) - R(1, 2)) / k, x = 0.25 * k, y = (R(0, 1) + R(1, 0)) / k, z = (R(0, 2) + R(2, 0)) / k;
  } else if (R(1, 1) > R(2, 2)) {
    const double k = std::sqrt(1.0 + R(1, 1) - R(0, 0) - R(2, 2)) * 2;
    w = (R(0, 2) - R(2, 0)) / k, x = (R(0, 1) + R(1, 0)) / k, y = 0.25 * k, z = (R(1, 2) + R(2, 1)) / k;
  } else {
    const double k = std::sqrt(1.0 + R(2, 2) - R(0, 0) - R(1, 1)) * 2;
    w = (R(1, 0) - R(0, 1)) / k, x = (R(0, 2) + R(2, 0)) / k, y = (R(1, 2) + R(2, 1)) / k, z = 0.25 * k;
  }
  node.rotation = Quaternion{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)}
                      .Normalized();
}

void ReadNodes(const tinygltf::Model& model, GltfModel& out) {
  if (model.nodes.size() > LevelLimits::kMaxObjects) Throw("nodes", "more nodes than the limit");
  // Parent of each node, -1 for none. Filled while children are read, then used to find the roots
  // and to check the scene's node list.
  std::vector<int> parent(model.nodes.size(), -1);
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const tinygltf::Node& source = model.nodes[i];
    const std::string where = "nodes[" + std::to_string(i) + "]";
    // One output node for each source node in the same order, so child, root and mesh numbers from
    // the file stay valid without a mapping.
    GltfModel::Node& node = out.nodes.emplace_back();
    node.name = source.name.empty() ? "Node " + std::to_string(i) : source.name;
    if (source.mesh >= 0 && static_cast<size_t>(source.mesh) >= model.meshes.size()) {
      Throw(where, "mesh " + std::to_string(source.mesh) + " does not exist");
    }
    node.mesh = source.mesh;
    // A matrix takes precedence; the separate translation, rotation and scale are read only when
    // there is none.
    if (source.matrix.size() == 16) {
      DecomposeMirrored(source.matrix, node, where + ".matrix");
    } else {
      if (source.translation.size() == 3) {
        node.position = {-Finite(source.translation[0], where), Finite(source.translation[1], where),
                         Finite(source.translation[2], where)};
      }
      if (source.rotation.size() == 4) {
        // Mirroring x keeps the x part of the axis and turns the other way.
        node.rotation = Quaternion{Finite(source.rotation[0], where), -Finite(source.rotation[1], where),
                                   -Finite(source.rotation[2], where), Finite(source.rotation[3], where)}
                            .Normalized();
      }
      if (source.scale.size() == 3) {
        // Scale needs no sign change: on a diagonal matrix the mirror's two sign changes cancel
        // out.
        node.scale = {Finite(source.scale[0], where), Finite(source.scale[1], where), Finite(source.scale[2], where)};
      }
    }
    for (int child : source.children) {
      if (child < 0 || static_cast<size_t>(child) >= model.nodes.size()) {
        Throw(where + ".children", "node " + std::to_string(child) + " does not exist");
      }
      if (static_cast<size_t>(child) == i) Throw(where + ".children", "a node cannot be its own child");
      // Also catches a child that is listed twice under the same parent. A single parent for each
      // node makes the hierarchy a forest plus possible cycles, which the walk below depends on.
      if (parent[static_cast<size_t>(child)] >= 0) {
        Throw(where + ".children", "node " + std::to_string(child) + " already has the parent " +
                                       std::to_string(parent[static_cast<size_t>(child)]));
      }
      parent[static_cast<size_t>(child)] = static_cast<int>(i);
      node.children.push_back(child);
    }
  }
  // Every node has at most one parent, so a node that no root reaches sits on a cycle.
  std::vector<char> reached(model.nodes.size(), 0);
  // Pairs of node and depth. An explicit stack lets the walk test the depth limit without
  // recursing through a deep file itself.
  std::vector<std::pair<int, int>> stack;
  for (size_t i = 0; i < parent.size(); ++i) {
    if (parent[i] < 0) stack.emplace_back(static_cast<int>(i), 1);
  }
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    reached[static_cast<size_t>(node)] = 1;
    // The limit also holds for nodes outside the default scene, since the walk starts from every
    // node without a parent.
    if (depth > kMaxNodeDepth) Throw("nodes", "the node hierarchy is deeper than " + std::to_string(kMaxNodeDepth));
    for (int child : out.nodes[static_cast<size_t>(node)].children) stack.emplace_back(child, depth + 1);
  }
  for (size_t i = 0; i < reached.size(); ++i) {
    if (!reached[i]) Throw("nodes[" + std::to_string(i) + "]", "the node is its own ancestor (a parent cycle)");
  }

  // A file may name no default scene. The first scene is used then, and with no scenes at all
  // every node without a parent becomes a root.
  const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : (model.scenes.empty() ? -1 : 0);
  if (sceneIndex >= 0) {
    if (static_cast<size_t>(sceneIndex) >= model.scenes.size()) Throw("scene", "the default scene does not exist");
    for (int root : model.scenes[static_cast<size_t>(sceneIndex)].nodes) {
      const std::string where = "scenes[" + std::to_string(sceneIndex) + "].nodes";
      if (root < 0 || static_cast<size_t>(root) >= model.nodes.size()) {
        Throw(where, "node " + std::to_string(root) + " does not exist");
      }
      // A node with a parent would be reached twice, once as a root and once through that parent.
      if (parent[static_cast<size_t>(root)] >= 0) Throw(where, "node " + std::to_string(root) + " is not a root node");
      out.roots.push_back(root);
    }
  } else {
    for (size_t i = 0; i < parent.size(); ++i) {
      if (parent[i] < 0) out.roots.push_back(static_cast<int>(i));
    }
  }
}

// Both wrap axes go through here unchanged: repeating and mirroring look the same after v is
// replaced by 1 - v, so the flip needs no correction.
platform::TextureWrapMode WrapOf(int wrap) {
  switch (wrap) {
    case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE: return platform::TextureWrapMode::Clamp;
    case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT: return platform::TextureWrapMode::Mirror;
    default: return platform::TextureWrapMode::Repeat;
  }
}

// A sampler's filters and wraps; where the file leaves a filter out, linear
// with mipmaps (the "auto" filtering glTF suggests).
platform::TextureSampling SamplingOf(const tinygltf::Sampler& sampler) {
  platform::TextureSampling sampling;
  // A filter that is left out is not NEAREST, so it counts as linear.
  sampling.magnifyLinear = sampler.magFilter != TINYGLTF_TEXTURE_FILTER_NEAREST;
  // Cases set only what differs from the defaults of TextureSampling. Linear filtering with linear
  // mipmaps, a missing filter and an unknown value all reach the default case and change nothing.
  switch (sampler.minFilter) {
    case TINYGLTF_TEXTURE_FILTER_NEAREST:
      sampling.minifyLinear = false;
      sampling.mipmaps = platform::MipFilter::None;
      break;
    case TINYGLTF_TEXTURE_FILTER_LINEAR: sampling.mipmaps = platform::MipFilter::None; break;
    case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
      sampling.minifyLinear = false;
      sampling.mipmaps = platform::MipFilter::Nearest;
      break;
    case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST: sampling.mipmaps = platform::MipFilter::Nearest; break;
    case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR: sampling.minifyLinear = false; break;
    default: break;
  }
  sampling.wrapU = WrapOf(sampler.wrapS);
  sampling.wrapV = WrapOf(sampler.wrapT);
  return sampling;
}

// Reads a number from an extension's loosely typed value, either a plain number, for which `index`
// is ignored, or one element of an array. Anything missing, too short or not a number gives the
// fallback, so an offset array with one element still yields its x.
double NumberIn(const tinygltf::Value& object, const char* key, size_t index, double fallback) {
  if (!object.IsObject() || !object.Has(key)) return fallback;
  const tinygltf::Value& v = object.Get(key);
  if (v.IsArray()) {
    if (index >= v.ArrayLen() || !v.Get(static_cast<int>(index)).IsNumber()) return fallback;
    return v.Get(static_cast<int>(index)).GetNumberAsDouble();
  }
  return v.IsNumber() ? v.GetNumberAsDouble() : fallback;
}

// Follows a texture to its image and sampler and checks each index on the way. A negative texture
// index means the material uses none, and the default reference with image -1 is returned.
GltfModel::TextureRef TextureOf(const tinygltf::Model& model, int texture, int texCoord,
                                const tinygltf::ExtensionMap& extensions, const std::string& where) {
  GltfModel::TextureRef ref;
  if (texture < 0) return ref;
  if (static_cast<size_t>(texture) >= model.textures.size()) {
    Throw(where, "texture " + std::to_string(texture) + " does not exist");
  }
  const tinygltf::Texture& source = model.textures[static_cast<size_t>(texture)];
  if (source.source >= 0 && static_cast<size_t>(source.source) >= model.images.size()) {
    Throw(where, "image " + std::to_string(source.source) + " does not exist");
  }
  if (source.sampler >= 0) {
    if (static_cast<size_t>(source.sampler) >= model.samplers.size()) {
      Throw(where, "sampler " + std::to_string(source.sampler) + " does not exist");
    }
    ref.sampling = SamplingOf(model.samplers[static_cast<size_t>(source.sampler)]);
  }
  ref.image = source.source;
  ref.texCoord = texCoord;
  auto transform = extensions.find("KHR_texture_transform");
  if (transform != extensions.end()) {
    const tinygltf::Value& t = transform->second;
    const double set = NumberIn(t, "texCoord", 0, texCoord);
    if (set != 0 && set != 1) {
      // The bound of 1e9 keeps the cast to an integer well defined for the message. A value such
      // as 1.5 is reported as no set at all.
      const bool whole = std::floor(set) == set && std::fabs(set) < 1e9;
      Throw(where, "KHR_texture_transform asks for texture coordinate set " +
                       (whole ? std::to_string(static_cast<int64_t>(set)) : std::string("that is no set")) +
                       ", which is not supported (0 or 1)");
    }
    // The extension's set replaces the one in the texture info, which is why the general check of
    // texCoord comes after this block.
    ref.texCoord = static_cast<int>(set);
    // The fallbacks form the identity transform, so an extension that gives only a scale leaves
    // offset and rotation alone.
    const double ox = NumberIn(t, "offset", 0, 0), oy = NumberIn(t, "offset", 1, 0);
    const double sx = NumberIn(t, "scale", 0, 1), sy = NumberIn(t, "scale", 1, 1);
    const double r = NumberIn(t, "rotation", 0, 0);
    // In glTF's uv: uv' = offset + R * (scale * uv), R rows (cos, sin) and
    // (-sin, cos). Ours has v' = 1 - v on both sides, which negates the
    // off-diagonal terms and moves the offset.
    const double a00 = std::cos(r) * sx, a01 = std::sin(r) * sy, a10 = -std::sin(r) * sx, a11 = std::cos(r) * sy;
    ref.matrix = {Finite(a00, where), Finite(-a01, where), Finite(-a10, where), Finite(a11, where)};
    // Follows from putting v = 1 - v into both sides. With scale (0.5, 0.5), offset (0.25, 0.5)
    // and no rotation, a11 is 0.5 and the result is (0.25, 1 - 0.5 - 0.5) = (0.25, 0): the lower
    // half of the image in glTF, which is v from 0 to 0.5 in ours.
    ref.offset = {Finite(a01 + ox, where), Finite(1.0 - a11 - oy, where)};
  }
  if (ref.texCoord != 0 && ref.texCoord != 1) {
    Throw(where, "texture coordinate set " + std::to_string(ref.texCoord) + " is not supported (0 or 1)");
  }
  return ref;
}

// Joins two lists by image index: `files` from the JSON check and `kept` from the loader callback.
// A file path wins; the bytes are used only when there is no path, and an image with neither is
// refused.
void ReadImages(const tinygltf::Model& model, const std::vector<fs::path>& files, const KeptImages& kept,
                GltfModel& out) {
  for (size_t i = 0; i < model.images.size(); ++i) {
    GltfModel::Image& image = out.images.emplace_back();
    if (i < files.size()) image.file = files[i];
    if (image.file.empty() && i < kept.bytes.size()) image.bytes = kept.bytes[i];
    if (image.file.empty() && !image.bytes) Throw("images[" + std::to_string(i) + "]", "the image has no data");
  }
}

// Keeps the file's order, because sub-meshes refer to materials by index. ReadPrimitive has
// already checked those indices against the same list.
void ReadMaterials(const tinygltf::Model& model, GltfModel& out) {
  for (size_t i = 0; i < model.materials.size(); ++i) {
    const tinygltf::Material& source = model.materials[i];
    const std::string where = "materials[" + std::to_string(i) + "]";
    GltfModel::Material& material = out.materials.emplace_back();
    material.name = source.name.empty() ? "Material " + std::to_string(i) : source.name;
    const auto& pbr = source.pbrMetallicRoughness;
    const auto& factor = pbr.baseColorFactor;
    if (factor.size() == 4) {
      material.baseColor = {Finite(factor[0], where), Finite(factor[1], where), Finite(factor[2], where),
                            Finite(factor[3], where)};
    }
    material.baseColorTexture = TextureOf(model, pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord,
                                          pbr.baseColorTexture.extensions, where + ".baseColorTexture");
    // Finite runs before the clamp, since a NaN would pass through std::clamp unchanged.
    material.metallic = std::clamp(Finite(pbr.metallicFactor, where), 0.0f, 1.0f);
    material.roughness = std::clamp(Finite(pbr.roughnessFactor, where), 0.0f, 1.0f);
    double strength = 1.0;
    if (auto it = source.extensions.find("KHR_materials_emissive_strength"); it != source.extensions.end()) {
      strength = NumberIn(it->second, "emissiveStrength", 0, 1.0);
    }
    if (source.emissiveFactor.size() == 3) {
      // Multiplied as doubles before the range check, so the product is what gets tested. It may
      // exceed 1: a factor of 1 with a strength of 5 gives 5.
      material.emissive = {Finite(source.emissiveFactor[0] * strength, where),
                           Finite(source.emissiveFactor[1] * strength, where),
                           Finite(source.emissiveFactor[2] * strength, where), 1.0f};
    }
    // Transforms are honoured on the base colour only; the others keep their own set.
    material.emissiveTexture = TextureOf(model, source.emissiveTexture.index, source.emissiveTexture.texCoord, {},
                                         where + ".emissiveTexture");
    material.normalTexture = TextureOf(model, source.normalTexture.index, source.normalTexture.texCoord, {},
                                       where + ".normalTexture");
    material.normalScale = Finite(source.normalTexture.scale, where);
    // An empty mode keeps the default, Opaque. An unknown one is an error instead of a quiet
    // fallback.
    if (source.alphaMode == "MASK") {
      material.alphaMode = GltfModel::AlphaMode::Mask;
    } else if (source.alphaMode == "BLEND") {
      material.alphaMode = GltfModel::AlphaMode::Blend;
    } else if (!source.alphaMode.empty() && source.alphaMode != "OPAQUE") {
      Throw(where + ".alphaMode", "unknown alpha mode " + Quoted(source.alphaMode) + " (OPAQUE, MASK, BLEND)");
    }
    material.alphaCutoff = Finite(source.alphaCutoff, where);
    material.doubleSided = source.doubleSided;
  }
}

// Tangents along +u, for the meshes whose normal maps need them and whose
// file gave none (area-weighted per vertex, as the normals are).
void MakeTangents(GltfModel& model) {
  for (GltfModel::Mesh& mesh : model.meshes) {
    if (!mesh.tangents.empty() || mesh.vertices.empty()) continue;
    // A vertex has one tangent, so one coordinate set has to serve the whole mesh: that of the
    // last sub-mesh whose material has a normal map. It stays -1 if there is none, and the mesh is
    // skipped.
    int set = -1;
    for (const GltfModel::SubMesh& run : mesh.subMeshes) {
      if (run.material >= 0 && model.materials[static_cast<size_t>(run.material)].normalTexture.image >= 0) {
        set = model.materials[static_cast<size_t>(run.material)].normalTexture.texCoord;
      }
    }
    const std::vector<Vector2>& uv = set == 1 ? mesh.uv2 : mesh.uv;
    // Besides meshes without normal maps, this skips those that lack the chosen coordinates, whose
    // list is empty.
    if (set < 0 || uv.size() != mesh.vertices.size()) continue;
    std::vector<Vector3> normals = mesh.normals;
    // The file gave no complete set of normals. They are computed on a scratch mesh for use here
    // only, and mesh.normals stays empty so that later code still sees they are to be recomputed.
    if (normals.empty()) {
      platform::Mesh scratch;
      scratch.SetVertices(mesh.vertices);
      scratch.SetTriangles(mesh.triangles);
      scratch.RecalculateNormals();
      normals = scratch.Normals();
    }
    std::vector<Vector3> tangents(mesh.vertices.size()), bitangents(mesh.vertices.size());
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
      const auto a = static_cast<size_t>(mesh.triangles[t]), b = static_cast<size_t>(mesh.triangles[t + 1]),
                 c = static_cast<size_t>(mesh.triangles[t + 2]);
      const Vector3 e1 = mesh.vertices[b] - mesh.vertices[a], e2 = mesh.vertices[c] - mesh.vertices[a];
      const Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
      // Solves e1 = du * d1.x + dv * d1.y, and the same for e2, for the directions in which u and
      // v grow; this is the determinant of that system.
      const float det = d1.x * d2.y - d2.x * d1.y;
      // The triangle covers no area in texture space, so it has no direction of u. It adds
      // nothing, and its vertices rely on their other triangles or on the fallback below.
      if (std::fabs(det) < 1e-12f) continue;
      // Unnormalised directions of +u and +v, weighted by the triangle's area.
      const float area = Vector3::Cross(e1, e2).Magnitude();
      // With edges (1, 0, 0) and (0, 1, 0) and coordinate steps (1, 0) and (0, 1), det and area
      // are both 1, so du is (1, 0, 0) and dv is (0, 1, 0).
      const Vector3 du = (e1 * d2.y - e2 * d1.y) * (area / det);
      const Vector3 dv = (e2 * d1.x - e1 * d2.x) * (area / det);
      for (size_t v : {a, b, c}) {
        tangents[v] += du;
        bitangents[v] += dv;
      }
    }
    mesh.tangents.resize(mesh.vertices.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
      const Vector3 n = normals[v];
      // Removes the part along the normal, so that the tangent lies in the surface even where
      // triangles with different slopes were summed.
      Vector3 t = tangents[v] - n * Vector3::Dot(n, tangents[v]);
      // Nothing usable was gathered, so any direction perpendicular to the normal will do. The x
      // axis is crossed with the normal unless the two are nearly parallel, where the product
      // would almost vanish; y is used then.
      if (t.Magnitude() < 1e-12f) t = std::fabs(n.x) < 0.9f ? Vector3::Cross(n, {1, 0, 0}) : Vector3::Cross(n, {0, 1, 0});
      t = t.Normalized();
      // Stores on which side the bitangent lies, so it can be rebuilt as cross(n, t) * w. It is -1
      // where the texture is mirrored, and +1 if no bitangent was gathered.
      const float w = Vector3::Dot(Vector3::Cross(n, t), bitangents[v]) < 0 ? -1.0f : 1.0f;
      mesh.tangents[v] = {t.x, t.y, t.z, w};
    }
  }
}

}  // namespace

std::shared_ptr<const GltfModel> ReadGltf(const fs::path& root, const fs::path& file) {
  auto model = std::make_shared<GltfModel>();
  // Set before the try block because every handler below uses the name. An exception from
  // ContentName itself therefore leaves this function as it is.
  model->name = ContentName(root, file);
  try {
    const std::string bytes = ReadBounded(file, LevelLimits::kMaxModelBytes);
    const bool binary = file.extension() == ".glb";
    // Has to come before the library sees the bytes: the nesting depth, image views and external
    // paths are checked here on its behalf. A relative path is resolved from the model's own
    // folder.
    const std::vector<fs::path> images = CheckJson(JsonPart(bytes, binary), root, file.parent_path());

    // Both objects are handed to the loader as plain pointers, so they must outlive the load calls
    // below.
    Guard guard{root, {}};
    KeptImages kept;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&KeepImageBytes, &kept);
    loader.SetFsCallbacks({&GuardedExists, &GuardedExpand, &GuardedRead, &RefuseWrite, &guard});
    tinygltf::Model parsed;
    std::string err, warn;
    const std::string folder = file.parent_path().string();
    bool ok = false;
    // The library takes the length as an unsigned int; a longer file would be cut short by the
    // casts below.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) Throw("", "the file is too large");
    if (binary) {
      ok = loader.LoadBinaryFromMemory(&parsed, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()), folder);
    } else {
      ok = loader.LoadASCIIFromString(&parsed, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                      folder);
    }
    // Tested before `ok`, so that a refused path gets this message and not the library's general
    // one.
    if (!guard.refused.empty()) Throw("", "refers to " + Quoted(guard.refused) + " outside the content folder");
    if (!ok) {
      while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
      // The library quotes what it refuses in full: an embedded buffer is megabytes.
      Throw("", err.empty() ? "not a valid glTF file" : WithExcerpts(err));
    }

    if (parsed.meshes.size() > LevelLimits::kMaxAssetsPerKind) Throw("meshes", "more meshes than the limit");
    // One budget for all meshes. Creating it inside the loop would give each mesh the full
    // allowance again.
    Expansion expansion;
    for (size_t m = 0; m < parsed.meshes.size(); ++m) {
      // Added even if all its primitives turn out to be left out, so that the mesh numbers in the
      // nodes still match.
      GltfModel::Mesh& mesh = model->meshes.emplace_back();
      mesh.name = parsed.meshes[m].name.empty() ? "Mesh " + std::to_string(m) : parsed.meshes[m].name;
      const auto& primitives = parsed.meshes[m].primitives;
      for (size_t p = 0; p < primitives.size(); ++p) {
        // The result is not needed: a primitive that is not drawn has already been logged and has
        // added nothing to the mesh.
        ReadPrimitive(parsed, primitives[p], mesh,
                      "meshes[" + std::to_string(m) + "].primitives[" + std::to_string(p) + "]", model->name,
                      expansion);
      }
      // A primitive without normals leaves them all to be recomputed, and
      // one without tangents all to be made where a normal map needs them.
      if (mesh.normalsMissing) mesh.normals.clear();
      if (mesh.tangentsMissing) mesh.tangents.clear();
      const size_t vertices = mesh.vertices.size();
      if (!mesh.uv.empty()) mesh.uv.resize(vertices);
      if (!mesh.uv2.empty()) mesh.uv2.resize(vertices);
      if (!mesh.colors.empty()) mesh.colors.resize(vertices, platform::Color::White());
    }
    ReadImages(parsed, images, kept, *model);
    ReadMaterials(parsed, *model);
    // Comes after ReadMaterials, because it looks up which materials have a normal map.
    MakeTangents(*model);
    ReadNodes(parsed, *model);
  } catch (const Fail& fail) {
    throw LevelError(model->name, fail.path, fail.message);
  } catch (const ContentPathError& error) {
    throw LevelError(model->name, "", error.what());
  } catch (const std::exception& error) {
    // Everything else, running out of memory included, also reaches the caller as a LevelError
    // that names the model.
    throw LevelError(model->name, "", std::string("cannot read the model: ") + error.what());
  }
  return model;
}

}  // namespace engine::level
