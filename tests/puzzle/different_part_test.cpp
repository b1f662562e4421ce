#include <gtest/gtest.h>

#include "puzzle/ParticleSystemDestroyer.h"
#include "puzzle/PuzzleScene.h"

namespace {

using Duoscope::DifferentPart;
using platform::SceneObject;
using platform::Vector3;

class Parts : public testing_support::PuzzleScene {
 protected:
  DifferentPart& Ready(DifferentPart& part) {
    part.SetSelectionParticle(effectTemplate);
    part.SetSelectionAnimationDuration(3.0f);
    return part;
  }
  float AmplitudeOf(const DifferentPart& part) const {
    return part.GetComponent<platform::Renderer>()->SharedMaterial()->GetFloat("_Amplitude");
  }
};

TEST_F(Parts, ACam1PartWithACounterpartResolvesAfterTheAnimation) {
  DifferentPart& a = Ready(MakePart("A", "Cam1", {1, 0, 0}));
  DifferentPart& b = Ready(MakePart("B", "Cam2", {2, 0, 0}));
  a.counterpart = b;
  b.counterpart = a;
  a.Select();

  // The counterpart carries the highlight; |extents| of a unit cube is sqrt(0.75).
  EXPECT_EQ(ShaderOf(b), "Custom/Rainbow");
  EXPECT_EQ(ShaderOf(a), "Duoscope/Lit");
  EXPECT_NEAR(AmplitudeOf(b), 0.75f / std::sqrt(0.75f), 1e-5f);
  EXPECT_EQ(b.GetComponent<platform::Renderer>()->SharedMaterial()->GetFloat("_Glossiness"), 0.0f);
  const auto effects = Effects();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->Layer(), Layer("Cam2"));
  EXPECT_EQ(effects[0]->GetTransform().Position(), (Vector3{1, 0, 0}));  // the part's own place
  EXPECT_EQ(effects[0]->GetComponent<platform::ParticleSystem>()->Shape().Mesh().Get(),
            a.GetComponent<platform::MeshFilter>()->SharedMesh());
  EXPECT_NE(effects[0]->GetComponent<Duoscope::ParticleSystemDestroyer>(), nullptr);
  // The template waits switched off; its copy plays.
  EXPECT_TRUE(effects[0]->ActiveInHierarchy());
  Frames(10);
  EXPECT_GT(effects[0]->GetComponent<platform::ParticleSystem>()->ParticleCount(), 0);

  Frames(169);  // 2.98 s in all: still animating
  EXPECT_EQ(a.GetSceneObject().Layer(), Layer("Cam1"));
  EXPECT_EQ(b.GetSceneObject().Layer(), Layer("Cam2"));
  EXPECT_TRUE(probe.selected.empty());
  Frames(2);
  EXPECT_EQ(a.GetSceneObject().Layer(), Layer("Default"));
  EXPECT_EQ(b.GetSceneObject().Layer(), Layer("Hidden"));
  EXPECT_EQ(probe.selected, (std::vector<platform::Object*>{&a}));
}

struct HighlightCase {
  const char* name;
  const char* layer;
  bool withCounterpart;
  bool counterpartHasMesh;
  // Expected: who is highlighted, whose place and mesh the effect takes, layers after.
  bool highlightsCounterpart;
  bool effectAtCounterpart;
  bool effectHasMesh;
  const char* layerAfter;
  const char* counterpartLayerAfter;
};

class HighlightTable : public Parts, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(HighlightTable, HighlightEffectAndResolutionFollowThePartsLayer) {
  const HighlightCase& c = GetParam();
  const bool partOnCam1 = std::string(c.layer) == "Cam1";
  DifferentPart& part = Ready(MakePart("part", c.layer, {1, 0, 0}));
  DifferentPart* other = nullptr;
  if (c.withCounterpart) {
    other = &Ready(MakePart("other", partOnCam1 ? "Cam2" : "Cam1", {5, 0, 0}));
    if (!c.counterpartHasMesh) platform::Destroy(other->GetComponent<platform::MeshFilter>());
    part.counterpart = *other;
    other->counterpart = part;
  }
  part.Select();
  EXPECT_EQ(ShaderOf(part), c.highlightsCounterpart ? "Duoscope/Lit" : "Custom/Rainbow");
  if (other) {
    EXPECT_EQ(ShaderOf(*other), c.highlightsCounterpart ? "Custom/Rainbow" : "Duoscope/Lit");
  }
  const auto effects = Effects();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->Layer(), Layer("Cam2"));
  EXPECT_EQ(effects[0]->GetTransform().Position().x, c.effectAtCounterpart ? 5.0f : 1.0f);
  EXPECT_EQ(effects[0]->GetComponent<platform::ParticleSystem>()->Shape().Mesh().Get() != nullptr, c.effectHasMesh);

  Frames(181);
  EXPECT_EQ(part.GetSceneObject().Layer(), Layer(c.layerAfter));
  if (other) {
    EXPECT_EQ(other->GetSceneObject().Layer(), Layer(c.counterpartLayerAfter));
  }
  EXPECT_EQ(probe.selected.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, HighlightTable,
    ::testing::Values(HighlightCase{"Cam1Alone", "Cam1", false, true, false, false, true, "Default", ""},
                      HighlightCase{"Cam1WithCounterpart", "Cam1", true, true, true, false, true, "Default", "Hidden"},
                      HighlightCase{"Cam2Alone", "Cam2", false, true, false, false, true, "Hidden", ""},
                      HighlightCase{"Cam2WithCounterpart", "Cam2", true, true, false, true, true, "Hidden", "Default"},
                      HighlightCase{"Cam2WithMeshlessCounterpart", "Cam2", true, false, false, true, false, "Hidden",
                                    "Default"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Parts, AmplitudeFollowsTheHighlightsSizeWithinItsClamp) {
  struct Case {
    float extentLength;
    float amplitude;
  };
  // A highlight of no size at all gets the largest amplitude.
  for (const Case c : {Case{0.25f, 1.5f}, Case{1.5f, 0.5f}, Case{10.0f, 0.1f}, Case{0.0f, 1.5f}}) {
    DifferentPart& part = Ready(MakePart("sized", "Cam2"));
    part.GetTransform().SetLocalScale(Vector3::One() * (c.extentLength / std::sqrt(0.75f)));
    part.Select();
    EXPECT_NEAR(AmplitudeOf(part), c.amplitude, 1e-5f) << c.extentLength;
  }
}

TEST_F(Parts, ASecondSelectDoesNothing) {
  DifferentPart& part = Ready(MakePart("once", "Cam1"));
  part.Select();
  part.Select();
  EXPECT_EQ(Effects().size(), 1u);
  Frames(200);
  EXPECT_EQ(probe.selected.size(), 1u);
}

TEST_F(Parts, BothVersionsSelectedBeforeEitherResolvesRaiseTwoEvents) {
  DifferentPart& a = Ready(MakePart("A", "Cam1"));
  DifferentPart& b = Ready(MakePart("B", "Cam2"));
  a.counterpart = b;
  b.counterpart = a;
  a.Select();
  Frames(30);
  b.Select();
  Frames(200);
  // The second resolution finds its part hidden already and moves nothing.
  EXPECT_EQ(a.GetSceneObject().Layer(), Layer("Default"));
  EXPECT_EQ(b.GetSceneObject().Layer(), Layer("Hidden"));
  EXPECT_EQ(probe.selected, (std::vector<platform::Object*>{&a, &b}));
}

TEST_F(Parts, WithoutAnEffectTemplateTheResolutionComesInTheNextUpdate) {
  DifferentPart& part = MakePart("bare", "Cam1");
  part.SetSelectionAnimationDuration(3.0f);
  part.Select();
  EXPECT_EQ(ShaderOf(part), "Custom/Rainbow");
  Frames(1);
  EXPECT_EQ(part.GetSceneObject().Layer(), Layer("Default"));
  EXPECT_EQ(probe.selected.size(), 1u);
}

// >>the effect's lifetime

class Destroyer : public testing_support::PuzzleScene {
 protected:
  // An emitting effect whose particles live `lifetime` seconds.
  platform::ParticleSystem& Effect(float lifetime) {
    SceneObject& object = SceneObject::Create("effect");
    auto& system = object.AddComponent<platform::ParticleSystem>();
    system.SetStartLifetime(platform::MinMaxCurve::Constant(lifetime));
    system.SetLoop(true);
    system.Play();
    return system;
  }
};

TEST_F(Destroyer, StopsEmittingWithinItsRangeAndGoesWhenTheLastParticleCanHaveDied) {
  platform::ParticleSystem& system = Effect(2.0f);
  platform::Ref<SceneObject> object(system.GetSceneObject());
  object->AddComponent<Duoscope::ParticleSystemDestroyer>();
  Frames(60 * 8 - 6);  // 7.9 s
  EXPECT_TRUE(system.IsEmitting());
  Frames(60 * 2 + 12);  // 10.1 s
  ASSERT_TRUE(object);
  EXPECT_FALSE(system.IsEmitting());
  Frames(60 * 2 + 12);  // 2.2 s more
  EXPECT_FALSE(object);
}

TEST_F(Destroyer, OnMaxLifetimeStopsAfterTheLongestLifetime) {
  platform::ParticleSystem& system = Effect(1.0f);
  auto& destroyer = system.GetSceneObject().AddComponent<Duoscope::ParticleSystemDestroyer>();
  destroyer.SetIsDestoryOnMaxLifetime(true);
  Frames(54);  // 0.9 s
  EXPECT_TRUE(system.IsEmitting());
  Frames(18);  // 1.2 s: the check at 0.1 s steps has seen the second pass
  EXPECT_FALSE(system.IsEmitting());
}

TEST_F(Destroyer, ANegativeBoundSchedulesNothingAndStopDestroysAtOnce) {
  platform::Ref<SceneObject> object(SceneObject::Create("no particles"));
  auto& destroyer = object->AddComponent<Duoscope::ParticleSystemDestroyer>();
  destroyer.minDuration = -1;
  Frames(60 * 12);
  ASSERT_TRUE(object);
  destroyer.Stop();
  EXPECT_FALSE(object);  // no particles: nothing to wait for
}

// While the wait runs, Stop() leaves the switch-off to the wait's next check
// (a tenth of a second at most); the object goes the longest particle
// lifetime after that.
TEST_F(Destroyer, StopDuringTheWaitEndsTheEmissionAtTheNextCheckAndTheObjectALifetimeLater) {
  platform::ParticleSystem& system = Effect(0.5f);
  platform::Ref<SceneObject> object(system.GetSceneObject());
  auto& destroyer = object->AddComponent<Duoscope::ParticleSystemDestroyer>();
  Frames(30);  // half a second into a wait of 8 to 10
  destroyer.Stop();
  EXPECT_TRUE(system.IsEmitting());
  Frames(7);
  EXPECT_FALSE(system.IsEmitting());
  Frames(20);  // 0.45 s after Stop(): its last particles may still live
  EXPECT_TRUE(object);
  Frames(15);  // 0.7 s after
  EXPECT_FALSE(object);
}

// A wait that never ran, or that deactivation ended, leaves nothing for Stop()
// to wait for: it stops the emission at once.
TEST_F(Destroyer, StopWithoutARunningWaitStopsTheEffectAtOnce) {
  for (const bool restartedWhileInactive : {false, true}) {
    SCOPED_TRACE(restartedWhileInactive);
    platform::ParticleSystem& system = Effect(0.5f);
    platform::Ref<SceneObject> object(system.GetSceneObject());
    auto& destroyer = object->AddComponent<Duoscope::ParticleSystemDestroyer>();
    Frames(1);  // the wait starts before the first frame
    object->SetActive(false);  // and ends here
    if (restartedWhileInactive) destroyer.StartSchedule();  // refused: the object is inactive
    Frames(60);
    object->SetActive(true);
    Frames(1);
    destroyer.Stop();
    EXPECT_FALSE(system.IsEmitting());
    Frames(60);
    EXPECT_FALSE(object);
  }
}

}  // namespace
