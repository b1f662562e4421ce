/*
 * Checks what the level loader makes of glTF and GLB files: level text held in memory names a
 * model or mesh file, and the tests look at the resulting objects, meshes, materials and warnings,
 * or at the faults. The first tests read a prepared model from the data folder. The next ones
 * splice small models together as raw JSON text, mostly broken on purpose, and the last group
 * assembles them with GltfFile. Both write to scratch folders before calling the loader, because
 * the level text carries just the paths of its models.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/level/Level.h"
#include "support/GltfFiles.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::LevelError;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

// The build has to define the macro as a folder path. Users append "/gltf.json" and the like, so
// it needs no trailing slash.
const std::string kData = DUOSCOPE_LEVEL_DATA;

// For results that pass through a rotation or a matrix, where rounding leaves small differences
// and an exact comparison would be too strict.
float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }

class GltfModels : public testing_support::TestWorld {
 protected:
  // The level texts name components by string, such as "MeshFilter", so the types are registered
  // before a test body can load one.
  GltfModels() { engine::RegisterEngineComponentTypes(); }

  // The argument is spliced between the brackets of the "objects" array, so it must be bare JSON
  // objects separated by commas. The path passed along with the text tells the loader which folder
  // "models/pair.gltf" is relative to; the text itself comes from memory.
  engine::LoadedLevel Load(const std::string& objects) {
    return engine::LoadLevelFromText(R"({ "format": 1, "assets": {
        "meshes": { "wheel": { "gltf": "models/pair.gltf", "mesh": "Wheel" } },
        "models": { "pair": { "gltf": "models/pair.gltf" } } },
      "objects": [)" + objects + "] }",
                                     kData + "/gltf.json");
  }
};

// pair.gltf holds one triangle (0,0,0) (1,0,0) (0,1,0) facing +z, with normals
// (0,0,1) and uvs (0,0) (1,0) (0,1); "Body" at (1,2,3) turned 90 degrees
// about y, its child "Wheel" at (0.5,0,0) with the triangle, and "Spare",
// Body's placement as a matrix with scale 2.
TEST_F(GltfModels, MeshesMirrorXReverseWindingAndFlipV) {
  const auto level = Load(R"({ "name": "Holder", "components": [ { "type": "MeshFilter", "sharedMesh": { "ref": "wheel" } } ] })");
  const platform::Mesh& mesh = *level.roots[0]->GetComponent<platform::MeshFilter>()->SharedMesh();
  ASSERT_EQ(mesh.Vertices().size(), 3u);
  // The importer negates x to change handedness, so the glTF corner (1,0,0) lands at (-1,0,0),
  // while y and z stay as they are.
  EXPECT_EQ(mesh.Vertices()[1], (Vector3{-1, 0, 0}));
  EXPECT_EQ(mesh.Vertices()[2], (Vector3{0, 1, 0}));
  // Mirroring one axis turns a counter-clockwise triangle clockwise. Swapping the last two
  // indices, (0 1 2) to (0 2 1), undoes that.
  EXPECT_EQ(mesh.Triangles(), (std::vector<int32_t>{0, 2, 1}));
  // Our front face is where cross(b - a, c - a) points: it must agree with
  // the mirrored glTF normal, or the triangle would face away.
  const auto& v = mesh.Vertices();
  const auto& t = mesh.Triangles();
  // With the indices 0 2 1 the edges are (0,1,0) and (-1,0,0), and their cross product is (0,0,1).
  // In the file's order 0 1 2 it would come out as (0,0,-1), against the normal.
  const Vector3 face = Vector3::Cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]).Normalized();
  EXPECT_LT(Distance(face, mesh.Normals()[0]), 1e-6f);
  EXPECT_EQ(mesh.Normals()[0], (Vector3{0, 0, 1}));
  // v becomes 1 - v while u is kept: the file's (0,0) reads as (0,1), and the (0,1) of the third
  // corner reads as (0,0).
  EXPECT_EQ(mesh.Uv()[0], (Vector2{0, 1}));
  EXPECT_EQ(mesh.Uv()[2], (Vector2{0, 0}));
  // The bounds have to come from the mirrored vertices; taken from the file's own positions, the
  // smallest x would be 0.
  EXPECT_EQ(mesh.LocalBounds().Min(), (Vector3{-1, 0, 0}));
}

TEST_F(GltfModels, TheNodeHierarchyBecomesObjectsWithMeshesAndMaterials) {
  const auto level = Load(R"({ "name": "Model", "model": "pair" })");
  SceneObject& model = *level.roots[0];
  // Body and Spare are the two top nodes and sit directly under the object that places the model;
  // Wheel is found one level further down. The indexing below depends on this count, so a mismatch
  // ends the test here.
  ASSERT_EQ(model.Children().size(), 2u);
  const platform::Transform& body = model.Children()[0]->GetTransform();
  const platform::Transform& spare = model.Children()[1]->GetTransform();
  EXPECT_EQ(body.GetSceneObject().Name(), "Body");
  EXPECT_EQ(body.LocalPosition(), (Vector3{-1, 2, 3}));
  // glTF turns +z toward its +x, which is our -x.
  EXPECT_LT(Distance(body.Forward(), {-1, 0, 0}), 1e-5f);
  // The file's turn takes its -x to +z. Our +x is that -x, so Right() must point along +z.
  EXPECT_LT(Distance(body.Right(), {0, 0, 1}), 1e-5f);
  // The matrix form of the same placement reads the same, with its scale.
  EXPECT_LT(Distance(spare.LocalPosition(), body.LocalPosition()), 1e-5f);
  // Compared by angle and not by component, because q and -q are the same rotation and a matrix
  // may decompose to either one.
  EXPECT_LT(platform::Quaternion::Angle(spare.LocalRotation(), body.LocalRotation()), 0.01f);
  EXPECT_LT(Distance(spare.LocalScale(), {2, 2, 2}), 1e-5f);

  SceneObject& wheel = *body.GetSceneObject().Children()[0];
  EXPECT_EQ(wheel.Name(), "Wheel");
  EXPECT_EQ(wheel.GetTransform().LocalPosition(), (Vector3{-0.5f, 0, 0}));
  auto* filter = wheel.GetComponent<platform::MeshFilter>();
  auto* renderer = wheel.GetComponent<platform::MeshRenderer>();
  // Both pointers are dereferenced below, so a missing component has to stop the test here and not
  // crash it.
  ASSERT_TRUE(filter && renderer);
  ASSERT_NE(renderer->SharedMaterial(), nullptr);
  EXPECT_EQ(renderer->SharedMaterial()->Color().r, 1.0f);
  EXPECT_EQ(renderer->SharedMaterial()->Color().g, 0.0f);
  // One mesh per glTF mesh, shared by the node and the mesh asset.
  EXPECT_EQ(filter->SharedMesh(), level.byId.at("wheel").Get());
  // The level lists a texture as a material paired with a file path. Comparing as fs::path works
  // element by element, so a doubled separator makes no difference.
  ASSERT_EQ(level.textures.size(), 1u);
  EXPECT_EQ(level.textures[0].material.Get(), renderer->SharedMaterial());
  EXPECT_EQ(fs::path(level.textures[0].path), fs::path(kData) / "textures" / "checker.png");
  // A node without a mesh becomes a plain object: Body serves as a parent and gets no MeshFilter.
  EXPECT_EQ(body.GetSceneObject().GetComponent<platform::MeshFilter>(), nullptr);
}

// >>bad models: a triangle model written to a scratch content folder, broken one way per case.

std::string Base64(const std::string& bytes) {
  // Three bytes form a 24 bit number that is cut into four 6 bit digits. Bytes missing at the end
  // count as zero bits, and digits that would hold nothing else are written as '='. The single
  // byte 'M' (0x4D) gives the digits 19 and 16, so the result is "TQ==".
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast matters where char is signed: a byte above 127 would be extended with one bits and
    // spoil the neighbouring digits.
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    // The third digit carries bits of the second byte and the fourth those of the third byte,
    // hence the different conditions.
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// Builds the buffer that Model describes: 36 bytes of positions, then the indices. The two
// parameters are the values a bad case changes: a coordinate that may be NaN, and an index that
// may point past the three vertices.
std::string TriangleBytes(float firstX, uint16_t lastIndex) {
  const float positions[9] = {firstX, 0, 0, 1, 0, 0, 0, 1, 0};
  // Three indices are used. The fourth fills the buffer up to 44 bytes and lies outside the 6 byte
  // index view.
  const uint16_t indices[4] = {0, 1, lastIndex, 0};
  std::string bytes(44, '\0');
  // The values are copied in the machine's own byte order, which must be little-endian, as glTF
  // buffers are.
  std::memcpy(bytes.data(), positions, 36);
  std::memcpy(bytes.data() + 36, indices, 8);
  return bytes;
}

// The parts of a glTF file that the cases vary, kept as strings and pasted in unchecked. That lets
// a case write malformed JSON, or close the nodes array and go on with further top-level keys, as
// RequiresAnUnknownExtension does. With the defaults the text is a valid one-triangle model.
struct Model {
  // The base64 text stands for 44 bytes, matching the fixed byteLength in Text(). A replacement of
  // another length is itself an error, which HugeBufferOfTheWrongLength uses.
  std::string uri = "data:application/octet-stream;base64," + Base64(TriangleBytes(0, 2));
  // Applies to the position accessor alone; the index accessor keeps its fixed count of 3.
  std::string count = "3";
  std::string mode = "4";
  std::string nodes = R"([{ "name": "Tri", "mesh": 0 }])";

  std::string Text() const {
    // uri goes between quotes, so it must not contain characters that JSON would need escaped.
    // nodes, mode and count are inserted as raw JSON values.
    return R"({ "asset": { "version": "2.0" }, "scenes": [{ "nodes": [0] }], "nodes": )" + nodes +
           R"(, "meshes": [{ "primitives": [{ "attributes": { "POSITION": 0 }, "indices": 1, "mode": )" + mode +
           R"( }] }], "buffers": [{ "uri": ")" + uri + R"(", "byteLength": 44 }],
           "bufferViews": [{ "buffer": 0, "byteOffset": 0, "byteLength": 36 }, { "buffer": 0, "byteOffset": 36, "byteLength": 6 }],
           "accessors": [{ "bufferView": 0, "componentType": 5126, "count": )" +
           count + R"(, "type": "VEC3" }, { "bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR" }] })";
  }
};

// The binary form: a header and the JSON chunk (the buffer stays a data URI).
std::string Glb(const std::string& json) {
  std::string chunk = json;
  // GLB chunks must be multiples of four bytes long, and a JSON chunk is padded with spaces, which
  // a parser skips. A length of 5 becomes (5 + 3) / 4 * 4 = 8, and a length of 8 stays 8.
  chunk.resize((chunk.size() + 3) / 4 * 4, ' ');
  // Writes the number in the machine's byte order, so this too needs a little-endian machine.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  // Three words of file header and two of chunk header make the 20 bytes added to the total
  // length. Both lengths are taken after the padding, so they agree with the bytes that follow.
  return u32(0x46546C67u) + u32(2) + u32(static_cast<uint32_t>(20 + chunk.size())) +
         u32(static_cast<uint32_t>(chunk.size())) + u32(0x4E4F534Au) + chunk;
}

// One broken model and the fault it must give. The path has to match exactly, and is empty where
// the fault belongs to no particular place in the model; the message is a fragment that the real
// one must contain.
struct BadModel {
  // Becomes part of the test's name and of its scratch folder, so it has to be unique and made of
  // letters and digits.
  const char* name;
  Model model;
  std::string path;
  std::string message;
  // Set when the same text is to be wrapped by Glb() and saved as a .glb file.
  bool binary = false;
};

// Starts from the valid model and applies a single change. The parameter is a plain function
// pointer, so the lambdas passed in cannot capture anything.
Model With(void (*change)(Model&)) {
  Model model;
  change(model);
  return model;
}

// The triangle's node with more keys.
std::string TriNode(const std::string& keys) { return R"([{ "name": "Tri", "mesh": 0, )" + keys + " }]"; }

// Arrays inside arrays: a depth of 2 gives "[[]]".
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

const std::vector<BadModel>& BadModelCases() {
  // Built on the first call, which makes it ready for the suite's registration whatever the order
  // of static initialisation. Some limits behind the cases: a count of 100 needs 100 * 12 = 1200
  // bytes from a 36 byte view; "%2E%2E" decodes to "..", so a path must be judged after decoding;
  // and 1e39 is a valid double but exceeds the largest float, about 3.4e38.
  static const std::vector<BadModel> cases = {
      {"BufferOutsideTheFolder", With([](Model& m) { m.uri = "../../outside.bin"; }), "buffers[0].uri",
       "leads out of the content folder"},
      {"AbsoluteBuffer", With([](Model& m) { m.uri = "/etc/hostname"; }), "buffers[0].uri", "is absolute"},
      {"EncodedEscape", With([](Model& m) { m.uri = "%2E%2E/%2E%2E/outside.bin"; }), "buffers[0].uri", "leads out"},
      {"MissingBuffer", With([](Model& m) { m.uri = "none.bin"; }), "buffers[0].uri", "does not exist"},
      {"AccessorPastItsView", With([](Model& m) { m.count = "100"; }), "meshes[0].primitives[0].POSITION",
       "runs past the end of its buffer view"},
      {"IndexWithoutVertex",
       With([](Model& m) { m.uri = "data:application/octet-stream;base64," + Base64(TriangleBytes(0, 7)); }),
       "meshes[0].primitives[0].indices", "index 7 has no vertex"},
      {"NotFinite",
       With([](Model& m) {
         // JSON has no way to write NaN, so it has to arrive through the bytes of the buffer.
         m.uri = "data:application/octet-stream;base64," +
                 Base64(TriangleBytes(std::numeric_limits<float>::quiet_NaN(), 2));
       }),
       "meshes[0].primitives[0]", "not finite"},
      {"NotAMode", With([](Model& m) { m.mode = "7"; }), "meshes[0].primitives[0]", "the primitive mode 7 is not a glTF mode"},
      {"RequiresAnUnknownExtension",
       With([](Model& m) { m.nodes += R"(, "extensionsRequired": ["KHR_draco_mesh_compression"], "extensionsUsed": ["KHR_draco_mesh_compression"])"; }),
       "extensionsRequired[0]", "requires the extension 'KHR_draco_mesh_compression', which this program does not support"},
      {"ParentCycle", With([](Model& m) { m.nodes = R"([{ "children": [1] }, { "children": [0] }])"; }), "nodes[0]",
       "parent cycle"},
      {"TwoParents",
       With([](Model& m) { m.nodes = R"([{ "children": [2] }, { "children": [2] }, { "mesh": 0 }])"; }),
       "nodes[1].children", "already has the parent 0"},
      {"MissingChild", With([](Model& m) { m.nodes = R"([{ "children": [5] }])"; }), "nodes[0].children",
       "node 5 does not exist"},
      {"MalformedJson", With([](Model& m) { m.nodes = R"([{ "mesh": 0 ])"; }), "", "malformed JSON at line 1"},
      {"RepeatedKey", With([](Model& m) { m.nodes = R"([{ "mesh": 0, "mesh": 1 }])"; }), "nodes[0]",
       "the key 'mesh' appears twice"},
      // The glTF library recurses into extras: this deep, it overflowed the stack.
      {"DeeplyNested", With([](Model& m) { m.nodes = TriNode(R"("extras": )" + Nested(30'000)); }), "",
       "nested deeper than 128 levels"},
      {"DeeplyNestedBinary", With([](Model& m) { m.nodes = TriNode(R"("extras": )" + Nested(30'000)); }), "",
       "nested deeper than 128 levels", true},
      {"ShortMatrix", With([](Model& m) { m.nodes = TriNode(R"("matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0])"); }),
       "nodes[0] (Tri).matrix", "expected a matrix of 16 numbers, got 12 values"},
      {"LongTranslation", With([](Model& m) { m.nodes = TriNode(R"("translation": [1, 2, 3, 4])"); }),
       "nodes[0] (Tri).translation", "got 4 values"},
      {"ShortRotation", With([](Model& m) { m.nodes = TriNode(R"("rotation": [0, 0, 1])"); }),
       "nodes[0] (Tri).rotation", "expected a quaternion of 4 numbers"},
      {"ShortScale", With([](Model& m) { m.nodes = TriNode(R"("scale": [2, 2])"); }), "nodes[0] (Tri).scale",
       "expected a scale of 3 numbers"},
      {"ScaleNotAnArray", With([](Model& m) { m.nodes = TriNode(R"("scale": 2)"); }), "nodes[0] (Tri).scale",
       "got a number"},
      {"ZeroQuaternion", With([](Model& m) { m.nodes = TriNode(R"("rotation": [0, 0, 0, 0])"); }),
       "nodes[0] (Tri).rotation", "zero length"},
      {"UnnamedNodeRotation", With([](Model& m) { m.nodes = R"([{ "mesh": 0, "rotation": [0, 0, 0, 0] }])"; }),
       "nodes[0].rotation", "zero length"},
      {"PlacementNotANumber", With([](Model& m) { m.nodes = TriNode(R"("translation": [0, "1", 0])"); }),
       "nodes[0] (Tri).translation[1]", "expected a number, got a string"},
      {"PlacementPastAFloat", With([](Model& m) { m.nodes = TriNode(R"("translation": [1e39, 0, 0])"); }),
       "nodes[0] (Tri).translation[0]", "out of range for a float"},
      // The library's message quoted the whole buffer.
      {"HugeBufferOfTheWrongLength",
       With([](Model& m) { m.uri = "data:application/octet-stream;base64," + Base64(std::string(100'000, 'x')); }),
       "", "Failed to decode 'uri'"},
      {"HugeMissingBuffer", With([](Model& m) { m.uri = std::string(100'000, 'b') + ".bin"; }), "buffers[0].uri",
       "..."},
  };
  return cases;
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Printing the name
// alone keeps the model text, which can run to 100,000 characters, out of the output.
void PrintTo(const BadModel& bad, std::ostream* out) { *out << bad.name; }

class BadModels : public GltfModels, public testing::WithParamInterface<BadModel> {
 protected:
  // GetParam() can be used here because GoogleTest sets the parameter before it constructs the
  // fixture. The case's name in the path keeps cases that run at the same time out of each other's
  // folders.
  BadModels() : _root(fs::path(testing::TempDir()) / ("level-gltf-" + std::string(GetParam().name))) {
    fs::create_directories(_root / "models");
    std::ofstream(_root / "outside.bin") << TriangleBytes(0, 2);
  }
  ~BadModels() override { fs::remove_all(_root); }
  fs::path _root;
};

TEST_P(BadModels, AreRefusedNamingTheModelFileAndPlace) {
  const BadModel& bad = GetParam();
  // The path as the level writes it, relative to the content folder. The fault must name the model
  // file in this same form.
  const std::string file = bad.binary ? "models/bad.glb" : "models/bad.gltf";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is validated.
  std::ofstream(_root / file, std::ios::binary) << (bad.binary ? Glb(bad.model.Text()) : bad.model.Text());
  const std::string level = R"({ "format": 1, "assets": { "models": { "bad": { "gltf": ")" + file + R"(" } } },
           "objects": [ { "name": "M", "model": "bad" } ] })";
  // No file exists under the level's own name; its path supplies the content folder, which is
  // _root.
  const auto faults = engine::ValidateLevelText(level, (_root / "bad.level.json").string());
  // Exactly one fault: the damage must be noticed, and must not set off further reports.
  ASSERT_EQ(faults.size(), 1u);
  // Cut short so that a failing check cannot flood the log with a message that quotes a huge file.
  const std::string shown = std::string(faults[0].what()).substr(0, 500);
  EXPECT_EQ(faults[0].File(), file);
  EXPECT_EQ(faults[0].Path(), bad.path) << shown;
  EXPECT_NE(faults[0].Message().find(bad.message), std::string::npos) << shown;
  // A message quotes no more of the file than an excerpt.
  EXPECT_LT(std::string(faults[0].what()).size(), 300u) << shown;
  // Loading must refuse what validation reports, and the next check makes sure that no half-built
  // object "M" stays behind in the world.
  EXPECT_THROW(engine::LoadLevelFromText(level, (_root / "bad.level.json").string()), LevelError);
  EXPECT_TRUE(world.Roots().empty());
}

// Names each test after its case instead of a number, so a failure can be found and run by name.
INSTANTIATE_TEST_SUITE_P(Cases, BadModels, testing::ValuesIn(BadModelCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GltfModels, AGoodModelOfTheSameShapeLoads) {
  // The base of the bad cases, so that each of them fails for its own reason.
  const fs::path root = fs::path(testing::TempDir()) / "level-gltf-good";
  fs::create_directories(root / "models");
  Model placed;
  // Also marks what is still accepted. The rotation has length 2, which is allowed because just
  // zero length is refused. The 100 nested arrays, inside the root object, the node list and the
  // node, come to a depth of 103, below the limit of 128.
  placed.nodes = TriNode(R"("translation": [1, 2, 3], "rotation": [0, 0, 0, 2], "scale": [1, 1, 1], "extras": )" +
                         Nested(100));
  std::ofstream(root / "models" / "tri.gltf") << placed.Text();
  std::ofstream(root / "models" / "tri.glb", std::ios::binary) << Glb(placed.Text());
  // Both files hold the same JSON, so the text and the binary form must give the same result.
  for (const char* file : {"models/tri.gltf", "models/tri.glb"}) {
    const auto level = engine::LoadLevelFromText(
        R"({ "format": 1, "assets": { "models": { "tri": { "gltf": ")" + std::string(file) + R"(" } } },
             "objects": [ { "name": "M", "model": "tri" } ] })",
        (root / "tri.level.json").string());
    ASSERT_EQ(level.roots[0]->Children().size(), 1u) << file;
    const platform::Transform& node = level.roots[0]->Children()[0]->GetTransform();
    EXPECT_EQ(node.LocalPosition(), (Vector3{-1, 2, 3})) << file;
    const auto* filter = node.GetSceneObject().GetComponent<platform::MeshFilter>();
    ASSERT_NE(filter, nullptr) << file;
    EXPECT_EQ(filter->SharedMesh()->TriangleCount(), 1) << file;
    // The world outlives the loop's level, so the objects of the first file are cleared before the
    // second is loaded.
    world.ClearScene();
  }
  fs::remove_all(root);
}

// >>geometry as glTF allows it: each model written by the test, read as the level's mesh "m".

using testing_support::GltfFile;
using nlohmann::json;

class GltfGeometry : public GltfModels {
 protected:
  // The process id keeps test programs running side by side apart. Tests within one process share
  // the path one after another, and the destructor empties it between them.
  GltfGeometry() : _root(fs::path(testing::TempDir()) / ("gltf-geometry-" + std::to_string(::getpid()))) {}
  ~GltfGeometry() override { fs::remove_all(_root); }

  // Loads the file as the mesh of an object "Holder" and as a model under "Model".
  engine::LoadedLevel LoadFile(const GltfFile& file, const std::string& name = "m.glb") {
    // The file has to be saved first, since the level text below refers to it by path. Holder
    // becomes roots[0] and Model roots[1], which the tests index by position.
    file.Save(_root / "models" / name);
    return engine::LoadLevelFromText(R"({ "format": 1, "assets": {
        "meshes": { "m": { "gltf": "models/)" + name + R"(", "mesh": 0 } },
        "models": { "model": { "gltf": "models/)" + name + R"(" } } },
      "objects": [ { "name": "Holder", "components": [ { "type": "MeshFilter", "sharedMesh": { "ref": "m" } } ] },
                   { "name": "Model", "model": "model" } ] })",
                                     (_root / "m.level.json").string());
  }
  // For levels that declare a mesh asset with the id "m"; at() throws for an id that is not there.
  // The cast is needed because byId holds assets under a common base type.
  static const platform::Mesh& MeshOf(const engine::LoadedLevel& level) {
    return *dynamic_cast<platform::Mesh*>(level.byId.at("m").Get());
  }
  // The triangles as corner positions, in our coordinates.
  static std::vector<Vector3> Corners(const platform::Mesh& mesh) {
    // Resolves the indices, so triangle t occupies the entries 3t to 3t + 2 however the vertices
    // are shared or ordered.
    std::vector<Vector3> out;
    for (int32_t index : mesh.Triangles()) out.push_back(mesh.Vertices()[static_cast<size_t>(index)]);
    return out;
  }

  fs::path _root;
};

// A square of four corners as glTF has them, counter-clockwise seen from +z:
// (0,0) (1,0) (1,1) (0,1).
const std::vector<float> kSquare{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

TEST_F(GltfGeometry, StripsAndFansBecomeTheTrianglesOfAList) {
  struct Case {
    const char* name;
    int mode;
    std::vector<uint16_t> indices;
  };
  // The same two triangles, (0 1 2) and (0 2 3), each way.
  const Case cases[] = {{"list", 4, {0, 1, 2, 0, 2, 3}}, {"strip", 5, {1, 2, 0, 3}}, {"fan", 6, {0, 1, 2, 3}}};
  std::vector<Vector3> expected;
  // The strip 1 2 0 3 gives (1 2 0) and then, with the order turned for the odd triangle, (2 3 0),
  // which is (0 2 3) started at another corner. The fan 0 1 2 3 pairs corner 0 with each following
  // edge: (0 1 2) and (0 2 3).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GltfFile file;
    file.MeshNode("Square", {{{"attributes", {{"POSITION", file.Floats(kSquare, "VEC3", 3)}}},
                              {"indices", file.Indices(c.indices)}, {"mode", c.mode}}});
    const auto level = LoadFile(file);
    const platform::Mesh& mesh = MeshOf(level);
    ASSERT_EQ(mesh.TriangleCount(), 2);
    // Every triangle faces glTF's +z, which stays +z: our front faces there too.
    for (size_t t = 0; t < 2; ++t) {
      const std::vector<Vector3> v = Corners(mesh);
      // The square lies in the plane z = 0, so the cross product runs along z and its sign alone
      // tells which way the triangle faces.
      EXPECT_GT(Vector3::Cross(v[3 * t + 1] - v[3 * t], v[3 * t + 2] - v[3 * t]).z, 0.0f);
    }
    // A strip's second triangle is (1 2 0) turned to keep the winding: the area covered is the list's.
    float area = 0;
    const std::vector<Vector3> v = Corners(mesh);
    // Half the length of the cross product is a triangle's area. Two halves of the unit square add
    // up to 1, while a triangle with a repeated corner would add nothing.
    for (size_t t = 0; t < 2; ++t) area += Vector3::Cross(v[3 * t + 1] - v[3 * t], v[3 * t + 2] - v[3 * t]).Magnitude() / 2;
    EXPECT_FLOAT_EQ(area, 1.0f);
    world.ClearScene();
  }
}

TEST_F(GltfGeometry, AccessorsWithoutAViewAreZerosAndSparseOnesReplaceTheirValues) {
  GltfFile file;
  // Positions: the square with corner 2 moved by a sparse value to (2, 2, 0).
  const int positions = file.Floats(kSquare, "VEC3", 3);
  // A sparse accessor lists the elements to replace and their new values. Here the index view
  // holds a single used byte, 2, so corner 2 changes and the other three keep the values from the
  // base view.
  file.doc["accessors"][positions]["sparse"] = {
      {"count", 1},
      {"indices", {{"bufferView", file.View(std::vector<uint8_t>{2, 0, 0, 0}.data(), 1)}, {"componentType", 5121}}},
      {"values", {{"bufferView", file.View(std::vector<float>{2, 2, 0})}}}};
  // Texture coordinates: no view, all zeros but vertex 3's, given sparsely.
  const int uv = file.Accessor(-1, testing_support::kFloat, 4, "VEC2",
                               {{"sparse", {{"count", 1},
                                            {"indices", {{"bufferView", file.View(std::vector<uint16_t>{3, 0})}, {"componentType", 5123}}},
                                            {"values", {{"bufferView", file.View(std::vector<float>{0.25f, 0.5f})}}}}}});
  // Second texture coordinates: no view, no sparse values: zeros.
  const int uv2 = file.Accessor(-1, testing_support::kFloat, 4, "VEC2");
  file.MeshNode("Square", {{{"attributes", {{"POSITION", positions}, {"TEXCOORD_0", uv}, {"TEXCOORD_1", uv2}}},
                            {"indices", file.Indices(std::vector<uint16_t>{0, 1, 2, 0, 2, 3})}}});
  const platform::Mesh& mesh = MeshOf(LoadFile(file));
  ASSERT_EQ(mesh.Vertices().size(), 4u);
  EXPECT_EQ(mesh.Vertices()[1], (Vector3{-1, 0, 0}));
  // The sparse value (2,2,0) goes through the same mirroring as ordinary positions.
  EXPECT_EQ(mesh.Vertices()[2], (Vector3{-2, 2, 0}));
  EXPECT_EQ(mesh.Uv()[0], (Vector2{0, 1}));  // v flips: 0 becomes 1
  // A v of 0.5 flips onto itself, so this pair looks unchanged although the flip was applied.
  EXPECT_EQ(mesh.Uv()[3], (Vector2{0.25f, 0.5f}));
  ASSERT_EQ(mesh.Uv2().size(), 4u);
  EXPECT_EQ(mesh.Uv2()[2], (Vector2{0, 1}));
}

TEST_F(GltfGeometry, QuantizedAttributesReadAsTheirNormalisedValues) {
  GltfFile file;
  file.doc["extensionsUsed"] = {"KHR_mesh_quantization"};
  // Listed as required, so the loader has to support it or refuse the file. Without this extension
  // glTF allows positions as floats only.
  file.doc["extensionsRequired"] = {"KHR_mesh_quantization"};
  // Positions as plain shorts (a node's scale would undo the quantization),
  // normals as normalised bytes, uvs as normalised unsigned shorts, colours as normalised bytes.
  // Vertex attributes are aligned to four bytes: each element is padded.
  const std::vector<int16_t> positions{0, 0, 0, 0, 100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0};
  const std::vector<int8_t> normals{0, 0, 127, 0, 0, 0, 127, 0, 0, -128, 0, 0, 0, 0, 127, 0};
  const std::vector<uint16_t> uvs{0, 0, 65535, 0, 0, 32768, 0, 0};
  const std::vector<uint8_t> colors{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 255, 255, 255};
  json attributes = {
      {"POSITION", file.Accessor(file.View(positions.data(), 32, {{"byteStride", 8}}), testing_support::kShort, 4, "VEC3")},
      {"NORMAL", file.Accessor(file.View(normals.data(), 16, {{"byteStride", 4}}), testing_support::kByte, 4, "VEC3",
                               {{"normalized", true}})},
      {"TEXCOORD_0", file.Accessor(file.View(uvs), testing_support::kUnsignedShort, 4, "VEC2", {{"normalized", true}})},
      {"COLOR_0", file.Accessor(file.View(colors), testing_support::kUnsignedByte, 4, "VEC4", {{"normalized", true}})}};
  file.MeshNode("Tri", {{{"attributes", attributes}, {"indices", file.Indices(std::vector<uint16_t>{0, 1, 2})}}},
                {{"scale", {0.01, 0.01, 0.01}}});
  const auto level = LoadFile(file);
  const platform::Mesh& mesh = MeshOf(level);
  // These shorts are not marked as normalised, so 100 stays 100 and is merely mirrored. The node's
  // scale is not baked into the mesh.
  EXPECT_EQ(mesh.Vertices()[1], (Vector3{-100, 0, 0}));
  EXPECT_EQ(mesh.Normals()[0], (Vector3{0, 0, 1}));
  EXPECT_EQ(mesh.Normals()[2], (Vector3{0, -1, 0})) << "-128 clamps to -1";
  EXPECT_EQ(mesh.Uv()[1], (Vector2{1, 1}));
  // 32768 / 65535 is slightly more than one half, so the flipped v is about 0.49999.
  EXPECT_NEAR(mesh.Uv()[2].y, 1.0f - 32768.0f / 65535.0f, 1e-6f);
  // The indices use three vertices, but the fourth and its colour are kept as well.
  ASSERT_EQ(mesh.Colors().size(), 4u);
  EXPECT_NEAR(mesh.Colors()[1].a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(mesh.Colors()[0], platform::Color::Red());
  // The node's scale brings the integers back to size.
  EXPECT_LT(Distance(level.roots[1]->Children()[0]->GetTransform().LocalScale(), {0.01f, 0.01f, 0.01f}), 1e-6f);
}

TEST_F(GltfGeometry, EachPrimitiveIsASubMeshWithItsOwnMaterialAndPointsAndLinesAreLeftOut) {
  GltfFile file;
  // The primitives refer to materials by their place in this list, so Red must be added first to
  // be 0 and Blue second to be 1.
  file.Add("materials", {{"name", "Red"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}});
  file.Add("materials", {{"name", "Blue"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0, 0, 1, 1}}}}});
  const int square = file.Floats(kSquare, "VEC3", 3);
  const json lower = {{"attributes", {{"POSITION", square}}}, {"indices", file.Indices(std::vector<uint16_t>{0, 1, 2})}, {"material", 0}};
  const json upper = {{"attributes", {{"POSITION", square}}}, {"indices", file.Indices(std::vector<uint16_t>{0, 2, 3})}, {"material", 1}};
  const json points = {{"attributes", {{"POSITION", square}}}, {"mode", 0}, {"material", 0}};
  const json lines = {{"attributes", {{"POSITION", square}}}, {"mode", 1}};
  // The points stand between the two triangle primitives on purpose: the blue primitive is number
  // 2 in the file but sub-mesh 1 in the result.
  file.MeshNode("Square", {lower, points, upper, lines});
  const auto level = LoadFile(file);
  const platform::Mesh& mesh = MeshOf(level);
  ASSERT_EQ(mesh.SubMeshCount(), 2);
  // The first sub-mesh takes three indices, so the second begins at index 3 and has three of its
  // own.
  EXPECT_EQ(mesh.SubMeshes()[1], (platform::Mesh::SubMesh{3, 3}));
  // Both drawn primitives name the same four positions, yet each brings its own copy: 4 + 4 = 8.
  // The points and lines add none.
  EXPECT_EQ(mesh.Vertices().size(), 8u);
  const auto* renderer = level.roots[1]->Children()[0]->GetComponent<platform::MeshRenderer>();
  const auto materials = renderer->SharedMaterials();
  // One material per sub-mesh, in the same order. The points use material 0 too but must not add a
  // slot.
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[0]->Color(), platform::Color::Red());
  EXPECT_EQ(materials[1]->Color(), platform::Color::Blue());
  // One line for each primitive left out, naming it.
  int warnings = 0;
  for (const std::string& line : log.Lines()) {
    if (line.find("models/m.glb: meshes[0].primitives[1]: points are not drawn") != std::string::npos) ++warnings;
    if (line.find("models/m.glb: meshes[0].primitives[3]: lines are not drawn") != std::string::npos) ++warnings;
  }
  // The level names the file twice, as a mesh and as a model, but each warning must still be
  // logged just once. The numbers in the text count the file's primitives, not the sub-meshes.
  EXPECT_EQ(warnings, 2) << testing::PrintToString(log.Lines());
}

TEST_F(GltfGeometry, ABinaryFileMayHoldBuffersAsDataUris) {
  GltfFile file;
  // Written without indices at first; they are filled in below, once their view and accessor
  // exist.
  file.MeshNode("Square", {{{"attributes", {{"POSITION", file.Floats(kSquare, "VEC3", 3)}}}}});
  // A second buffer, inside the JSON as a data URI, holds the indices.
  const std::vector<uint16_t> indices{0, 1, 2, 0, 2, 3};
  const std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(indices.data()),
                                   reinterpret_cast<const uint8_t*>(indices.data()) + 12);
  // Added by hand because the view must refer to buffer 1, the data URI, and not to the file's own
  // buffer 0. Six 16 bit indices make 12 bytes.
  file.Add("bufferViews", {{"buffer", 1}, {"byteLength", 12}});
  file.doc["meshes"][0]["primitives"][0]["indices"] =
      file.Accessor(static_cast<int>(file.doc["bufferViews"].size()) - 1, testing_support::kUnsignedShort, 6, "SCALAR");
  file.moreBuffers.push_back({{"byteLength", 12}, {"uri", "data:application/octet-stream;base64," + testing_support::Base64(bytes)}});
  file.Save(_root / "models" / "uri.glb");
  // The mesh entry gives no "mesh" key here, and the loader still finds the file's one mesh.
  const auto level = engine::LoadLevelFromText(
      R"({ "format": 1, "assets": { "meshes": { "m": { "gltf": "models/uri.glb" } } } })", (_root / "u.level.json").string());
  EXPECT_EQ(MeshOf(level).TriangleCount(), 2);
}

TEST_F(GltfGeometry, BadSparseAccessorsAndAttributesAreFaultsNamingThem) {
  struct Case {
    const char* name;
    // Also sets the sparse count: five entries against an accessor of four elements make the
    // second case.
    std::vector<uint16_t> sparseIndices;
    const char* attribute;  // what the sparse accessor is
    int components;
    const char* message;
  };
  const Case cases[] = {
      {"an index past the elements", {7}, "POSITION", 3, "accessor 1 (sparse): index 7 has no element"},
      {"more values than elements", {0, 1, 2, 3, 0}, "POSITION", 3, "5 values for 4 elements"},
      {"a normal of two numbers", {0}, "NORMAL", 2, "has the wrong type for NORMAL"},
  };
  // Twelve million colours from a file of a few hundred bytes: sparse ones
  // are copied out, and the copies have the model's byte limit.
  {
    GltfFile file;
    // An accessor without a view costs no bytes in the file, but expanded this one would need
    // 12,000,000 * 16 bytes, or 192 MB.
    const int big = file.Accessor(-1, testing_support::kFloat, 12'000'000, "VEC4",
                                  {{"sparse", {{"count", 1},
                                               {"indices", {{"bufferView", file.View(std::vector<uint16_t>{0, 0})}, {"componentType", 5123}}},
                                               {"values", {{"bufferView", file.View(std::vector<float>{1, 1, 1, 1})}}}}}});
    file.MeshNode("Square", {{{"attributes", {{"POSITION", file.Floats(kSquare, "VEC3", 3)}, {"COLOR_0", big}}}}});
    file.Save(_root / "models" / "big.glb");
    // The level places no objects, so the fault has to come from checking the model asset itself.
    const auto faults = engine::ValidateLevelText(R"({ "format": 1, "assets": { "models": { "m": { "gltf": "models/big.glb" } } } })",
                                                  (_root / "big.level.json").string());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].Message().find("its sparse elements take the model over"), std::string::npos) << faults[0].what();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GltfFile file;
    // Made first in each case, even where the sparse accessor replaces it, so that the sparse one
    // is accessor 1, the number the expected message contains.
    const int positions = file.Floats(kSquare, "VEC3", 3);
    const size_t count = c.sparseIndices.size();
    const int sparse = file.Accessor(
        -1, testing_support::kFloat, 4, c.components == 3 ? "VEC3" : "VEC2",
        {{"sparse", {{"count", count},
                     {"indices", {{"bufferView", file.View(c.sparseIndices)}, {"componentType", 5123}}},
                     {"values", {{"bufferView", file.View(std::vector<float>(count * static_cast<size_t>(c.components), 0.5f))}}}}}});
    // POSITION is present in either case, so the normal with two components is the one thing wrong
    // in the last case.
    json attributes = {{"POSITION", std::string(c.attribute) == "POSITION" ? sparse : positions}};
    if (std::string(c.attribute) != "POSITION") attributes[c.attribute] = sparse;
    file.MeshNode("Square", {{{"attributes", attributes}}});
    file.Save(_root / "models" / "bad.glb");
    const auto faults = engine::ValidateLevelText(R"({ "format": 1, "assets": { "models": { "m": { "gltf": "models/bad.glb" } } } })",
                                                  (_root / "bad.level.json").string());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].File(), "models/bad.glb");
    // rfind with position 0 tests for a prefix: the path must begin with the primitive, and may go
    // on to name the attribute.
    EXPECT_EQ(faults[0].Path().rfind("meshes[0].primitives[0]", 0), 0u) << faults[0].what();
    EXPECT_NE(faults[0].Message().find(c.message), std::string::npos) << faults[0].what();
  }
}

TEST_F(GltfGeometry, AnImageWhoseViewRunsPastItsBufferIsAFaultNotARead) {
  // The glTF library would hand on the view's bytes past the buffer's end.
  GltfFile file;
  const int image = file.EmbeddedImage(std::vector<uint8_t>(64, 0x89));
  // Just the length in the JSON grows, to 1,048,576 bytes; the image data stays at 64, so the view
  // reaches far past the end of the buffer.
  file.doc["bufferViews"][file.doc["images"][image]["bufferView"].get<int>()]["byteLength"] = 1 << 20;
  // The texture and the material put the image to use, so the check cannot be passed over for an
  // image nobody refers to.
  file.Add("textures", {{"source", image}});
  file.Add("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
  file.Save(_root / "models" / "bad.glb");
  const auto faults = engine::ValidateLevelText(R"({ "format": 1, "assets": { "models": { "m": { "gltf": "models/bad.glb" } } } })",
                                                (_root / "bad.level.json").string());
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Path(), "images[0].bufferView");
  EXPECT_NE(faults[0].Message().find("runs past the end of its buffer"), std::string::npos) << faults[0].what();
}

TEST_F(GltfGeometry, MaterialsOutsideWhatWeDrawAreFaultsNamingThem) {
  struct Case {
    const char* material;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {R"({"alphaMode": "SOMETIMES"})", "materials[0].alphaMode", "unknown alpha mode 'SOMETIMES'"},
      {R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": 0, "texCoord": 2}}})", "materials[0].baseColorTexture",
       "texture coordinate set 2 is not supported"},
      {R"({"emissiveTexture": {"index": 3}})", "materials[0].emissiveTexture", "texture 3 does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    GltfFile file;
    // Relative to the model's folder, so this leads to _root/textures, which is still inside the
    // content folder. The image is valid, which leaves the material as the one thing to be
    // refused.
    file.Add("images", {{"uri", "../textures/checker.png"}});
    // The single texture has index 0, which is why index 3 in the last case does not exist.
    file.Add("textures", {{"source", 0}});
    file.Add("materials", json::parse(c.material));
    file.Save(_root / "models" / "bad.gltf");
    fs::create_directories(_root / "textures");
    // The cases share one scratch folder, so from the second one on the copy already exists, and
    // without overwriting copy_file would throw.
    fs::copy_file(kData + "/textures/checker.png", _root / "textures" / "checker.png", fs::copy_options::overwrite_existing);
    const auto faults = engine::ValidateLevelText(R"({ "format": 1, "assets": { "models": { "m": { "gltf": "models/bad.gltf" } } } })",
                                                  (_root / "bad.level.json").string());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].File(), "models/bad.gltf");
    EXPECT_EQ(faults[0].Path(), c.path);
    EXPECT_NE(faults[0].Message().find(c.message), std::string::npos) << faults[0].what();
  }
}

}  // namespace
