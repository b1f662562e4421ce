/*
 * Drives the event bus through its public calls and compares what the receivers recorded. Untyped
 * probes append their names to one shared log, which shows the order of calls, while typed
 * receivers store each payload, which shows value and count. The fixture supplies the bus and
 * destroys it after each test. Receivers are mostly locals of a test, so a name used again with
 * the same payload kind could reach one that no longer exists. The last test does without the
 * fixture because it needs a moment with no bus at all.
 */
#include "messaging/EventManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Destruction.h"
#include "engine/core/World.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace messaging_test {

// Stands in for a component sent as an any-object payload.
class PartLike : public platform::DataObject {};
// Unrelated to PartLike, so casting a PartLike to it must give an empty reference. Both classes
// need their named namespace: one expected error text spells out messaging_test::PartLike.
class OtherThing : public platform::DataObject {};

}  // namespace messaging_test

namespace Duoscope {
namespace {

using messaging_test::OtherThing;
using messaging_test::PartLike;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes its name to a shared log when called; runs its one-shot action after that.
struct Probe {
  Probe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  std::vector<std::string>* log;
  std::string name;
  // Empty in a probe that only records.
  std::function<void()> action;

  void On() {
    log->push_back(name);
    // The exchange empties the member before the call, so an action that raises the same event
    // again finds nothing to run and the recursion ends after one level.
    if (action) std::exchange(action, nullptr)();
  }
  // Builds a new listener on each call. Registering with one and unregistering with another works
  // because listeners compare by receiver and operation.
  Listener<> Untyped() { return MakeListener(this, &Probe::On); }
};

// Keeps every payload it receives.
template <class S>
struct Receiver {
  std::vector<S> received;
  void On(S value) { received.push_back(std::move(value)); }
  Listener<S> Typed() { return MakeListener(this, &Receiver::On); }
};

// A receiver that the engine owns and can destroy.
class ObjectProbe : public platform::DataObject {
 public:
  // Points to a counter outside the object, which can still be read once the object is destroyed
  // and freed. Set it before the first call, as On() does not check it.
  int* calls = nullptr;
  void On() { ++*calls; }
};

class EventManagerTest : public ::testing::Test {
 protected:
  // Each test uses its own event names; the typed buses outlive this.
  void TearDown() override { platform::Destroy(EventManager::Instance()); }

  // Bound when gtest constructs the fixture, which it does anew for each test. The reference is
  // good until TearDown() destroys the bus.
  EventManager& bus = *EventManager::Instance();
  std::vector<std::string> log;
};

TEST_F(EventManagerTest, ADuplicateRegistrationIsCalledTwiceAndOneStopRemovesBoth) {
  Probe twice{&log, "twice"};
  Probe other{&log, "other"};
  bus.StartListening("Dup", twice.Untyped());
  bus.StartListening("Dup", other.Untyped());
  bus.StartListening("Dup", twice.Untyped());
  bus.TriggerEvent("Dup");
  // Calls follow the order of registration, and a duplicate keeps its own place instead of being
  // merged with the first.
  EXPECT_THAT(log, ElementsAre("twice", "other", "twice"));

  log.clear();
  bus.StopListening("Dup", Listener<>::Of(&twice, &Probe::On));  // built anew, still equal
  bus.TriggerEvent("Dup");
  EXPECT_THAT(log, ElementsAre("other"));

  // The same rules for a typed event: 5 arrives twice, one stop removes both entries, and 6 adds
  // nothing to the list.
  Receiver<int32_t> ints;
  bus.StartListening<int32_t>("Dup", ints.Typed());
  bus.StartListening<int32_t>("Dup", ints.Typed());
  bus.TriggerEvent<int32_t>("Dup", 5);
  EXPECT_THAT(ints.received, ElementsAre(5, 5));
  bus.StopListening<int32_t>("Dup", ints.Typed());
  bus.TriggerEvent<int32_t>("Dup", 6);
  EXPECT_THAT(ints.received, ElementsAre(5, 5));
}

TEST_F(EventManagerTest, AnEventWithoutListenersStaysQuietAndIsReused) {
  Probe probe{&log, "probe"};
  // These four calls carry no expectation of their own: they must simply not throw. The log check
  // at the end also shows that the probe was not called here.
  bus.StopListening("Never", probe.Untyped());
  bus.TriggerEvent("Never");
  bus.TriggerEvent<bool>("Never", true);
  bus.StopListening<float>("Never", Receiver<float>{}.Typed());

  bus.StartListening("Again", probe.Untyped());
  bus.TriggerEvent("Again");
  bus.StopListening("Again", probe.Untyped());
  bus.StopListening("Again", probe.Untyped());  // not registered any more: nothing
  bus.TriggerEvent("Again");
  bus.StartListening("Again", probe.Untyped());
  bus.TriggerEvent("Again");
  // Three raises but two entries, since the middle raise fell between the stop and the new
  // registration.
  EXPECT_THAT(log, ElementsAre("probe", "probe"));
}

TEST_F(EventManagerTest, ChangesDuringADispatchTakeEffectFromTheNextOne) {
  Probe first{&log, "first"};
  Probe second{&log, "second"};
  Probe third{&log, "third"};
  // Removes a listener that is still waiting for its turn and adds a new one. The running dispatch
  // keeps to the list it started with, so second is still called and third is not. The next raise
  // finds third alone.
  first.action = [&] {
    bus.StopListening("Mut", first.Untyped());
    bus.StopListening("Mut", second.Untyped());
    bus.StartListening("Mut", third.Untyped());
  };
  bus.StartListening("Mut", first.Untyped());
  bus.StartListening("Mut", second.Untyped());

  bus.TriggerEvent("Mut");
  EXPECT_THAT(log, ElementsAre("first", "second"));
  log.clear();
  bus.TriggerEvent("Mut");
  EXPECT_THAT(log, ElementsAre("third"));
}

TEST_F(EventManagerTest, ADispatchStartedInsideAnotherSeesTheChangesMadeBeforeIt) {
  Probe outer{&log, "outer"};
  Probe plain{&log, "plain"};
  Probe added{&log, "added"};
  outer.action = [&] {
    bus.StartListening("Nest", added.Untyped());
    bus.TriggerEvent("Nest");
  };
  bus.StartListening("Nest", outer.Untyped());
  bus.StartListening("Nest", plain.Untyped());

  bus.TriggerEvent("Nest");
  // The first outer comes from the outer dispatch. Its action adds a listener and raises the event
  // again, which logs outer, plain, added. The outer dispatch then goes on with its own older
  // list, so it logs plain and leaves out added.
  EXPECT_THAT(log, ElementsAre("outer", "outer", "plain", "added", "plain"));
  log.clear();
  bus.TriggerEvent("Nest");
  EXPECT_THAT(log, ElementsAre("outer", "plain", "added"));
}

TEST_F(EventManagerTest, UntypedEventsAndEachPayloadKindHaveTheirOwnNames) {
  Probe untyped{&log, "untyped"};
  Receiver<bool> bools;
  Receiver<int32_t> ints;
  Receiver<float> floats;
  Receiver<platform::Ref<platform::SceneObject>> sceneObjects;
  Receiver<platform::Ref<platform::Object>> objects;
  bus.StartListening("A", untyped.Untyped());
  bus.StartListening<bool>("A", bools.Typed());
  bus.StartListening<int32_t>("A", ints.Typed());
  bus.StartListening<float>("A", floats.Typed());
  bus.StartListening<platform::SceneObject>("A", sceneObjects.Typed());
  bus.StartListening<platform::Object>("A", objects.Typed());
  // Sizes in a fixed order: untyped, bool, int32_t, float, scene object, any object. Each raise
  // below must increase exactly one of them by one.
  auto counts = [&] {
    return std::vector<size_t>{log.size(),           bools.received.size(),        ints.received.size(),
                               floats.received.size(), sceneObjects.received.size(), objects.received.size()};
  };

  bus.TriggerEvent("A");
  EXPECT_THAT(counts(), ElementsAre(1, 0, 0, 0, 0, 0));
  bus.TriggerEvent<bool>("A", true);
  EXPECT_THAT(counts(), ElementsAre(1, 1, 0, 0, 0, 0));
  bus.TriggerEvent<int32_t>("A", 1);
  EXPECT_THAT(counts(), ElementsAre(1, 1, 1, 0, 0, 0));
  bus.TriggerEvent<float>("A", 1.0f);
  EXPECT_THAT(counts(), ElementsAre(1, 1, 1, 1, 0, 0));
  // The template argument picks the listeners, not the value: this null and the next one go to
  // different receivers. A null payload is delivered like any other.
  bus.TriggerEvent<platform::SceneObject>("A", nullptr);
  EXPECT_THAT(counts(), ElementsAre(1, 1, 1, 1, 1, 0));
  bus.TriggerEvent<platform::Object>("A", nullptr);
  EXPECT_THAT(counts(), ElementsAre(1, 1, 1, 1, 1, 1));
}

// Registers, sends `value`, unregisters and sends again, all with payload kind T.
template <class T>
void ExpectDeliveredUnchangedUntilStopped(EventManager& bus, const std::string& name, EventManager::Payload<T> value) {
  Receiver<EventManager::Payload<T>> receiver;
  bus.StartListening<T>(name, receiver.Typed());
  bus.TriggerEvent<T>(name, value);
  bus.StopListening<T>(name, receiver.Typed());
  bus.TriggerEvent<T>(name, value);
  // An ASSERT, because the next line reads element 0 and must not run on an empty list. A count of
  // 2 would mean that the stop had no effect.
  ASSERT_EQ(receiver.received.size(), 1u);
  // Compared without tolerance, for float as well.
  EXPECT_TRUE(receiver.received[0] == value);
}

TEST_F(EventManagerTest, EachPayloadKindArrivesUnchanged) {
  engine::World world;
  auto& sceneObject = platform::SceneObject::Create("Sent");
  auto& object = platform::CreateDataObject<PartLike>();

  // A payload of false must be delivered, not taken for a missing one. The int32_t row uses the
  // lowest value of its range, and 0.1f would not survive a passage through an integer.
  ExpectDeliveredUnchangedUntilStopped<bool>(bus, "Kind.bool", false);
  ExpectDeliveredUnchangedUntilStopped<int32_t>(bus, "Kind.int", std::numeric_limits<int32_t>::min());
  ExpectDeliveredUnchangedUntilStopped<float>(bus, "Kind.float", 0.1f);
  ExpectDeliveredUnchangedUntilStopped<platform::SceneObject>(bus, "Kind.sceneObject", &sceneObject);
  ExpectDeliveredUnchangedUntilStopped<platform::Object>(bus, "Kind.object", &object);
  platform::Destroy(object);
}

TEST_F(EventManagerTest, AComponentSentAsAnyObjectCastsBack) {
  auto& part = platform::CreateDataObject<PartLike>();
  Receiver<platform::Ref<platform::Object>> receiver;
  bus.StartListening<platform::Object>("Selected", receiver.Typed());

  bus.TriggerEvent<platform::Object>("Selected", platform::Ref<platform::Object>(part));

  ASSERT_EQ(receiver.received.size(), 1u);
  // Refers into the receiver's vector, so nothing may be sent to this receiver while the reference
  // is in use.
  const platform::Ref<platform::Object>& param = receiver.received[0];
  EXPECT_EQ(param.As<PartLike>().Get(), &part);
  EXPECT_FALSE(param.As<OtherThing>());
  platform::Destroy(part);
  // The stored reference does not keep the part alive: after the destruction the same cast comes
  // out empty.
  EXPECT_FALSE(param.As<PartLike>());
}

TEST_F(EventManagerTest, UnsupportedPayloadTypesThrowAndReachNoListener) {
  Receiver<float> floats;
  Receiver<int32_t> ints;
  Receiver<platform::Ref<platform::Object>> objects;
  // Listeners of the nearest supported kinds share the name, so a double turned into a float, or a
  // uint32_t into an int32_t, would show up in their lists.
  bus.StartListening<float>("U", floats.Typed());
  bus.StartListening<int32_t>("U", ints.Typed());
  bus.StartListening<platform::Object>("U", objects.Typed());
  auto& part = platform::CreateDataObject<PartLike>();
  Receiver<double> doubles;

  // Pairs the full error text with the call that must raise it. Raising, starting and stopping all
  // reject an unsupported type. PartLike is rejected although it is an object: it has to be sent
  // as platform::Object, as the test above does.
  const std::pair<std::string, std::function<void()>> cases[] = {
      // libstdc++'s spelling of std::string
      {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > is not suported",
       [&] { bus.TriggerEvent<std::string>("U", "text"); }},
      {"double is not suported", [&] { bus.TriggerEvent<double>("U", 1.0); }},
      {"double is not suported", [&] { bus.StartListening<double>("U", doubles.Typed()); }},
      {"unsigned int is not suported", [&] { bus.TriggerEvent<uint32_t>("U", 1u); }},
      {"unsigned int is not suported", [&] { bus.StopListening<uint32_t>("U", Receiver<uint32_t>{}.Typed()); }},
      {"messaging_test::PartLike is not suported",
       [&] { bus.TriggerEvent<PartLike>("U", platform::Ref<PartLike>(part)); }},
  };
  for (const auto& [message, call] : cases) {
    SCOPED_TRACE(message);
    // StrEq compares the whole text, so a change to the wording of the message has to be made in
    // the table too.
    EXPECT_THAT(call, ::testing::ThrowsMessage<platform::NotSupportedError>(::testing::StrEq(message)));
  }
  EXPECT_THAT(floats.received, IsEmpty());
  EXPECT_THAT(ints.received, IsEmpty());
  EXPECT_THAT(objects.received, IsEmpty());
  platform::Destroy(part);
}

TEST_F(EventManagerTest, AListenerWhoseReceiverWasDestroyedIsSkipped) {
  int goneCalls = 0;
  int liveCalls = 0;
  auto& gone = platform::CreateDataObject<ObjectProbe>();
  auto& live = platform::CreateDataObject<ObjectProbe>();
  gone.calls = &goneCalls;
  live.calls = &liveCalls;
  bus.StartListening("Gone", MakeListener(&gone, &ObjectProbe::On));
  // Registered after the doomed one, so the dispatch must pass over a dead receiver and carry on,
  // not end there.
  bus.StartListening("Gone", MakeListener(&live, &ObjectProbe::On));

  platform::Destroy(gone);
  // Has to come before the raise: with the memory released, the bus cannot learn of the
  // destruction by looking into the receiver itself.
  engine::FreeDestroyedObjects();  // its memory is gone as well
  bus.TriggerEvent("Gone");

  EXPECT_EQ(goneCalls, 0);
  EXPECT_EQ(liveCalls, 1);
  platform::Destroy(live);
}

TEST(EventManagerSingleton, AnExistingBusIsTakenAndInitialisedBeforeUse) {
  // Instance() creates a bus if there is none, so this line leaves no live bus in either case, and
  // the one created next is the only candidate.
  platform::Destroy(EventManager::Instance());
  auto& existing = platform::CreateDataObject<EventManager>();
  // Creating the object does not initialise it, and using it in that state throws.
  EXPECT_THROW(existing.TriggerEvent("Early"), platform::MissingReferenceError);

  // This read finds the object and initialises it, which is why the same calls work from here on.
  ASSERT_EQ(EventManager::Instance(), &existing);
  std::vector<std::string> log;
  Probe probe{&log, "probe"};
  existing.StartListening("Early", probe.Untyped());
  existing.TriggerEvent("Early");
  EXPECT_THAT(log, ElementsAre("probe"));
  // No fixture here, so the test removes its bus itself.
  platform::Destroy(existing);
}

}  // namespace
}  // namespace Duoscope
