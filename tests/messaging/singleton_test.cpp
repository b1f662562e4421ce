/*
 * Checks how a singleton comes into being: Instance() takes an object that already exists or
 * creates one, and initialises it once. Counters in the test types record how often Initialize()
 * ran. Instances live for the whole process, so the fixture destroys them after each test.
 */
#include "messaging/Singleton.h"

#include <gtest/gtest.h>

#include "platform/object.h"

namespace Duoscope {
namespace {

// One singleton type per test, so the process-wide instances never meet.
template <int N>
class TestSingleton : public Singleton<TestSingleton<N>> {
 public:
  void Initialize() override { ++initializeCalls; }
  int initializeCalls = 0;
};

// Calls the base version too, so a single initialisation raises both counters to 1. If the base
// version alone ran, the derived counter would stay at 0.
class DerivedSingleton : public TestSingleton<3> {
 public:
  void Initialize() override {
    ++derivedInitializeCalls;
    TestSingleton<3>::Initialize();
  }
  int derivedInitializeCalls = 0;
};

class SingletonTest : public ::testing::Test {
 protected:
  // A test that uses a new number needs a line here, or its instance stays behind.
  void TearDown() override {
    DestroyAll<TestSingleton<1>>();
    DestroyAll<TestSingleton<2>>();
    DestroyAll<TestSingleton<3>>();
    DestroyAll<TestSingleton<4>>();
  }

  // Destroys one object per round and searches again. The loop ends because the search does not
  // return objects already destroyed.
  template <class T>
  static void DestroyAll() {
    while (T* object = platform::FindDataObject<T>()) platform::Destroy(object);
  }
};

TEST_F(SingletonTest, ReadingTwiceGivesOneInstanceInitialisedOnce) {
  auto* first = TestSingleton<1>::Instance();
  auto* second = TestSingleton<1>::Instance();

  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->initializeCalls, 1);
  EXPECT_EQ(platform::FindDataObject<TestSingleton<1>>(), first);  // an engine-managed data object
}

TEST_F(SingletonTest, AnExistingObjectOfTheTypeOrADerivedOneIsTakenAndInitialised) {
  auto& exact = platform::CreateDataObject<TestSingleton<2>>();
  // Still 0: creating the object does not initialise it, the first read through Instance() does.
  EXPECT_EQ(exact.initializeCalls, 0);
  EXPECT_EQ(TestSingleton<2>::Instance(), &exact);
  EXPECT_EQ(exact.initializeCalls, 1);

  auto& derived = platform::CreateDataObject<DerivedSingleton>();
  EXPECT_EQ(TestSingleton<3>::Instance(), &derived);
  EXPECT_EQ(derived.derivedInitializeCalls, 1);  // the concrete override ran
  EXPECT_EQ(derived.initializeCalls, 1);
}

TEST_F(SingletonTest, ADestroyedInstanceIsReplacedByAFreshOneOnTheNextRead) {
  auto* first = TestSingleton<4>::Instance();
  // Read before the destruction and compared by id, because a new object could be given the old
  // address.
  const platform::ObjectId firstId = first->Id();
  platform::Destroy(first);

  auto* second = TestSingleton<4>::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->Id() == firstId);
  EXPECT_FALSE(second->IsDestroyed());
  EXPECT_EQ(second->initializeCalls, 1);

  // A further read keeps the replacement and does not initialise it again.
  EXPECT_EQ(TestSingleton<4>::Instance(), second);
  EXPECT_EQ(second->initializeCalls, 1);
}

}  // namespace
}  // namespace Duoscope
