#include "engine/core/Context.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/screen.h"
#include "platform/tween.h"

namespace {

using engine::Context;
using engine::ContextScope;
using platform::Screen;
using platform::SceneObject;

// One game's worth of engine in its own context: a world, a box to hit and a
// tween that moves it along x.
struct Game {
  explicit Game(Context& context, float boxX) : context(context) {
    ContextScope use(context);
    world = std::make_unique<engine::World>();
    SceneObject& object = SceneObject::Create("box");
    object.GetTransform().SetPosition({boxX, 0, 5});
    object.AddComponent<platform::BoxCollider>();
    box = object;
    platform::Tween::Position(object.GetTransform(), {boxX + 10, 0, 5}, 1.0f).SetEase(platform::Ease::Linear);
  }
  ~Game() {
    ContextScope use(context);
    world.reset();
  }
  bool HitsAt(float x) {
    ContextScope use(context);
    platform::RaycastHit hit;
    return platform::Physics::Raycast({x, 0, 0}, {0, 0, 1}, hit);
  }
  float BoxX() {
    ContextScope use(context);
    return box->GetTransform().Position().x;
  }

  Context& context;
  std::unique_ptr<engine::World> world;
  platform::Ref<SceneObject> box;
};

TEST(Contexts, TwoContextsStepIndependently) {
  Context first;
  Context second;
  Game a(first, 0.0f);
  Game b(second, 100.0f);
  {
    ContextScope use(first);
    Screen::SetSize(320, 200);
    platform::Layers::SetLayerName(20, "Only first");
  }
  a.world->StepFrames(30, 1.0 / 60.0);  // half the tween
  b.world->StepFrames(6, 1.0 / 60.0);

  EXPECT_NEAR(a.BoxX(), 5.0f, 1e-3f);
  EXPECT_NEAR(b.BoxX(), 101.0f, 1e-3f);
  EXPECT_NEAR(a.world->TimeSinceStart(), 0.5, 1e-9);
  EXPECT_NEAR(b.world->TimeSinceStart(), 0.1, 1e-9);
  // Each query sees its own context's collider only.
  EXPECT_TRUE(a.HitsAt(5.0f));
  EXPECT_FALSE(a.HitsAt(101.0f));
  EXPECT_TRUE(b.HitsAt(101.0f));
  EXPECT_FALSE(b.HitsAt(5.0f));
  {
    ContextScope use(second);
    EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
    EXPECT_EQ(platform::Layers::LayerToName(20), "");
    // A handle from the other context names nothing here.
    EXPECT_FALSE(a.box);
    EXPECT_TRUE(b.box);
    EXPECT_EQ(engine::World::Current(), b.world.get());
  }
  ContextScope use(first);
  EXPECT_EQ(Screen::Width(), 320);
  EXPECT_EQ(platform::Layers::LayerToName(20), "Only first");
  EXPECT_EQ(engine::World::Current(), a.world.get());
}

TEST(Contexts, QueriesReachTheWorldThatIsThereNow) {
  Context context;
  {
    Game a(context, 0.0f);
    EXPECT_TRUE(a.HitsAt(0.0f));
  }
  {
    // The world is gone, and its physics with it.
    ContextScope use(context);
    platform::RaycastHit hit;
    EXPECT_FALSE(platform::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  }
  Game b(context, 50.0f);
  EXPECT_TRUE(b.HitsAt(50.0f));
  EXPECT_FALSE(b.HitsAt(0.0f));
  // Contexts made one after another, likely in the same place.
  for (int i = 0; i < 3; ++i) {
    Context next;
    Game game(next, 10.0f * i);
    EXPECT_TRUE(game.HitsAt(10.0f * i));
    EXPECT_FALSE(game.HitsAt(10.0f * i + 5.0f));
  }
  EXPECT_TRUE(b.HitsAt(50.0f));
}

TEST(Contexts, OneWorldRunsInEachContext) {
  Context context;
  ContextScope use(context);
  engine::World world;
  EXPECT_THROW(engine::World{}, std::logic_error);
  Context other;
  ContextScope useOther(other);
  EXPECT_NO_THROW(engine::World{});
}

class Counted : public platform::DataObject {
 public:
  explicit Counted(int& gone) : _gone(gone) {}
  ~Counted() override { ++_gone; }

 private:
  int& _gone;
};

TEST(Contexts, AContextFreesItsDataObjectsAndGivesBackTheOneBefore) {
  int gone = 0;
  Context* before = &Context::Current();
  {
    engine::ScopedContext scoped;
    EXPECT_EQ(&Context::Current(), &scoped.Get());
    platform::CreateDataObject<Counted>(gone);
    EXPECT_NE(platform::FindDataObject<Counted>(), nullptr);
  }
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(&Context::Current(), before);
  EXPECT_EQ(platform::FindDataObject<Counted>(), nullptr);
}

// A fixture's context takes the screen size it set away with it, even when
// the test stops at a failed assertion.
void SetTheScreenSizeThenFail() {
  engine::ScopedContext scoped;
  Screen::SetSize(7, 9);
  ASSERT_EQ(Screen::Width(), 0) << "failing on purpose";
}

TEST(Contexts, TheScreenSizeComesBackAfterAFailedAssertion) {
  const int width = Screen::Width();
  const int height = Screen::Height();
  EXPECT_FATAL_FAILURE(SetTheScreenSizeThenFail(), "failing on purpose");
  EXPECT_EQ(Screen::Width(), width);
  EXPECT_EQ(Screen::Height(), height);
}

}  // namespace
