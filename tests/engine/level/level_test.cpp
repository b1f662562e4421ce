/*
 * Loads small levels written as JSON text into a test world and checks the objects, components and
 * assets that come out, or the fault that is reported. Loading builds the scene and runs the
 * creation hooks, while validation takes the same text, lists its faults and leaves the world and
 * the layer table alone; many tests run both and compare. Spinner is the component under load: its
 * reflected members take the JSON values, and its hooks write to a static journal that the fixture
 * clears before each test. Faulty levels sit in a table that one parameterized test walks.
 * Prefabs, models and whole level files are read from the data folder.
 */
#include <gtest/gtest.h>

#include "platform/postfx.h"
#include "platform/vcam.h"

#include <filesystem>
#include <fstream>

#include "engine/level/Level.h"
#include "platform/physics.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::LevelError;
using platform::Ref;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

// Texts are loaded under a file name in this folder, and the relative paths inside them, such as
// "prefabs/wheel.prefab.json", are looked up from there.
const std::string kData = DUOSCOPE_LEVEL_DATA;

// A component with a member of every kind a level can set.
class Spinner final : public platform::Component {
  DUOSCOPE_COMPONENT(Spinner, platform::Component)
 public:
  // The values leave a gap on purpose of the checks: 5 is accepted as Fast, while 3 lies between
  // the two and is refused, so neither a position in the list nor a plain range check would pass.
  enum class Mode : int32_t { Slow = 0, Fast = 5 };
  DUOSCOPE_ENUM_NAMES(Mode, Slow, Fast)

  float speed = 1.0f;
  // The defaults of speed, turns and label differ from zero and empty, so a member that the JSON
  // leaves out can be told from one that was reset.
  int32_t turns = 7;
  bool clockwise = false;
  std::string label = "spin";
  Vector3 axis = Vector3::Up();
  platform::Color tint;
  platform::Rect area;
  platform::Quaternion turn = platform::Quaternion::Identity();
  Mode mode = Mode::Slow;
  // Set from layer names in the JSON: { "layers": ["Default", "Water"] } with Water on layer 4
  // becomes bits 0 and 4, which is 17.
  int32_t mask = 0;
  // Takes the id of an object as well as that of a component; an object's id is turned into its
  // transform. For partner below, an object without a Spinner is refused.
  Ref<Transform> target;
  Ref<Spinner> partner;
  Ref<platform::Material> paint;
  Ref<platform::Mesh> shape;
  std::vector<Ref<Transform>> stops;
  std::vector<float> weights;

  float Radius() const { return _radius; }
  /// Refuses what no reader can judge: a rule of the class's own.
  void SetRadius(float radius) {
    // The text of this exception becomes the message of the LevelError, with the member's path
    // added by the loader, so rewording it breaks the test that compares it.
    if (radius < 0) throw std::invalid_argument("the radius cannot be negative");
    _radius = radius;
  }
  int Count() const { return 3; }

  /// A content rule of the class's own: a spinner turns.
  void CheckContent(std::vector<platform::ContentFault>& faults) const override {
    // Content faults are collected, not thrown: a speed of 0 is a legal value that loads, and it
    // shows up when CheckContent is asked about the finished level.
    if (speed == 0) faults.push_back({&GetSceneObject(), label + " does not turn"});
  }

  /// What the partner's speed was when this component's creation hook ran.
  float partnerSpeedAtCreate = -1;
  // Shared by all Spinners and kept between tests, in the order the hooks ran. Entries read
  // "label:hook", which works because the labels are already set when a hook runs.
  static inline std::vector<std::string> journal;

 protected:
  void OnCreate() override {
    journal.push_back(label + ":create");
    // Reads through a reference to another component, so it gets the right number just when the
    // partner's own members were set before this hook. The -1 above stays if there was no partner.
    if (partner) partnerSpeedAtCreate = partner->speed;
  }
  void OnEnable() override { journal.push_back(label + ":enable"); }

 private:
  float _radius = 1.0f;
  // Registered as private below, so a level that names it is refused although reflection knows it.
  int _state = 0;
};
DUOSCOPE_DEFINE_COMPONENT(Spinner)
void Spinner::Reflect(platform::TypeBuilder<Spinner>& type) {
  // The strings are the keys a level uses, so renaming one breaks the JSON and not the C++. Radius
  // goes through its setter, which can refuse a value; count has a getter alone and is therefore
  // read-only to a level.
  type.Field("speed", &Spinner::speed)
      .Field("turns", &Spinner::turns)
      .Field("clockwise", &Spinner::clockwise)
      .Field("label", &Spinner::label)
      .Field("axis", &Spinner::axis)
      .Field("tint", &Spinner::tint)
      .Field("area", &Spinner::area)
      .Field("turn", &Spinner::turn)
      .Field("mode", &Spinner::mode)
      .Field("mask", &Spinner::mask)
      .Field("target", &Spinner::target)
      .Field("partner", &Spinner::partner)
      .Field("paint", &Spinner::paint)
      .Field("shape", &Spinner::shape)
      .Field("stops", &Spinner::stops)
      .Field("weights", &Spinner::weights)
      .Property("radius", &Spinner::Radius, &Spinner::SetRadius)
      .ReadOnlyProperty("count", &Spinner::Count)
      .Field("_state", &Spinner::_state, platform::member::kPrivate);
}

// Counts the meshes not yet destroyed, so that a test can compare the number before and after a
// failed load and see whether staged assets were left behind.
int LiveMeshes() {
  int count = 0;
  // The visitor captures nothing, so the running count reaches it through the context pointer,
  // which has to be the address of an int to match the cast inside.
  platform::detail::VisitDataObjects(
      [](platform::Object& object, void* context) {
        if (dynamic_cast<platform::Mesh*>(&object) && !object.IsDestroyed()) ++*static_cast<int*>(context);
        return false;
      },
      &count);
  return count;
}

class Levels : public testing_support::TestWorld {
 protected:
  Levels() {
    // Levels name component types by string, so the engine's types and Spinner's have to be known
    // before a test body loads anything. The journal is emptied here because it is static and
    // would otherwise still hold the entries of an earlier test.
    engine::RegisterEngineComponentTypes();
    (void)Spinner::StaticType();
    Spinner::journal.clear();
  }

  // The second argument is the name that faults report and the place relative paths start from;
  // the content comes from the text.
  engine::LoadedLevel Load(const std::string& text) { return engine::LoadLevelFromText(text, kData + "/test.json"); }

  // Objects, components and assets share one table of ids. An unknown id and an id of something
  // that is not a T both give null, so callers check the result before they use it.
  template <class T>
  T* Named(const engine::LoadedLevel& level, const std::string& id) {
    auto it = level.byId.find(id);
    return it == level.byId.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
  }
};

TEST_F(Levels, ATreeGetsItsPlacementLayersAndEveryKindOfMember) {
  // The reference from "spin" to "other" points forward in the file, and the one to "model" points
  // back to an object still being described, so references cannot be settled while the objects are
  // read in order.
  const auto level = Load(R"({
    "format": 1,
    "layers": { "Water": 4 },
    "assets": {
      "meshes": { "box": { "primitive": "cube" } },
      "materials": { "red": { "shader": "Duoscope/Lit", "colors": { "_Color": [1, 0, 0] }, "floats": { "_Gloss": 0.25 } } }
    },
    "objects": [
      { "id": "model", "name": "Model", "layer": "Water", "tag": "Target", "position": [1, 2, 3],
        "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "children": [
          { "id": "wheel", "name": "Wheel", "active": false,
            "components": [
              { "id": "spin", "type": "Spinner", "speed": 2.5, "turns": -4, "clockwise": true, "label": "w",
                "axis": [1, 0, 0], "tint": [0.5, 0.25, 0, 0.75], "area": [0, 0.5, 1, 0.5], "turn": [0, 0, 90],
                "mode": "Fast", "mask": { "layers": ["Default", "Water"] }, "target": { "ref": "model" },
                "partner": { "ref": "other" }, "paint": { "ref": "red" }, "shape": { "ref": "box" },
                "stops": [{ "ref": "model" }, { "ref": "wheel" }], "weights": [1, 2.5], "radius": 4 }
            ] },
          { "name": "Other", "components": [ { "id": "other", "type": "Spinner", "enabled": false, "mode": 5 } ] }
        ] }
    ] })");

  // Roots holds the top-level objects; Wheel and Other are reached through Model's transform.
  ASSERT_EQ(level.roots.size(), 1u);
  SceneObject& model = *level.roots[0];
  EXPECT_EQ(model.Name(), "Model");
  EXPECT_EQ(platform::Layers::NameToLayer("Water"), 4);
  EXPECT_EQ(platform::Layers::NameToLayer("Cam1"), 8);  // the defaults stay
  EXPECT_EQ(model.Layer(), 4);
  EXPECT_EQ(model.Tag(), "Target");
  EXPECT_EQ(model.GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
  // A turn of 90 degrees about y carries forward, +z, onto +x. The result comes from trigonometry,
  // so it is compared by distance and not for equality.
  EXPECT_NEAR((model.GetTransform().Forward() - Vector3{1, 0, 0}).Magnitude(), 0, 1e-5f);
  EXPECT_EQ(model.GetTransform().LocalScale(), (Vector3{2, 2, 2}));

  auto* spin = Named<Spinner>(level, "spin");
  ASSERT_NE(spin, nullptr);
  // Its object is inactive, yet the component is built and all its members are set as usual.
  EXPECT_FALSE(spin->GetSceneObject().ActiveSelf());
  EXPECT_EQ(spin->speed, 2.5f);
  EXPECT_EQ(spin->turns, -4);
  EXPECT_TRUE(spin->clockwise);
  EXPECT_EQ(spin->label, "w");
  EXPECT_EQ(spin->axis, (Vector3{1, 0, 0}));
  EXPECT_EQ(spin->tint.a, 0.75f);
  EXPECT_EQ(spin->area.y, 0.5f);
  // Three numbers for a quaternion are angles in degrees: 90 about z takes the x axis to the y
  // axis. Four numbers are also a form of it, as the ZeroQuaternion case shows.
  EXPECT_NEAR((spin->turn * Vector3{1, 0, 0} - Vector3{0, 1, 0}).Magnitude(), 0, 1e-5f);
  EXPECT_EQ(spin->mode, Spinner::Mode::Fast);
  EXPECT_EQ(spin->mask, (1 << 0) | (1 << 4));
  // An object named where a transform is wanted gives its transform.
  EXPECT_EQ(spin->target.Get(), &model.GetTransform());
  ASSERT_EQ(spin->stops.size(), 2u);
  EXPECT_EQ(spin->stops[1].Get(), &spin->GetTransform());
  EXPECT_EQ(spin->weights, (std::vector<float>{1, 2.5f}));
  EXPECT_EQ(spin->Radius(), 4.0f);

  auto* other = Named<Spinner>(level, "other");
  // Both sides could be null and still be equal; the next line reads through `other`, so a missing
  // component does not pass unnoticed.
  EXPECT_EQ(spin->partner.Get(), other);
  EXPECT_FALSE(other->Enabled());
  // Given as the number 5 here and as the name "Fast" on the other Spinner; both forms reach the
  // same value.
  EXPECT_EQ(other->mode, Spinner::Mode::Fast);
  EXPECT_EQ(other->speed, 1.0f);  // unset members keep the code's defaults
  EXPECT_EQ(other->label, "spin");

  ASSERT_TRUE(spin->paint);
  EXPECT_EQ(spin->paint->Color().r, 1.0f);
  EXPECT_EQ(spin->paint->GetFloat("_Gloss"), 0.25f);
  EXPECT_EQ(&spin->paint->Shader(), platform::Shader::Find("Duoscope/Lit"));
  ASSERT_TRUE(spin->shape);
  // Six faces of two triangles each.
  EXPECT_EQ(spin->shape->TriangleCount(), 12);
}

TEST_F(Levels, AProfileAssetGivesAnExtensionItsDepthOfField) {
  // The two profiles differ in whether they have a "depthOfField" key at all: "soft" has one that
  // is switched off, "plain" has none.
  const auto level = Load(R"({ "format": 1,
    "assets": { "profiles": {
      "soft": { "depthOfField": { "focusDistance": 4.5, "aperture": 2.8, "focalLength": 35, "enabled": false } },
      "plain": {} } },
    "objects": [ { "name": "VCam", "components": [
      { "id": "ext", "type": "PostProcessingExtension", "profile": { "ref": "soft" } } ] } ] })");
  auto* extension = dynamic_cast<platform::PostProcessingExtension*>(level.byId.at("ext").Get());
  ASSERT_NE(extension, nullptr);
  ASSERT_TRUE(extension->Profile());
  const platform::DepthOfField* dof = extension->Profile()->GetDepthOfField();
  ASSERT_NE(dof, nullptr);
  EXPECT_EQ(dof->FocusDistance(), 4.5f);
  EXPECT_EQ(dof->Aperture(), 2.8f);
  EXPECT_EQ(dof->FocalLength(), 35.0f);
  // A switched-off effect is still present with its numbers, which is not the same as the null
  // that a profile without the key gives below.
  EXPECT_FALSE(dof->Enabled());
  auto* plain = dynamic_cast<platform::PostProcessProfile*>(level.byId.at("plain").Get());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetDepthOfField(), nullptr);
}

TEST_F(Levels, HooksRunOnceTheWholeLevelIsBuiltAndSetAndRespectActiveAndEnabled) {
  // The returned level is dropped, and the objects are read from the world afterwards: the scene
  // keeps them, not the LoadedLevel. A refers to B, which stands later in the file, so the order
  // of setting and hooks matters.
  Load(R"({ "format": 1, "objects": [
    { "name": "A", "components": [ { "type": "Spinner", "label": "a", "partner": { "ref": "b" } } ] },
    { "name": "B", "components": [ { "id": "b", "type": "Spinner", "label": "b", "speed": 9 } ] },
    { "name": "Off", "active": false, "components": [ { "type": "Spinner", "label": "off" } ] },
    { "name": "Disabled", "components": [ { "type": "Spinner", "label": "disabled", "enabled": false } ] }
  ] })");
  // Every creation hook before any enable hook, in file order; A saw B's speed.
  EXPECT_EQ(Spinner::journal, (std::vector<std::string>{"a:create", "b:create", "off:create", "disabled:create",
                                                         "a:enable", "b:enable"}));
  auto* a = world.Roots()[0]->GetComponent<Spinner>();
  // 9 is B's value from the JSON. A hook run too early would have seen the default 1, and a
  // partner not yet linked would have left -1.
  EXPECT_EQ(a->partnerSpeedAtCreate, 9.0f);
}

// One case per kind of fault: the JSON, the path the error names, and words of its message.
struct BadLevel {
  // Becomes part of the test's name, so it has to be unique in the table and made of letters and
  // digits.
  const char* name;
  std::string json;
  // Compared in full and empty when the fault belongs to no place in the tree, whereas the message
  // is searched for as a part of the whole.
  std::string path;
  std::string message;
};

// Takes the inside of the array, so several objects are passed as one string with their commas.
std::string Objects(const std::string& objects) { return R"({ "format": 1, "objects": [)" + objects + "] }"; }
// Model/Wheel/components[0] (Spinner) with the given members.
std::string Wheel(const std::string& members) {
  // The comma goes in just when there are members to follow, since the reader refuses a trailing
  // one. Wheel("\"speed\": 2") gives a component with "type" and "speed".
  return Objects(R"({ "name": "Model", "children": [ { "name": "Wheel", "components": [ { "type": "Spinner")" +
                 (members.empty() ? "" : ", " + members) + " } ] } ] }");
}
// Named objects appear in a path by name, joined with slashes, and a component by its index with
// its type in brackets. An object without a name appears by position, as in "objects[0]".
const std::string kSpinner = "Model/Wheel/components[0] (Spinner)";

// Joins the copies with commas: Repeated("1", 3) gives "1,1,1", and a count of 0 gives an empty
// string.
std::string Repeated(const std::string& item, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + item;
  return out;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays good. A fault found while the text is parsed, such as a repeated key, is placed by
// position even if the object has a name: "objects[0]" and not "a".
const std::vector<BadLevel>& BadLevelCases() {
  // Some numbers are chosen to pass one check and fail the next: 3000000000 is an integer but
  // above 2147483647, and 1e39 fits a double but not a float. Columns count from 1: in the first
  // case the literal "tru" fills columns 16 to 18, so the fault is at 19, where it breaks off; for
  // a number too large, column 13 is where the number begins.
  static const std::vector<BadLevel> cases = {
      {"MalformedJson", "{ \"format\": 1,\n  \"objects\": [ tru ] }", "", "malformed JSON at line 2, column 19: syntax error"},
      {"NegativeAperture", R"({ "format": 1, "assets": { "profiles": { "p": { "depthOfField": { "aperture": -1 } } } } })",
       "assets.profiles.p.depthOfField.aperture", "expected a number of at least 0"},
      {"UnknownProfileKey", R"({ "format": 1, "assets": { "profiles": { "p": { "bloom": {} } } } })",
       "assets.profiles.p.bloom", "unknown key 'bloom'"},
      {"RepeatedKey", R"({ "format": 1, "objects": [ { "name": "a", "name": "b" } ] })", "objects[0]",
       "the key 'name' appears twice"},
      {"RepeatedKeyDeepInside",
       Objects(R"({}, { "children": [ { "components": [ {}, { "type": "A", "type": "B" } ] } ] })"),
       "objects[1].children[0].components[1]", "the key 'type' appears twice"},
      {"TooDeep", "{ \"format\": 1, \"x\": " + std::string(200, '[') + std::string(200, ']') + " }", "",
       "nested deeper than 128"},
      {"NumberTooLarge", R"({ "format": 1e400 })", "", "the number '1e400' is too large"},
      // The same text in a string before it is not the number.
      {"NumberTooLargeAfterItsText", "{ \"tag\": \"1e400\",\n  \"format\": 1e400 }", "",
       "malformed JSON at line 2, column 13: the number '1e400' is too large"},
      {"NotAnObject", "[1, 2]", "", "a level is a JSON object"},
      {"NoFormat", R"({ "objects": [] })", "format", "no \"format\""},
      {"LaterFormat", R"({ "format": 2 })", "format", "format 2 is not supported"},
      {"UnknownTopKey", R"({ "format": 1, "object": [] })", "object", "unknown key 'object'"},
      {"UnknownObjectKey", Objects(R"({ "name": "A", "postion": [0, 0, 0] })"), "A.postion", "unknown key 'postion'"},
      {"UnknownType", Objects(R"({ "name": "A", "components": [ { "type": "Spiner" } ] })"),
       "A/components[0] (Spiner).type", "unknown component type 'Spiner'"},
      {"TransformAsComponent", Objects(R"({ "name": "A", "components": [ { "type": "Transform" } ] })"),
       "A/components[0] (Transform).type", "position, rotation and scale"},
      {"AbstractType", Objects(R"({ "name": "A", "components": [ { "type": "Renderer" } ] })"),
       "A/components[0] (Renderer).type", "abstract"},
      {"UnknownField", Wheel(R"("sped": 2)"), kSpinner + ".sped", "Spinner has no field or property 'sped'"},
      {"WrongType", Wheel(R"("speed": "fast")"), kSpinner + ".speed", "expected a number, got a string"},
      {"NotAnInteger", Wheel(R"("turns": 2.5)"), kSpinner + ".turns", "expected an integer, got 2.5"},
      {"IntOutOfRange", Wheel(R"("turns": 3000000000)"), kSpinner + ".turns", "out of range"},
      {"FloatOutOfRange", Wheel(R"("speed": 1e39)"), kSpinner + ".speed", "out of range for a float"},
      {"BoolFromNumber", Wheel(R"("clockwise": 1)"), kSpinner + ".clockwise", "expected true or false, got a number"},
      {"ShortVector", Wheel(R"("axis": [1, 0])"), kSpinner + ".axis", "expected an array of 3 numbers"},
      {"ZeroQuaternion", Wheel(R"("turn": [0, 0, 0, 0])"), kSpinner + ".turn", "zero length"},
      {"UnknownEnumName", Wheel(R"("mode": "Medium")"), kSpinner + ".mode", "not a value of the enumeration (Slow, Fast)"},
      {"UnknownEnumNumber", Wheel(R"("mode": 3)"), kSpinner + ".mode", "not a value of the enumeration"},
      {"ReadOnly", Wheel(R"("count": 3)"), kSpinner + ".count", "read-only"},
      {"Private", Wheel(R"("_state": 3)"), kSpinner + "._state", "private working state"},
      {"MissingId", Wheel(R"("target": { "ref": "nowhere" })"), kSpinner + ".target", "no object, component or asset has the id 'nowhere'"},
      {"BadReferenceForm", Wheel(R"("target": "Model")"), kSpinner + ".target", "expected a reference"},
      {"ReferenceOfWrongType",
       Objects(R"({ "id": "top", "name": "Model", "children": [ { "name": "Wheel",
                    "components": [ { "type": "Spinner", "partner": { "ref": "top" } } ] } ] })"),
       kSpinner + ".partner", "has no component that fits"},
      {"DuplicateId", Objects(R"({ "id": "a", "name": "A" }, { "id": "a", "name": "B" })"), "B.id",
       "the id 'a' is already used by A"},
      {"ListTooLong", Wheel("\"weights\": [" + Repeated("1", 65537) + "]"), kSpinner + ".weights", "more than the limit"},
      {"UnknownLayer", Objects(R"({ "name": "A", "layer": "Cam3" })"), "A.layer", "no layer is named 'Cam3'"},
      {"LayerOutOfRange", R"({ "format": 1, "layers": { "Deep": 32 } })", "layers.Deep", "out of range (0 to 31)"},
      {"LayerTakenTwice", R"({ "format": 1, "layers": { "A": 4, "B": 4 } })", "layers.B", "already named 'A'"},
      {"UnknownShader", R"({ "format": 1, "assets": { "materials": { "m": { "shader": "Nope" } } } })",
       "assets.materials.m.shader", "no shader is named \"Nope\""},
      {"UnknownPrimitive", R"({ "format": 1, "assets": { "meshes": { "m": { "primitive": "torus" } } } })",
       "assets.meshes.m.primitive", "unknown primitive 'torus'"},
      {"AbsoluteTexture",
       R"({ "format": 1, "assets": { "materials": { "m": { "shader": "Duoscope/Lit", "texture": "/etc/passwd" } } } })",
       "assets.materials.m.texture", "is absolute"},
      {"EscapingTexture",
       R"({ "format": 1, "assets": { "materials": { "m": { "shader": "Duoscope/Lit", "texture": "textures/../../x.png" } } } })",
       "assets.materials.m.texture", "leads out of the content folder"},
      {"MissingTexture",
       R"({ "format": 1, "assets": { "materials": { "m": { "shader": "Duoscope/Lit", "texture": "textures/none.png" } } } })",
       "assets.materials.m.texture", "does not exist"},
      {"MissingModel", R"({ "format": 1, "assets": { "models": { "m": { "gltf": "models/none.gltf" } } } })",
       "assets.models.m.gltf", "does not exist"},
      {"MissingPrefab", R"({ "format": 1, "objects": [ { "prefab": "prefabs/none.prefab.json" } ] })",
       "objects[0].prefab", "the file 'prefabs/none.prefab.json' does not exist"},
      {"PrefabEntryWithObjectKeys", R"({ "format": 1, "objects": [ { "prefab": "prefabs/wheel.prefab.json", "name": "W" } ] })",
       "objects[0].name", "unknown key 'name' in a prefab entry"},
      {"OverrideOfNoId",
       R"({ "format": 1, "objects": [ { "name": "Axle", "id": "axle" },
            { "prefab": "prefabs/wheel.prefab.json", "overrides": { "spoke": { "speed": 1 } } } ] })",
       "objects[1].overrides.spoke", "the prefab has no object or component with the id 'spoke'"},
      {"OverrideOfTheLevelsOwnId",
       R"({ "format": 1, "objects": [ { "name": "Axle", "id": "axle" },
            { "prefab": "prefabs/wheel.prefab.json", "overrides": { "axle": { "position": [0, 0, 0] } } } ] })",
       "objects[1].overrides.axle", "the prefab has no object or component with the id 'axle'"},
      {"OverrideOfAnAsset",
       R"({ "format": 1, "objects": [ { "name": "Axle", "id": "axle" },
            { "prefab": "prefabs/wheel.prefab.json", "overrides": { "wheelMesh": { "primitive": "cube" } } } ] })",
       "objects[1].overrides.wheelMesh", "names an asset"},
      {"OverrideOfNoMember",
       R"({ "format": 1, "objects": [ { "name": "Axle", "id": "axle" },
            { "prefab": "prefabs/wheel.prefab.json", "overrides": { "spin": { "sped": 1 } } } ] })",
       "objects[1].overrides.spin.sped", "Spinner has no field or property 'sped'"},
      {"OverrideOfTheWrongType",
       R"({ "format": 1, "objects": [ { "name": "Axle", "id": "axle" },
            { "prefab": "prefabs/wheel.prefab.json", "overrides": { "spin": { "turns": 1.5 } } } ] })",
       "objects[1].overrides.spin.turns", "expected an integer"},
      {"OverrideOfAComponentsType",
       R"({ "format": 1, "objects": [ { "name": "Axle", "id": "axle" },
            { "prefab": "prefabs/wheel.prefab.json", "overrides": { "spin": { "type": "Light" } } } ] })",
       "objects[1].overrides.spin.type", "an override cannot change a component's type"},
      {"OverrideOfAnObjectsComponents",
       R"({ "format": 1, "objects": [ { "name": "Axle", "id": "axle" },
            { "prefab": "prefabs/wheel.prefab.json", "overrides": { "wheel": { "components": [] } } } ] })",
       "objects[1].overrides.wheel.components", "unknown key 'components' in an object's override"},
      {"OverridesNotAnObject",
       R"({ "format": 1, "objects": [ { "name": "Axle", "id": "axle" },
            { "prefab": "prefabs/wheel.prefab.json", "overrides": [] } ] })",
       "objects[1].overrides", "expected an object of ids and what they change, got an array"},
      {"UnknownModelNode",
       R"({ "format": 1, "assets": { "models": { "pair": { "gltf": "models/pair.gltf" } } },
            "objects": [ { "name": "M", "model": "pair", "children": [ { "node": "Body/Tyre" } ] } ] })",
       "M/children[0].node", "missing 'Tyre'"},
  };
  return cases;
}

// Found by GoogleTest through the argument's namespace, so it has to stay in the same one as
// BadLevel. Without it a failure would print the parameter in some generic form instead of the
// case's name.
void PrintTo(const BadLevel& bad, std::ostream* out) { *out << bad.name; }

// Levels brings the test world and the registered types, the second base brings GetParam().
class BadLevels : public Levels, public testing::WithParamInterface<BadLevel> {};

// Validation runs first and must leave nothing behind, because the load after it and the checks at
// the end share the same world.
TEST_P(BadLevels, GiveOneClearErrorAndLeaveTheSceneAsItWas) {
  const BadLevel& bad = GetParam();
  // An object made beforehand shows that a failed load removes what it built and nothing else. The
  // component count is taken after it, so it includes whatever Existing carries.
  SceneObject::Create("Existing");
  const size_t components = world.AllComponents().size();

  const auto faults = engine::ValidateLevelText(bad.json, kData + "/bad.json");
  ASSERT_FALSE(faults.empty());
  // Further faults may follow from the first one, so just the leading entry is compared; it has to
  // agree with the single error that the load throws.
  EXPECT_EQ(faults[0].Path(), bad.path) << faults[0].what();
  EXPECT_NE(faults[0].Message().find(bad.message), std::string::npos) << faults[0].what();

  try {
    engine::LoadLevelFromText(bad.json, kData + "/bad.json");
    // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
    FAIL() << "loaded";
  } catch (const LevelError& error) {
    EXPECT_EQ(error.File(), kData + "/bad.json");
    EXPECT_EQ(error.Path(), bad.path);
    // The text is "file: path: message", and the middle part drops out with its colon when the
    // path is empty.
    EXPECT_EQ(std::string(error.what()),
              error.File() + ": " + (bad.path.empty() ? "" : bad.path + ": ") + error.Message());
  }
  EXPECT_EQ(world.Roots().size(), 1u);
  EXPECT_EQ(world.AllComponents().size(), components);
  EXPECT_TRUE(Spinner::journal.empty());
  // The LayerOutOfRange and LayerTakenTwice cases name layers before they fail. -1 is the answer
  // for a name nobody holds, and layer 4 must still be unnamed.
  EXPECT_EQ(platform::Layers::NameToLayer("Deep"), -1);
  EXPECT_EQ(platform::Layers::LayerToName(4), "");
}

// The last argument names each test after its case, so one kind of fault can be run alone with a
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, BadLevels, testing::ValuesIn(BadLevelCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks lead bytes and the count of continuation bytes, which is what a cut through the middle of
// a character disturbs. It does not look for overlong forms or surrogates.
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Plain char may be signed, and a byte of 0x80 or more would then be negative and count as
    // ASCII.
    const auto lead = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is
    // 0xE, so three. A continuation byte such as 0x80 matches no row and gets 0, which is refused
    // in the next step.
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    // Besides an invalid lead, this catches a character whose remaining bytes were cut off at the
    // end, before the loop below would read past it.
    if (length == 0 || i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST_F(Levels, FaultsQuoteOnlyTheStartOfAHugeValue) {
  const std::string huge(100'000, 'x');
  std::string wide;  // two bytes a character: a cut must fall between them
  // 50,000 characters of two bytes make the same 100,000 bytes as the string above.
  for (int i = 0; i < 50'000; ++i) wide += "\u00e9";
  // Each case sends the long text into a message by another road: as a key, a name within a path,
  // a quoted value, or raw text that the parser stopped at.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"unknown key", Objects(R"({ "name": "A", ")" + huge + R"(": 1 })")},
      {"unknown key of wide characters", Objects(R"({ "name": "A", ")" + wide + R"(": 1 })")},
      {"repeated key", Objects(R"({ ")" + huge + R"(": 1, ")" + huge + R"(": 2 })")},
      {"object name in a path", Objects(R"({ "name": ")" + huge + R"(", "layer": "Nowhere" })")},
      {"component type", Objects(R"({ "components": [ { "type": ")" + huge + R"(" } ] })")},
      {"enumeration name", Wheel(R"("mode": ")" + huge + R"(")")},
      {"shader name", R"({ "format": 1, "assets": { "materials": { "m": { "shader": ")" + huge + R"(" } } } })"},
      {"texture path", R"({ "format": 1, "assets": { "materials": { "m": { "shader": "Duoscope/Lit", "texture": ")" +
                           huge + R"(" } } } })"},
      {"unfinished string", R"({ "format": 1, "tag": ")" + huge},
      {"number too large", R"({ "format": 1)" + std::string(100'000, '0') + "e400 }"},
  };
  for (const auto& [what, json] : cases) {
    const auto faults = engine::ValidateLevelText(json, kData + "/huge.json");
    ASSERT_FALSE(faults.empty()) << what;
    // Every reported fault is checked, since one long name can turn up in several messages and not
    // just in the first.
    for (const LevelError& fault : faults) {
      const std::string text = fault.what();
      // The limit covers the whole of what(), which starts with the file's path, so a data folder
      // with a very long path uses up part of the 400 bytes.
      EXPECT_LT(text.size(), 400u) << what << ": " << text.substr(0, 400);
      EXPECT_NE(text.find("..."), std::string::npos) << what << ": " << text.substr(0, 400);
      EXPECT_TRUE(ValidUtf8(text)) << what;
    }
  }
}

TEST_F(Levels, ObjectsPastTheLimitAreReportedOnce) {
  // The limit falls on the model's first node; every object after it, of the
  // file or of a model, would repeat the fault.
  const size_t limit = engine::LevelLimits::kMaxObjects;
  // The empty objects and M together make exactly the limit, (limit - 1) + 1, so the model's first
  // node, Body, is the one too many and gives the path "M/Body".
  std::string objects = Repeated("{}", limit - 1) + R"(, { "name": "M", "model": "pair" })";
  // The tail holds more models, more objects and ten numbers that are no objects at all. A single
  // fault at the end therefore shows that the entries after the limit are not even checked for
  // their kind.
  objects += "," + Repeated(R"({ "model": "pair" })", 10) + "," + Repeated("{}", 10) + "," + Repeated("1", 10);
  const auto faults = engine::ValidateLevelText(
      R"({ "format": 1, "assets": { "models": { "pair": { "gltf": "models/pair.gltf" } } }, "objects": [)" + objects +
          "] }",
      kData + "/many.json");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Path(), "M/Body");
  EXPECT_EQ(faults[0].Message(), "the level has more than " + std::to_string(limit) + " objects");
}

TEST_F(Levels, ANodeEntryFindsTheFirstChildOfItsNameAsNamedSoFar) {
  // Entries work in order on the children as they stand. The model's nodes come first, so the
  // first "node" entry finds the model's Body and renames it Hull. The next one then finds the
  // level's own Body and changes its tag from Second to Found, and the last one reaches the wheel
  // by the new name.
  const auto level = Load(R"({ "format": 1, "assets": { "models": { "pair": { "gltf": "models/pair.gltf" } } },
    "objects": [ { "name": "M", "model": "pair", "children": [
      { "name": "Body", "tag": "Second" },
      { "node": "Body", "name": "Hull" },
      { "node": "Body", "tag": "Found" },
      { "node": "Hull/Wheel", "id": "wheel" } ] } ] })");
  const auto& children = level.roots[0]->Children();
  // Two nodes from the model and the one object the level adds; a "node" entry changes an existing
  // child and adds none.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->Name(), "Hull");  // the model's Body, renamed
  EXPECT_EQ(children[0]->Tag(), "Untagged");
  EXPECT_EQ(children[2]->Tag(), "Found");  // then "Body" is the level's own
  auto* wheel = Named<SceneObject>(level, "wheel");
  ASSERT_NE(wheel, nullptr);
  // The wheel still hangs under the renamed node, so the path "Hull/Wheel" was followed by current
  // names.
  EXPECT_EQ(&wheel->GetTransform().Parent()->GetSceneObject(), children[0].get());
}

TEST_F(Levels, ValidationReportsEveryFaultWithoutTouchingTheLayerTable) {
  // The layer "Water" is declared and used in the same text. It has to be accepted for A although
  // validation leaves the real table alone, so no fault about "A.layer" may appear.
  const auto faults = engine::ValidateLevelText(
      R"({ "format": 1, "layers": { "Water": 4 }, "objects": [
        { "name": "A", "layer": "Water", "components": [ { "type": "Spinner", "speed": "x", "sped": 1 } ] },
        { "name": "B", "components": [ { "type": "Nope" } ] } ] })",
      kData + "/v.json");
  ASSERT_EQ(faults.size(), 3u);
  // The unknown type comes first although B stands after A: types are settled before members are
  // read. Within A, "sped" comes before "speed" although it is written after it, which agrees with
  // the tree's key order.
  EXPECT_EQ(faults[0].Path(), "B/components[0] (Nope).type");
  EXPECT_EQ(faults[1].Path(), "A/components[0] (Spinner).sped");
  EXPECT_EQ(faults[2].Path(), "A/components[0] (Spinner).speed");
  EXPECT_EQ(platform::Layers::LayerToName(4), "");
  EXPECT_TRUE(world.Roots().empty());
}

TEST_F(Levels, AValueTheClassRefusesUndoesTheWholeLoad) {
  // Only the setter knows its rule, so this fault shows while building.
  const std::string text = R"({ "format": 1, "layers": { "Water": 4 }, "assets": { "meshes": { "box": { "primitive": "cube" } } },
    "objects": [ { "name": "A", "components": [ { "type": "Spinner", "shape": { "ref": "box" } } ] },
                 { "name": "B", "components": [ { "type": "Spinner", "radius": -1 } ] } ] })";
  // The radius is a proper number, so validation, which does not call the setter, has nothing to
  // object to.
  EXPECT_TRUE(engine::ValidateLevelText(text, kData + "/x.json").empty());
  // Taken before the load, so meshes that live for other reasons do not matter to the comparison
  // at the end.
  const int meshes = LiveMeshes();
  try {
    Load(text);
    FAIL() << "loaded";
  } catch (const LevelError& error) {
    // A, with its mesh, comes before the failing object, so there is something to undo when B's
    // setter throws.
    EXPECT_EQ(error.Path(), "B/components[0] (Spinner).radius");
    EXPECT_EQ(error.Message(), "the radius cannot be negative");
  }
  EXPECT_TRUE(world.Roots().empty());
  EXPECT_TRUE(world.AllComponents().empty());
  // Hooks wait until the whole level is set, so A's creation hook must not have run even though A
  // itself raised no fault.
  EXPECT_TRUE(Spinner::journal.empty());
  EXPECT_EQ(platform::Layers::LayerToName(4), "");
  // The staged mesh is destroyed with the rest.
  EXPECT_EQ(LiveMeshes(), meshes);
}

// A prefab's objects stand where its entry stands, sharing ids with the
// level both ways; overrides replace members in place and leave the rest.
TEST_F(Levels, APrefabPlacesItsObjectsAndOverridesChangeThemById) {
  // The prefab names the level's "axle", and Last names the prefab's "spin", so ids are resolved
  // over the level and its prefabs together. An override may set members directly, as for "spin",
  // or under a "members" key, as for "hub".
  const auto level = Load(R"({
    "format": 1,
    "objects": [
      { "id": "axle", "name": "Axle" },
      { "prefab": "prefabs/wheel.prefab.json",
        "overrides": { "wheel": { "position": [0, 5, 0], "name": "Front" },
                       "spin": { "speed": 7, "enabled": false },
                       "hub": { "members": { "label": "centre" } } } },
      { "name": "Last", "components": [ { "type": "Spinner", "partner": { "ref": "spin" } } ] },
      { "name": "Holder", "children": [
        { "prefab": "prefabs/cart.prefab.json", "overrides": { "rim": { "label": "outer" } } } ] }
    ]
  })");
  // Four entries give five roots, because the wheel prefab has two of its own, Front and Hub, and
  // adds no object to hold them.
  ASSERT_EQ(level.roots.size(), 5u);
  std::vector<std::string> names;
  for (const auto& root : level.roots) names.push_back(root->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Axle", "Front", "Hub", "Last", "Holder"}));

  auto* spin = Named<Spinner>(level, "spin");
  ASSERT_NE(spin, nullptr);
  EXPECT_FLOAT_EQ(spin->speed, 7.0f);
  EXPECT_EQ(spin->turns, 4) << "a member the override leaves keeps the prefab's value";
  EXPECT_EQ(spin->label, "wheel");
  EXPECT_FALSE(spin->Enabled());
  EXPECT_EQ(spin->target.Get(), &Named<SceneObject>(level, "axle")->GetTransform()) << "the prefab names the level's id";
  // The override names an object here, so "position" is its placement, while the same block for a
  // component id sets that component's members.
  EXPECT_EQ(spin->GetSceneObject().GetTransform().LocalPosition(), Vector3(0, 5, 0));
  EXPECT_EQ(Named<Spinner>(level, "hub")->label, "centre");
  EXPECT_EQ(Named<Spinner>(level, "hub")->partner.Get(), spin);
  EXPECT_EQ(level.roots[3]->GetComponent<Spinner>()->partner.Get(), spin) << "the level names the prefab's id";
  // Assets declared in a prefab are found by id in the loaded level like those of the level
  // itself.
  EXPECT_NE(Named<platform::Mesh>(level, "wheelMesh"), nullptr);

  // A prefab inside a prefab, under a child: its roots become the entry's siblings.
  const Transform& holder = level.roots[4]->GetTransform();
  // Holder's single child is the cart's own root, so the entry leaves no extra level in the
  // hierarchy.
  ASSERT_EQ(holder.ChildCount(), 1);
  const Transform& cart = holder.GetChild(0);
  ASSERT_EQ(cart.ChildCount(), 1);
  EXPECT_EQ(cart.GetChild(0).Name(), "Rim");
  // Overrides are stacked member by member: the level changes the label alone, so the turns set by
  // the cart prefab one step further in are kept.
  EXPECT_EQ(Named<Spinner>(level, "rim")->turns, 9) << "the including prefab's override";
  EXPECT_EQ(Named<Spinner>(level, "rim")->label, "outer") << "the level's override of a prefab's prefab";
}

TEST_F(Levels, FaultsInsideAPrefabNameThePrefabFile) {
  struct Case {
    const char* level;
    std::string file;
    std::string path;
    std::string message;
  };
  const std::string prefabs = kData + "/prefabs/";
  // In the second case loop-a includes loop-b, which includes loop-a again. The fault is placed in
  // loop-b, at the entry that closes the ring, and the message lists the chain from the first file
  // to its return. In the last case the id was taken by the level, so the message names that place
  // with its file.
  const std::vector<Case> cases = {
      {R"({ "format": 1, "objects": [ { "prefab": "prefabs/broken.prefab.json" } ] })", prefabs + "broken.prefab.json",
       "Broken/components[0] (Spinner).speed", "expected a number, got a string"},
      {R"({ "format": 1, "objects": [ { "prefab": "prefabs/loop-a.prefab.json" } ] })", prefabs + "loop-b.prefab.json",
       "objects[0].prefab",
       "the prefab 'prefabs/loop-a.prefab.json' includes itself (" + prefabs + "loop-a.prefab.json -> " + prefabs +
           "loop-b.prefab.json -> " + prefabs + "loop-a.prefab.json)"},
      // Without the level's "axle" the prefab's reference has nothing to name.
      {R"({ "format": 1, "objects": [ { "prefab": "prefabs/wheel.prefab.json" } ] })", prefabs + "wheel.prefab.json",
       "Wheel/components[1] (Spinner).target", "no object, component or asset has the id 'axle'"},
      {R"({ "format": 1, "objects": [ { "id": "spin" }, { "prefab": "prefabs/wheel.prefab.json" } ] })",
       prefabs + "wheel.prefab.json", "Wheel/components[1] (Spinner).id",
       "the id 'spin' is already used by " + kData + "/test.json: objects[0]"},
  };
  for (const Case& c : cases) {
    const auto faults = engine::ValidateLevelText(c.level, kData + "/test.json");
    ASSERT_FALSE(faults.empty()) << c.level;
    EXPECT_EQ(faults[0].File(), c.file) << faults[0].what();
    EXPECT_EQ(faults[0].Path(), c.path) << faults[0].what();
    // The whole message is compared here, since it carries the file names of the chain or of the
    // earlier use.
    EXPECT_EQ(faults[0].Message(), c.message) << faults[0].what();
    // Validation listed the fault without throwing; loading the same text has to throw and leave
    // no object behind.
    EXPECT_THROW(Load(c.level), LevelError);
    EXPECT_TRUE(world.Roots().empty());
  }
}

TEST_F(Levels, EachComponentOfALoadedLevelStatesItsContentFaults) {
  const auto level = Load(R"({
    "format": 1,
    "objects": [
      { "name": "A", "components": [ { "type": "Spinner", "label": "a", "speed": 0 } ] },
      { "name": "B", "components": [ { "type": "Spinner", "label": "b" } ] },
      { "name": "C", "active": false, "children": [
        { "name": "D", "components": [ { "type": "Light" }, { "type": "Spinner", "label": "d", "speed": 0 } ] } ] }
    ]
  })");
  // A speed of 0 passes the load itself, so the faults appear just when the loaded level is asked
  // for them.
  const std::vector<platform::ContentFault> faults = engine::CheckContent(level);
  // B keeps the default speed of 1 and has no fault, and the Light beside the last Spinner adds
  // none. The remaining two come in the order of the file.
  ASSERT_EQ(faults.size(), 2u) << "inactive objects are content too";
  EXPECT_EQ(faults[0].object, level.roots[0].Get());
  EXPECT_EQ(faults[0].message, "a does not turn");
  EXPECT_EQ(faults[1].object->Name(), "D");
  EXPECT_EQ(faults[1].message, "d does not turn");
}

TEST_F(Levels, FileFaultsNameTheFile) {
  const std::string missing = kData + "/missing.level.json";
  // The two entry points answer the same fault in different ways: loading throws it, validation
  // returns it in a list.
  EXPECT_THROW(engine::LoadLevel(missing), LevelError);
  const auto faults = engine::ValidateLevel(missing);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].File(), missing);
  EXPECT_NE(faults[0].Message().find("does not exist"), std::string::npos);

  const fs::path big = fs::path(testing::TempDir()) / "big.level.json";
  {
    // The block closes the stream, so all bytes have reached the file before the loader opens it.
    std::ofstream out(big);
    // One byte over the limit and nothing but spaces: parsed, this would be malformed JSON, so the
    // message about the limit shows that the size is checked before the text is read as JSON.
    out << std::string(engine::LevelLimits::kMaxLevelBytes + 1, ' ');
  }
  try {
    engine::LoadLevel(big.string());
    FAIL() << "loaded";
  } catch (const LevelError& error) {
    EXPECT_NE(error.Message().find("more than the limit"), std::string::npos) << error.what();
  }
  fs::remove(big);
}

TEST_F(Levels, TheExampleLevelLoads) {
  const auto level = engine::LoadLevel(kData + "/example.level.json");
  // Validation has to find no fault in a file that loads, even while the loaded scene is still
  // standing.
  EXPECT_TRUE(engine::ValidateLevel(kData + "/example.level.json").empty());
  ASSERT_EQ(level.roots.size(), 3u);
  auto* wheel = Named<SceneObject>(level, "wheel-part");
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->Name(), "Wheel");
  // Layer 8 is Cam1 in the default table, which the level's own "Water" on layer 4 adds to and
  // does not replace.
  EXPECT_EQ(wheel->Layer(), 8);
  EXPECT_EQ(wheel->GetTransform().Parent()->GetSceneObject().Name(), "Body");
  // The node keeps what the model gave and gains what the level adds.
  ASSERT_NE(wheel->GetComponent<platform::MeshFilter>(), nullptr);
  auto* collider = wheel->GetComponent<platform::MeshCollider>();
  ASSERT_NE(collider, nullptr);
  // The collider and the filter must share one mesh object, not two equal copies, so the pointers
  // are compared.
  EXPECT_EQ(collider->SharedMesh(), wheel->GetComponent<platform::MeshFilter>()->SharedMesh());

  auto* camera = level.roots[1]->GetTransform().GetChild(0).GetSceneObject().GetComponent<platform::Camera>();
  ASSERT_NE(camera, nullptr);
  // Layers 0 and 8 give 1 + 256 = 257; the mask is built from the names so that the check follows
  // the layer table.
  EXPECT_EQ(camera->CullingMask(), platform::Layers::GetMask({"Default", "Cam1"}));
  EXPECT_EQ(camera->ViewportRect().height, 0.5f);
  EXPECT_EQ(platform::Layers::NameToLayer("Water"), 4);
  // The stone, the paint asset, and the model's own material for its nodes.
  ASSERT_EQ(level.textures.size(), 3u);
  EXPECT_EQ(fs::path(level.textures[0].path).filename(), "checker.png");
}

TEST_F(Levels, TheBuildFileListsLevelsThatTheSceneBuilderLoadsByIndex) {
  // Besides returning the list, loading the build file puts it into Scenes, where the position of
  // a level is its build index.
  const auto levels = engine::LoadBuild(kData + "/build.json");
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(platform::Scenes::BuildList(), levels);
  EXPECT_EQ(platform::Scenes::BuildIndexOf(levels[1]), 1);

  // The builder has to be in place before the frame that follows, because that is when the
  // requested scene gets built from its path.
  world.SetSceneBuilder(engine::LevelSceneBuilder());
  platform::Scenes::Load(1);
  // Loading by index is a request; one frame is run to carry it out before the roots are looked
  // at.
  Frames(1);
  ASSERT_EQ(world.Roots().size(), 1u);
  EXPECT_EQ(world.Roots()[0]->Name(), "Second");
  EXPECT_EQ(platform::Scenes::ActiveBuildIndex(), 1);
  // The build list belongs to Scenes and not to this fixture, so it is emptied for the tests that
  // run after this one.
  platform::Scenes::SetBuildList({});
}

TEST_F(Levels, BadBuildFilesNameTheEntry) {
  const fs::path dir = fs::path(testing::TempDir()) / "level-build";
  fs::create_directories(dir);
  struct Case {
    std::string json, path, message;
  };
  // The entry's index is part of the path, so a long list can be searched by it; a fault in the
  // JSON itself has no entry and leaves the path empty.
  const std::vector<Case> cases = {
      {R"({ "levels": ["missing.json"] })", "levels[0]", "does not exist"},
      {R"({ "levels": ["../escape.json"] })", "levels[0]", "leads out"},
      {R"({ "levels": [3] })", "levels[0]", "expected a level path"},
      {R"({ "level": [] })", "level", "unknown key"},
      {R"({ "levels": [ })", "", "malformed JSON at line 1"},
  };
  for (const Case& c : cases) {
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before LoadBuild reads it. Opening it again cuts the file to nothing, so no text of the
    // previous case remains.
    std::ofstream(dir / "build.json") << c.json;
    try {
      engine::LoadBuild((dir / "build.json").string());
      // Records the failure and goes on, unlike FAIL, so the other cases still run and the folder
      // is still removed at the end.
      ADD_FAILURE() << c.json;
    } catch (const LevelError& error) {
      EXPECT_EQ(error.Path(), c.path) << c.json;
      EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.what();
    }
  }
  fs::remove_all(dir);
}

}  // namespace
