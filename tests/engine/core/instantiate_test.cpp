/*
 * Checks how platform::Instantiate clones an object tree: what the copy carries over, when its
 * hooks run, and what remains after a failed attempt. Link supplies references and public or
 * private state, Recorder writes hook calls to a shared journal, and Sized makes a tree that
 * cannot be cloned. The hook tests clear the journal after setup, so that entries made while
 * building the template do not mix with those of the copy.
 */
#include <gtest/gtest.h>

#include "engine/core/Recorder.h"
#include "support/TestWorld.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using platform::Transform;
using testing_support::Recorder;

// Points at another object; a copy of a template should point into the copy.
class Link final : public platform::Component {
  DUOSCOPE_COMPONENT(Link, platform::Component)
 public:
  Ref<Transform> target;
  Ref<Transform> outside;
  int count = 0;

 private:
  int _state = 0;

 public:
  int State() const { return _state; }
  void SetState(int s) { _state = s; }
};
DUOSCOPE_DEFINE_COMPONENT(Link)
void Link::Reflect(platform::TypeBuilder<Link>& type) {
  // The private flag keeps _state out of the copy: 5 in the template becomes the initial 0, while
  // count carries its 7 across.
  type.Field("target", &Link::target)
      .Field("outside", &Link::outside)
      .Field("count", &Link::count)
      .Field("_state", &Link::_state, platform::member::kPrivate);
}

// A component the engine cannot make on its own: it needs a value.
class Sized final : public platform::Component {
  DUOSCOPE_COMPONENT(Sized, platform::Component)
 public:
  explicit Sized(int size) : size(size) {}
  int size;
};
DUOSCOPE_DEFINE_COMPONENT(Sized)
void Sized::Reflect(platform::TypeBuilder<Sized>& /*type*/) {}

class Copies : public testing_support::TestWorld {
 protected:
  // The journal is static and outlives a test, so each one starts by emptying it.
  Copies() { Recorder::journal.clear(); }
};

TEST_F(Copies, ACopyRepeatsTheHierarchyAndItsSerialisedState) {
  SceneObject& holder = SceneObject::Create("holder");
  SceneObject& elsewhere = SceneObject::Create("elsewhere");
  SceneObject& original = SceneObject::Create("effect");
  original.SetLayer(9);
  original.SetTag("Fx");
  original.GetTransform().SetLocalPosition({1, 2, 3});
  SceneObject& spark = SceneObject::Create("spark", &original.GetTransform());
  SceneObject& hidden = SceneObject::Create("hidden", &original.GetTransform());
  hidden.SetActive(false);
  Link& link = original.AddComponent<Link>();
  // spark is below the template and elsewhere is not, which sets up the two cases of a copied
  // reference.
  link.target = spark.GetTransform();
  link.outside = elsewhere.GetTransform();
  link.count = 7;
  link.SetState(5);
  link.SetEnabled(false);

  SceneObject& copy = platform::Instantiate(original, &holder.GetTransform());
  EXPECT_EQ(copy.Name(), "effect");
  EXPECT_EQ(copy.Layer(), 9);
  EXPECT_EQ(copy.Tag(), "Fx");
  EXPECT_EQ(copy.GetTransform().Parent(), &holder.GetTransform());
  EXPECT_EQ(copy.GetTransform().LocalPosition(), (platform::Vector3{1, 2, 3}));
  // ASSERT ends the test here on a wrong count, since the next lines index children 0 and 1.
  ASSERT_EQ(copy.GetTransform().ChildCount(), 2);
  Transform& spark2 = copy.GetTransform().GetChild(0);
  EXPECT_EQ(spark2.GetSceneObject().Name(), "spark");
  EXPECT_NE(&spark2, &spark.GetTransform());
  EXPECT_FALSE(copy.GetTransform().GetChild(1).GetSceneObject().ActiveSelf());

  Link* link2 = copy.GetComponent<Link>();
  ASSERT_NE(link2, nullptr);
  EXPECT_NE(link2, &link);
  EXPECT_EQ(link2->target.Get(), &spark2);                     // into the copy
  EXPECT_EQ(link2->outside.Get(), &elsewhere.GetTransform());  // outside stays
  EXPECT_EQ(link2->count, 7);
  EXPECT_EQ(link2->State(), 0);  // working state is not copied
  EXPECT_FALSE(link2->Enabled());
}

TEST_F(Copies, CopiesGetTheirHooksOnceTheWholeCopyIsBuilt) {
  SceneObject& original = SceneObject::Create("tree");
  original.AddComponent<Recorder>("root");
  SceneObject& child = SceneObject::Create("leaf", &original.GetTransform());
  child.AddComponent<Recorder>("leaf");
  Recorder::journal.clear();

  // Both create calls come before the first enable call, so an enable hook can rely on the whole
  // tree being there.
  platform::Instantiate(original);
  EXPECT_EQ(Recorder::journal,
            (std::vector<std::string>{"root:create", "leaf:create", "root:enable", "leaf:enable"}));
  Recorder::journal.clear();
  Frames(1);
  // The template has not run a frame before this either, so its own start hook fires now too: one
  // "root:start" from it and one from the copy make 2.
  EXPECT_EQ(std::count(Recorder::journal.begin(), Recorder::journal.end(), "root:start"), 2);
}

TEST_F(Copies, ATemplateThatCannotBeCopiedLeavesTheSceneAsItWas) {
  SceneObject& original = SceneObject::Create("tree");
  original.AddComponent<Recorder>("root");
  SceneObject& child = SceneObject::Create("leaf", &original.GetTransform());
  child.AddComponent<Sized>(3);
  const size_t roots = world.Roots().size();
  const size_t components = world.AllComponents().size();
  Recorder::journal.clear();

  // The failure comes from the leaf, whose Sized has no default constructor; the root could be
  // copied. Unchanged counts and an empty journal show that no part of the copy stayed and no hook
  // ran.
  EXPECT_THROW(platform::Instantiate(original), std::logic_error);
  EXPECT_EQ(world.Roots().size(), roots);
  EXPECT_EQ(world.AllComponents().size(), components);
  EXPECT_TRUE(Recorder::journal.empty());
  Frames(2);  // nothing half-made is left for the frame to run
  // One entry per frame from the original gives 2; a leftover copy of the root would raise it.
  EXPECT_EQ(std::count(Recorder::journal.begin(), Recorder::journal.end(), "root:frame"), 2);
}

}  // namespace
