/*
 * Checks the static Utils helpers against small scenes built for each test: layers, pointer hits
 * on UI, shuffling, float comparison, component copies and geometry. Most tests run on a TestWorld
 * fixture; googletest constructs a fresh one per test, so scene objects are fixture members or are
 * created in the test body. Two pieces of state outlive a fixture: the screen size, which the
 * pointer fixture puts back in its destructor, and Utils::rnd, which the shuffle tests reseed
 * before use. Gadget and FancyGadget exist to give the copy tests reflected members of known
 * kinds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/screen.h"
#include "platform/ui.h"
#include "support/TestWorld.h"
#include "utils/Utils.h"

namespace {

using Duoscope::Utils;
using platform::SceneObject;

class UtilsLayers : public testing_support::TestWorld {};

TEST_F(UtilsLayers, SetLayerRecursivelyReachesEveryDescendantIncludingInactiveOnes) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& child = SceneObject::Create("child", &root.GetTransform());
  SceneObject& grandchild = SceneObject::Create("grandchild", &child.GetTransform());
  SceneObject& sibling = SceneObject::Create("sibling", &root.GetTransform());
  // Inactive, with an active grandchild below it: a walk that skipped inactive objects would miss
  // both.
  child.SetActive(false);
  SceneObject& outside = SceneObject::Create("outside");

  Utils::SetLayerRecursively(&root, 9);
  for (SceneObject* o : {&root, &child, &grandchild, &sibling}) EXPECT_EQ(o->Layer(), 9) << o->Name();
  EXPECT_EQ(outside.Layer(), 0);
}

TEST_F(UtilsLayers, SetLayerRecursivelyIgnoresAnAbsentOrDestroyedTarget) {
  Utils::SetLayerRecursively(nullptr, 9);
  SceneObject& gone = SceneObject::Create("gone");
  // The reference is still used after Destroy, both as the argument and to read the layer, so this
  // relies on the destroyed object staying readable within the test.
  platform::Destroy(gone);
  Utils::SetLayerRecursively(&gone, 9);
  EXPECT_EQ(gone.Layer(), 0);
}

}  // namespace

// >>pointer tests

namespace {

using platform::Vector2;
using platform::Vector3;

// A 1000 x 2000 screen with a canvas: panel > row > button (the only graphic
// in the middle of the screen, tagged "Clickable") and, apart, a leaf graphic
// in the bottom-left corner.
class UtilsPointer : public testing_support::TestWorld {
 protected:
  static constexpr Vector3 kAtButton{500, 1000, 0};
  static constexpr Vector3 kAtLeaf{50, 50, 0};
  static constexpr Vector3 kAtNothing{900, 100, 0};

  // The members below are initialised before this body runs, so the whole hierarchy already exists
  // when the canvas gets its components and the screen its size.
  UtilsPointer() {
    platform::Screen::SetSize(1000, 2000);
    canvas.AddComponent<platform::Canvas>();
    canvas.AddComponent<platform::RectTransform>();
    button.AddComponent<platform::Image>();
    button.SetTag("Clickable");
    auto& leafRect = *leaf.GetComponent<platform::RectTransform>();
    // With both anchors in the parent's bottom-left corner, the offset (50, 50) counts from that
    // corner and lands on kAtLeaf.
    leafRect.anchorMin = leafRect.anchorMax = {0, 0};
    leafRect.SetAnchoredPosition({50, 50});
    leaf.AddComponent<platform::Image>();
  }
  ~UtilsPointer() override { platform::Screen::ResetToDefaults(); }

  // Runs during member initialisation, before the constructor body, so it may use only its
  // arguments and not members declared later.
  SceneObject& Element(const char* name, SceneObject& parent) {
    SceneObject& object = SceneObject::Create(name, &parent.GetTransform());
    object.AddComponent<platform::RectTransform>();
    return object;
  }
  // Advances one frame after the move, so the tests query the pointer only once the world has
  // processed the new position.
  void PointAt(Vector3 position) {
    input.MoveTo(position);
    Frames(1);
  }

  // Declaration order matters from here on: members are initialised top to bottom, and each parent
  // must exist before Element attaches a child to it.
  platform::EventSystem& events = SceneObject::Create("events").AddComponent<platform::EventSystem>();
  SceneObject& canvas = SceneObject::Create("canvas");
  SceneObject& panel = Element("panel", canvas);
  SceneObject& row = Element("row", panel);
  SceneObject& button = Element("button", row);
  SceneObject& leaf = Element("leaf", canvas);
};

TEST_F(UtilsPointer, IsPointerOverUIObjectMatchesTheTargetOrWithIncludeChildAnythingBelowIt) {
  // A null target stands for any element at all. The two panel rows differ only in includeChild:
  // the button lies two levels down, so the flag alone turns false into true.
  struct Case {
    const char* name;
    SceneObject* target;
    bool includeChild;
    Vector3 pointer;
    bool expected;
  } cases[] = {
      {"no target, nothing under the pointer", nullptr, false, kAtNothing, false},
      {"no target, an element under the pointer", nullptr, false, kAtButton, true},
      {"the target itself", &button, false, kAtButton, true},
      {"a child, with includeChild", &row, true, kAtButton, true},
      {"a grandchild, with includeChild", &panel, true, kAtButton, true},
      {"a grandchild, without includeChild", &panel, false, kAtButton, false},
      {"a target without children", &leaf, true, kAtButton, false},
      {"the target is not under the pointer", &button, true, kAtLeaf, false},
  };
  for (const Case& c : cases) {
    PointAt(c.pointer);
    EXPECT_EQ(Utils::IsPointerOverUIObject(c.target, c.includeChild), c.expected) << c.name;
  }
}

TEST_F(UtilsPointer, IsPointerOverUIObjectWithTagLooksAtEveryElementUnderThePointer) {
  PointAt(kAtButton);
  EXPECT_TRUE(Utils::IsPointerOverUIObjectWithTag("Clickable"));
  EXPECT_FALSE(Utils::IsPointerOverUIObjectWithTag("Other"));
  PointAt(kAtNothing);
  EXPECT_FALSE(Utils::IsPointerOverUIObjectWithTag("Clickable"));
}

TEST_F(UtilsPointer, WithoutAnEventSystemThePointerIsOverNothing) {
  // Both helpers return true for this pointer position while the event system exists, so the false
  // results below come from its absence.
  platform::Destroy(events);
  PointAt(kAtButton);
  EXPECT_FALSE(Utils::IsPointerOverUIObject(nullptr, false));
  EXPECT_FALSE(Utils::IsPointerOverUIObject(&button, true));
  EXPECT_FALSE(Utils::IsPointerOverUIObjectWithTag("Clickable"));
}

// >>lists and values

TEST(UtilsShuffle, DrawsOneNumberFewerThanTheListHoldsAndKeepsTheElements) {
  for (int n : {0, 1, 2, 7}) {
    std::vector<int> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) list[static_cast<size_t>(i)] = i;
    // Utils::rnd is shared static state. Seeding it like the reference makes both produce the same
    // sequence, so their positions can be compared.
    Utils::rnd = platform::SeededRandom(42);
    platform::SeededRandom reference(42);
    for (int draws = 0; draws < n - 1; ++draws) reference.NextBits();

    Utils::Shuffle(list);
    // The next values agree only if Shuffle used up exactly as much of the sequence as the
    // reference did: six draws for seven elements, none for zero or one.
    EXPECT_EQ(Utils::rnd.NextBits(), reference.NextBits()) << n << " elements";
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    // The list started as 0 to n - 1, so after sorting each value must equal its index; a lost or
    // doubled element would break this.
    for (int i = 0; i < n; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
  }
}

TEST(UtilsShuffle, FollowsFisherYatesFromTheEnd) {
  std::vector<char> list{'a', 'b', 'c', 'd'};
  Utils::rnd = platform::SeededRandom(7);
  platform::SeededRandom reference(7);
  std::vector<char> expected = list;
  // Each pass swaps a drawn index with the last unsettled slot: first 0 to 3 with slot 3, then 0
  // to 2 with slot 2, then 0 or 1 with slot 1. Changing the order of draws in Shuffle changes the
  // result for a given seed.
  for (int n = 4; n > 1; --n) std::swap(expected[static_cast<size_t>(reference.Next(0, n))], expected[n - 1]);
  Utils::Shuffle(list);
  EXPECT_EQ(list, expected);
}

TEST(UtilsIsEqual, AllowsOnlyTheEnginesEpsilon) {
  const float e = platform::Mathf::Epsilon();
  // The limit is inclusive: a difference of e is equal, 2 * e is not. It does not grow with the
  // operands, so 1 and the next float above it, about 1.19e-7 away, differ.
  struct Case {
    float a, b;
    bool expected;
  } cases[] = {
      {0.1f, 0.1f, true}, {1.0f, 1.0000001f, false}, {0.0f, e, true},
      {-e, 0.0f, true},   {0.0f, 2 * e, false},      {-0.0f, 0.0f, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Utils::IsEqual(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// >>component copies

// Members of every kind GetCopyOf meets: a public and a private field, a
// property, a property whose read fails, an obsolete one.
class Gadget : public platform::Component {
  DUOSCOPE_COMPONENT(Gadget, platform::Component)
 public:
  float size = 1;
  float Level() const { return _level; }
  void SetLevel(float level) { _level = level; }
  float Broken() const { throw std::runtime_error("the gauge is broken"); }
  void SetBroken(float) {}
  float Legacy() const { return _legacy; }
  void SetLegacy(float legacy) { _legacy = legacy; }
  int32_t Secret() const { return _secret; }
  void SetSecret(int32_t secret) { _secret = secret; }

 private:
  int32_t _secret = 0;
  float _level = 0;
  float _legacy = 0;
};

// Redeclares Legacy without the marker: the base's marker still counts.
class FancyGadget final : public Gadget {
  DUOSCOPE_COMPONENT(FancyGadget, Gadget)
 public:
  std::string label;
  // Hides the base accessor rather than overriding it, and has its own storage, so the static type
  // decides which Legacy a caller reaches.
  float Legacy() const { return _fancyLegacy; }
  void SetLegacy(float legacy) { _fancyLegacy = legacy; }

 private:
  float _fancyLegacy = 0;
};

DUOSCOPE_DEFINE_COMPONENT(Gadget)
void Gadget::Reflect(platform::TypeBuilder<Gadget>& type) {
  type.Field("size", &Gadget::size)
      .Field("_secret", &Gadget::_secret, platform::member::kPrivate)
      .Property("Level", &Gadget::Level, &Gadget::SetLevel)
      .Property("Broken", &Gadget::Broken, &Gadget::SetBroken)
      .Property("Legacy", &Gadget::Legacy, &Gadget::SetLegacy, platform::member::kObsolete);
}
DUOSCOPE_DEFINE_COMPONENT(FancyGadget)
void FancyGadget::Reflect(platform::TypeBuilder<FancyGadget>& type) {
  // Registers only what this class declares; size, _secret, Level and Broken stay registered with
  // Gadget, which is what lets the tests tell own members from inherited ones.
  type.Field("label", &FancyGadget::label).Property("Legacy", &FancyGadget::Legacy, &FancyGadget::SetLegacy);
}

class UtilsCopies : public testing_support::TestWorld {
 protected:
  // Every value set here differs from the default in a new component, so a member that was not
  // copied shows up as 1 or 0. SetLegacy resolves on T, so a FancyGadget source fills its own
  // _fancyLegacy.
  template <class T>
  T& Source(float size = 5) {
    T& source = SceneObject::Create("source").AddComponent<T>();
    source.size = size;
    source.SetLevel(3);
    source.SetLegacy(7);
    source.SetSecret(9);
    return source;
  }
  SceneObject& target = SceneObject::Create("target");
};

TEST_F(UtilsCopies, GetCopyOfCopiesFieldsAndPropertiesLoggingAndSkippingAFailingOne) {
  const Gadget& source = Source<Gadget>();
  Gadget& copy = target.AddComponent<Gadget>();

  EXPECT_EQ(Utils::GetCopyOf(copy, source), &copy);
  EXPECT_EQ(copy.size, 5);
  EXPECT_EQ(copy.Secret(), 9) << "private fields are copied too";
  EXPECT_EQ(copy.Level(), 3) << "properties after a failing one are still copied";
  EXPECT_EQ(copy.Legacy(), 0) << "obsolete properties are not";
  // Exactly one line, the exception's text: GetCopyOf catches the throwing getter and logs it
  // instead of letting it escape.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"the gauge is broken"});
}

TEST_F(UtilsCopies, GetCopyOfCopiesOnlyTheMembersTheExactClassDeclares) {
  FancyGadget& source = Source<FancyGadget>();
  source.label = "shiny";
  FancyGadget& copy = target.AddComponent<FancyGadget>();

  EXPECT_EQ(Utils::GetCopyOf(copy, source), &copy);
  EXPECT_EQ(copy.label, "shiny");
  EXPECT_EQ(copy.size, 1) << "inherited fields stay";
  EXPECT_EQ(copy.Level(), 0) << "inherited properties stay";
  EXPECT_EQ(copy.Legacy(), 0) << "marked obsolete where the base declares it";
}

TEST_F(UtilsCopies, GetCopyOfBetweenDifferentClassesCopiesNothing) {
  const FancyGadget& source = Source<FancyGadget>();
  Gadget& copy = target.AddComponent<Gadget>();
  // The source is passed as a Gadget but is a FancyGadget at run time; the exact run-time classes
  // must match, being derived is not enough.
  EXPECT_EQ(Utils::GetCopyOf<Gadget>(copy, source), nullptr);
  EXPECT_EQ(copy.size, 1);
  EXPECT_EQ(copy.Secret(), 0);
}

TEST_F(UtilsCopies, AddComponentAddsACopyOrWithAnotherClassAComponentWithDefaults) {
  Gadget* added = Utils::AddComponent(target, Source<Gadget>(4));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(&added->GetSceneObject(), &target);
  EXPECT_EQ(added->size, 4);

  const Gadget& fancy = Source<FancyGadget>(6);
  // A null result does not mean nothing was added: target now holds a second Gadget, with size 1
  // rather than the source's 6.
  EXPECT_EQ(Utils::AddComponent(target, fancy), nullptr);
  std::vector<Gadget*> gadgets;
  target.GetComponents<Gadget>(gadgets);
  ASSERT_EQ(gadgets.size(), 2u);
  EXPECT_EQ(gadgets[1]->TypeName(), "Gadget");
  EXPECT_EQ(gadgets[1]->size, 1);
}

// >>geometry

class UtilsGeometry : public testing_support::TestWorld {};

TEST_F(UtilsGeometry, IsPointInsideColliderCastsTowardTheCollidersCentre) {
  auto& box = SceneObject::Create("box").AddComponent<platform::BoxCollider>();
  box.GetTransform().SetPosition({10, 0, 0});
  box.SetSize({2, 2, 2});  // faces at x = 9 and 11
  // Something in front must not hide it.
  SceneObject::Create("screen").AddComponent<platform::BoxCollider>().GetTransform().SetPosition({7, 0, 0});
  // A hit on the collider means outside, a miss means inside, so the answer depends on the reach.
  // From x = 5 the near face is 4 away: a reach of 4 hits it and gives false, while 3.5 ends at x
  // = 8.5 and gives true.
  struct Case {
    const char* name;
    Vector3 point;
    float castMaxDistance;
    bool expected;
  } cases[] = {
      {"inside", {10.5f, 0.5f, 0}, 100, true},
      {"outside, the collider within reach", {5, 0, 0}, 100, false},
      {"outside, just within reach", {5, 0, 0}, 4.0f, false},
      {"outside, farther than the reach", {5, 0, 0}, 3.5f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utils::IsPointInsideCollider(c.point, &box, c.castMaxDistance), c.expected) << c.name;
  }
  EXPECT_FALSE(Utils::IsPointInsideCollider({10, 0, 0}, nullptr, 100));
}

TEST_F(UtilsGeometry, GetYZAreaOfMeshUsesTheMeshsOwnBounds) {
  SceneObject& big = SceneObject::Create("big");
  // If the scale counted, the unit cube's area would be 5 * 7 = 35 instead of 1.
  big.GetTransform().SetLocalScale({3, 5, 7});
  auto& filter = big.AddComponent<platform::MeshFilter>();
  filter.SetSharedMesh(&platform::Primitives::Cube());
  EXPECT_FLOAT_EQ(Utils::GetYZAreaOfMesh(filter.SharedMesh()), 1.0f);

  platform::Mesh& box = platform::Mesh::Create("box");
  // The bounds measure 2 x 3 x 4, so the YZ area is 3 * 4 = 12.
  box.SetVertices({{0, 0, 0}, {2, 3, 4}});
  box.RecalculateBounds();
  EXPECT_FLOAT_EQ(Utils::GetYZAreaOfMesh(&box), 12.0f);
  EXPECT_EQ(Utils::GetYZAreaOfMesh(nullptr), 0.0f);
}

TEST_F(UtilsGeometry, IsPointVisibleFromMainCameraNeedsThePointInsideTheViewAndInFront) {
  // Must come before the tagged camera below is created.
  EXPECT_FALSE(Utils::IsPointVisibleFromMainCamera({0, 0, 5})) << "no main camera";
  SceneObject& eye = SceneObject::Create("eye");
  eye.SetTag("MainCamera");
  auto& camera = eye.AddComponent<platform::Camera>();
  // The point behind lies on the view axis, so checking its sideways position alone would not
  // reject it; its depth has to be tested as well.
  struct Case {
    const char* name;
    Vector3 point;
    bool expected;
  } cases[] = {
      {"ahead", {0, 0, 5}, true},
      {"behind, on the axis", {0, 0, -5}, false},
      {"ahead, off to the side", {100, 0, 5}, false},
      {"ahead, above the view", {0, 100, 5}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Utils::IsPointVisibleFromMainCamera(c.point), c.expected) << c.name;
  // Viewport coordinates run from 0 to 1 across the view, so 0.999 and 1.001 straddle the top edge
  // whatever the camera's field of view.
  const Vector3 onEdge = camera.ViewportToWorldPoint({0.5f, 0.999f, 5});
  EXPECT_TRUE(Utils::IsPointVisibleFromMainCamera(onEdge));
  EXPECT_FALSE(Utils::IsPointVisibleFromMainCamera(camera.ViewportToWorldPoint({0.5f, 1.001f, 5})));
}

}  // namespace
