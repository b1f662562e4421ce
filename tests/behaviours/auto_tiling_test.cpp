/*
 * Checks a component that gives its renderer a private copy of the material and sets that copy's
 * texture tiling from the object's size and the texture's proportions. The fixture builds a
 * textured wall, a frame lets the component copy and tile, and the tests read the result back
 * through the renderer. Further tests cover when the tiling is computed again, how a replaced
 * material is picked up and who destroys the copy. The last one runs the component from a loaded
 * level.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "behaviours/AutoTiling.h"
#include "engine/level/Level.h"
#include "platform/image.h"
#include "platform/render.h"
#include "support/TestWorld.h"

namespace {

using Duoscope::AutoTiling;
using platform::Material;
using platform::Vector2;
using platform::Vector3;
using RepeatAxis = AutoTiling::RepeatAxis;

// A unit cube scaled to (4, 1, 2) with a textured material whose tiling
// starts at (5, 5), so a tiling left unchanged is easy to tell.
class Tiling : public testing_support::TestWorld {
 protected:
  // No expected result equals this value, so finding it means that no tiling was written.
  static constexpr Vector2 kUntouched{5.0f, 5.0f};

  Material& MakeMaterial(const std::string& name, int textureWidth = 512, int textureHeight = 256) {
    Material& material = Material::Create(platform::Shader::Find("Duoscope/Lit"));
    material.SetName(name);
    // A negative width leaves the material without a main texture, while a width of 0 still
    // creates one, so both cases can be tested.
    if (textureWidth >= 0) material.SetMainTexture(&platform::Texture2D::Create(textureWidth, textureHeight));
    material.SetMainTextureScale(kUntouched);
    return material;
  }

  AutoTiling& MakeObject(Material* material, RepeatAxis axis = RepeatAxis::X, float repeatCount = 1.0f,
                         bool withMesh = true) {
    object = &platform::SceneObject::Create("wall");
    object->GetTransform().SetLocalScale({4, 1, 2});
    object->AddComponent<platform::MeshFilter>().SetSharedMesh(withMesh ? &platform::Primitives::Cube() : nullptr);
    renderer = &object->AddComponent<platform::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    AutoTiling& tiling = object->AddComponent<AutoTiling>();
    // Axis and count are set after the component is added, so the tests rely on the first frame,
    // not the creation hook, to read them.
    tiling.repeatAxis = axis;
    tiling.repeatCount = repeatCount;
    return tiling;
  }

  // Before the first frame this is the source material, afterwards normally the copy. It is null
  // when MakeObject was given no material, and ShownTiling must not be called then.
  Material* Shown() const { return renderer->SharedMaterial(); }
  Vector2 ShownTiling() const { return Shown()->MainTextureScale(); }

  platform::SceneObject* object = nullptr;
  platform::Renderer* renderer = nullptr;
};

TEST_F(Tiling, TheRendererShowsAHiddenCopyAndTheSourceIsNeverTouched) {
  Material& brick = MakeMaterial("Brick");
  MakeObject(&brick);
  Frames(1);

  Material* copy = Shown();
  ASSERT_NE(copy, &brick);
  EXPECT_EQ(copy->Name(), "Brick_clone");
  EXPECT_EQ(static_cast<int>(copy->GetHideFlags()), 61);
  // Texture and shader are compared by address: the copy refers to the same ones and does not
  // duplicate them.
  EXPECT_EQ(copy->MainTexture(), brick.MainTexture());
  EXPECT_EQ(&copy->Shader(), &brick.Shader());
  EXPECT_EQ(ShownTiling(), (Vector2{1, 1}));
  EXPECT_EQ(brick.MainTextureScale(), kUntouched);
  EXPECT_EQ(brick.GetHideFlags(), platform::HideFlags::None);
}

struct RuleCase {
  const char* name;
  // An integer and not the enum, so that values outside the enum such as 7 and -1 can be listed
  // and cast in the test.
  int32_t axis;
  float repeatCount;
  int textureWidth;
  int textureHeight;
  Vector2 expected;
};

class TilingRules : public Tiling, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(TilingRules, TheTilingFollowsTheObjectsExtents) {
  const RuleCase& c = GetParam();
  MakeObject(&MakeMaterial("m", c.textureWidth, c.textureHeight), static_cast<RepeatAxis>(c.axis), c.repeatCount);
  Frames(1);

  EXPECT_NEAR(ShownTiling().x, c.expected.x, 1e-6f);
  EXPECT_NEAR(ShownTiling().y, c.expected.y, 1e-6f);
}

// The wall measures 4 x 1 x 2. X gives 4 / ((2 / height) * width), so 1 for a 512 x 256 texture
// and 2 for a square one. With a square texture Y gives 1 / 4 and Z gives 2 / 4 in the second
// component. RepeatedX fits 3 repeats along x and 3 x 2 / 4 = 1.5 along z; RepeatedZ fits 2 along
// z and 2 x 4 / 2 = 4 along x. An unknown axis falls back to (1, 1), even without a texture.
INSTANTIATE_TEST_SUITE_P(
    Rules, TilingRules,
    ::testing::Values(RuleCase{"X", 0, 1, 512, 256, {1, 1}}, RuleCase{"XSquareTexture", 0, 1, 256, 256, {2, 1}},
                      RuleCase{"Y", 1, 1, 256, 256, {1, 0.25f}}, RuleCase{"Z", 2, 1, 256, 256, {1, 0.5f}},
                      RuleCase{"RepeatedX", 3, 3, 256, 256, {3, 1.5f}},
                      RuleCase{"RepeatedZ", 4, 2, 256, 256, {4, 2}},
                      RuleCase{"UnknownRule", 7, 1, 256, 256, {1, 1}},
                      RuleCase{"NegativeRule", -1, 1, 256, 256, {1, 1}},
                      RuleCase{"UnknownRuleWithoutTexture", 5, 1, -1, 0, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnchangedCase {
  const char* name;
  int32_t axis;
  float repeatCount;
  int textureWidth;  // -1: no main texture
  int textureHeight;
  Vector3 scale;
  bool withMesh;
};

class TilingLeftAlone : public Tiling, public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(TilingLeftAlone, WhatCannotBeComputedLeavesTheTilingAsItWas) {
  const UnchangedCase& c = GetParam();
  MakeObject(&MakeMaterial("m", c.textureWidth, c.textureHeight), static_cast<RepeatAxis>(c.axis), c.repeatCount,
             c.withMesh);
  // Replaces the fixture's scale before the first frame, so the component only meets the case's
  // own extents.
  object->GetTransform().SetLocalScale(c.scale);
  Frames(1);

  ASSERT_NE(Shown()->Name(), "m");  // the copy is made all the same
  EXPECT_EQ(ShownTiling(), kUntouched);
}

// Each case lacks an input or leads to a tiling that is infinite, not a number, zero or negative.
// For example, X with zero depth divides 4 by 0, and RepeatedZ with a count of -1 gives a negative
// repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, TilingLeftAlone,
    ::testing::Values(UnchangedCase{"NoMainTexture", 0, 1, -1, 0, {4, 1, 2}, true},
                      UnchangedCase{"ZeroTextureWidth", 0, 1, 0, 256, {4, 1, 2}, true},
                      UnchangedCase{"ZeroTextureHeight", 2, 1, 256, 0, {4, 1, 2}, true},
                      UnchangedCase{"ZeroDepthForX", 0, 1, 256, 256, {4, 1, 0}, true},
                      UnchangedCase{"ZeroWidthForZ", 2, 1, 256, 256, {0, 1, 2}, true},
                      UnchangedCase{"ZeroHeightForY", 1, 1, 256, 256, {4, 0, 2}, true},
                      UnchangedCase{"NaNScale", 0, 1, 256, 256, {NAN, 1, 2}, true},
                      UnchangedCase{"RepeatedXWithZeroCount", 3, 0, 256, 256, {4, 1, 2}, true},
                      UnchangedCase{"RepeatedZWithNegativeCount", 4, -1, 256, 256, {4, 1, 2}, true},
                      UnchangedCase{"NoSharedMesh", 0, 1, 256, 256, {4, 1, 2}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tiling, OnlyAFrameWithATransformChangeReTiles) {
  MakeObject(&MakeMaterial("m", 256, 256));
  Frames(1);
  ASSERT_EQ(ShownTiling(), (Vector2{2, 1}));
  // The component clears the transform's change flag once it has tiled, which is what lets the
  // following frames skip the work.
  EXPECT_FALSE(object->GetTransform().HasChanged());

  // A marker written straight to the copy: any new computation would overwrite it with (2, 1).
  Shown()->SetMainTextureScale({7, 7});
  Frames(3);
  EXPECT_EQ(ShownTiling(), (Vector2{7, 7}));  // nothing moved: no work

  object->GetTransform().SetLocalScale({8, 1, 2});
  Frames(1);
  // Twice the width doubles the repeats: 8 / ((2 / 256) * 256) = 4.
  EXPECT_EQ(ShownTiling(), (Vector2{4, 1}));
  EXPECT_FALSE(object->GetTransform().HasChanged());
}

TEST_F(Tiling, AMaterialReplacedFromOutsideIsCopiedAnewAfterTheNextReTile) {
  Material& brick = MakeMaterial("Brick", 256, 256);
  MakeObject(&brick);
  Frames(1);
  // The Ref turns false once its material is destroyed, so it shows the end of the copy without
  // touching freed memory.
  platform::Ref<Material> firstCopy = Shown();
  Material& stone = MakeMaterial("Stone", 512, 256);
  renderer->SetSharedMaterial(&stone);

  // The scale change is what makes this frame re-tile and so compare the renderer's material with
  // the copy.
  object->GetTransform().SetLocalScale({8, 1, 2});
  Frames(1);  // the re-tile finds the copy replaced and destroys it
  EXPECT_FALSE(firstCopy);
  EXPECT_EQ(Shown(), &stone);

  Frames(1);  // the next frame copies the new material
  EXPECT_EQ(Shown()->Name(), "Stone_clone");
  EXPECT_EQ(ShownTiling(), kUntouched);  // tiled at the next change

  // A second change tiles the new copy by the stone texture, which is 512 wide: 4 / ((2 / 256) *
  // 512) = 1.
  object->GetTransform().SetLocalScale({4, 1, 2});
  Frames(1);
  EXPECT_EQ(ShownTiling(), (Vector2{1, 1}));
  EXPECT_EQ(stone.MainTextureScale(), kUntouched);
}

TEST_F(Tiling, UpdateMaterialWithAnotherMaterialReplacesTheCopyAtOnce) {
  MakeObject(&MakeMaterial("Brick"));
  AutoTiling& tiling = *object->GetComponent<AutoTiling>();
  Frames(1);
  platform::Ref<Material> firstCopy = Shown();
  Material& stone = MakeMaterial("Stone");

  // No frame passes before the checks: the call itself destroys the old copy and leaves the bare
  // source on the renderer. The new copy is made in the next frame.
  tiling.UpdateMaterial(&stone);
  EXPECT_FALSE(firstCopy);
  EXPECT_EQ(Shown(), &stone);
  Frames(1);
  EXPECT_EQ(Shown()->Name(), "Stone_clone");
}

TEST_F(Tiling, DestroyingTheComponentDestroysTheCopy) {
  MakeObject(&MakeMaterial("Brick"));
  Frames(1);
  platform::Ref<Material> copy = Shown();

  platform::Destroy(object->GetComponent<AutoTiling>());
  EXPECT_FALSE(copy);
}

TEST_F(Tiling, ACopyThatLostItsDontSaveFlagsIsLoggedAndKept) {
  MakeObject(&MakeMaterial("Brick"));
  Frames(1);
  platform::Ref<Material> copy = Shown();
  // These two flags alone do not satisfy the component's check, so it refuses to destroy a
  // material it no longer recognises as its own.
  copy->SetHideFlags(platform::HideFlags::DontSaveInEditor | platform::HideFlags::DontSaveInBuild);
  log.Clear();

  platform::Destroy(object->GetComponent<AutoTiling>());
  EXPECT_TRUE(copy);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"flag of Brick_clone isn't DontSave"}));
}

struct RendererFlagsCase {
  platform::HideFlags flags;
  bool initializes;
};

class LateMaterial : public Tiling, public ::testing::WithParamInterface<RendererFlagsCase> {};

// The flags are those of the renderer, not of the material. DontSaveInEditor alone allows the
// copy, while DontSaveInBuild or HideInHierarchy alone leaves the source on show.
TEST_P(LateMaterial, AMaterialGivenLaterIsCopiedWhenTheRendererFlagsAllowIt) {
  MakeObject(nullptr);
  Frames(1);  // no material yet: nothing to copy
  renderer->SetHideFlags(GetParam().flags);
  Material& brick = MakeMaterial("Brick");
  renderer->SetSharedMaterial(&brick);

  Frames(1);
  EXPECT_EQ(Shown()->Name(), GetParam().initializes ? "Brick_clone" : "Brick");
}

INSTANTIATE_TEST_SUITE_P(
    Flags, LateMaterial,
    ::testing::Values(RendererFlagsCase{platform::HideFlags::None, true},
                      RendererFlagsCase{platform::HideFlags::DontSaveInEditor, true},
                      RendererFlagsCase{platform::HideFlags::HideAndDontSave, true},
                      RendererFlagsCase{platform::HideFlags::HideInHierarchy, false},
                      RendererFlagsCase{platform::HideFlags::DontSaveInBuild, false}));

TEST_F(Tiling, PlacedInALevelItTilesByTheLevelsTexture) {
  // A 256 x 256 texture on the (4, 1, 2) wall: along x, 4 / ((2 / 256) * 256).
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's directory.
  const fs::path root = fs::path(testing::TempDir()) / ("tiling-level-" + std::to_string(::getpid()));
  fs::create_directories(root / "textures");
  const auto png = platform::Png::Encode({256, 256, std::vector<platform::Color32>(256 * 256, {90, 60, 30, 255})});
  // The stream is a temporary that closes at the end of this statement, so the whole image is on
  // disk before the level is loaded.
  std::ofstream(root / "textures" / "brick.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // The level text names its components by type, so the types are set up before the load.
  engine::RegisterEngineComponentTypes();
  (void)AutoTiling::StaticType();
  // The level is passed as text and its file is not written; the path only tells the loader which
  // directory the texture path starts from.
  const auto level = engine::LoadLevelFromText(R"({ "format": 1,
      "assets": { "meshes": { "box": { "primitive": "cube" } },
                  "materials": { "brick": { "shader": "Duoscope/Lit", "texture": "textures/brick.png" } } },
      "objects": [ { "name": "wall", "scale": [4, 1, 2], "components": [
        { "type": "MeshFilter", "sharedMesh": { "ref": "box" } },
        { "type": "MeshRenderer", "sharedMaterial": { "ref": "brick" } },
        { "type": "AutoTiling", "repeatAxis": "X" } ] } ] })",
                                               (root / "wall.level.json").string());
  // MakeObject did not run here, so the fixture's renderer is set by hand for ShownTiling to work.
  renderer = level.roots[0]->GetComponent<platform::MeshRenderer>();
  Frames(1);
  EXPECT_EQ(ShownTiling(), (Vector2{2, 1}));
  fs::remove_all(root);
}

}  // namespace
