/*
 * Tests the type records that components fill in through Reflect: which members a record lists,
 * with which flags, and how values are read and written through it. StaticType() gives the record,
 * FindMember picks a member, and the member's get and set work on a live object. Gauge offers
 * fields, properties, an enum, a list and an object reference for this. The small classes further
 * down check the hook mask, which records the hooks a class overrides.
 */
#include <gtest/gtest.h>

#include "engine/core/Recorder.h"
#include "support/TestWorld.h"

namespace {

using platform::MemberInfo;
using platform::TypeInfo;
using platform::Value;
using platform::ValueKind;

// A class with every kind of member the registry describes.
class Gauge : public platform::Component {
  DUOSCOPE_COMPONENT(Gauge, platform::Component)
 public:
  enum class Mode : int32_t { Off = 0, Slow = 1, Fast = 2 };
  DUOSCOPE_ENUM_NAMES(Mode, Off, Slow, Fast)

  float level = 0.5f;
  Mode mode = Mode::Slow;
  std::vector<Mode> sequence;
  platform::Ref<platform::Transform> pointer;
  float Limit() const { return _limit; }
  // The check comes before the assignment, so a refused value leaves the old limit in place.
  void SetLimit(float limit) {
    if (limit < 0) throw std::invalid_argument("a limit is never negative");
    _limit = limit;
  }
  int OldCount() const { return _oldCount; }
  void SetOldCount(int count) { _oldCount = count; }
  // Computed on each read from level and _limit, which is why it is registered without a setter.
  bool IsFull() const { return level >= _limit; }

 private:
  float _limit = 1;
  int _oldCount = 0;
  bool _touched = false;
};
DUOSCOPE_DEFINE_COMPONENT(Gauge)
void Gauge::Reflect(platform::TypeBuilder<Gauge>& type) {
  // Registration order becomes the order of type.members, and the table in the first test relies
  // on it. _limit and _oldCount are not registered themselves; they are reached through their
  // properties, so the rule in SetLimit also holds for writes made by reflection.
  type.Field("level", &Gauge::level)
      .Field("mode", &Gauge::mode)
      .Field("sequence", &Gauge::sequence)
      .Field("pointer", &Gauge::pointer)
      .Property("Limit", &Gauge::Limit, &Gauge::SetLimit)
      .Property("OldCount", &Gauge::OldCount, &Gauge::SetOldCount, platform::member::kObsolete)
      .ReadOnlyProperty("IsFull", &Gauge::IsFull)
      .Field("_touched", &Gauge::_touched, platform::member::kPrivate);
}

class Reflection : public testing_support::TestWorld {};

TEST_F(Reflection, ARecordDescribesEachMemberOfItsClass) {
  const TypeInfo& type = Gauge::StaticType();
  EXPECT_EQ(type.name, "Gauge");
  EXPECT_EQ(type.base, &platform::Component::StaticType());
  EXPECT_EQ(platform::TypeRegistry::Find("Gauge"), &type);

  struct Expected {
    const char* name;
    platform::MemberKind kind;
    ValueKind valueKind;
    bool isPublic, writable, obsolete, serialized;
  };
  using platform::MemberKind;
  // The last column is true for the public fields alone: the three properties and the private
  // field are not serialised.
  const Expected expected[] = {
      {"level", MemberKind::Field, ValueKind::Float, true, true, false, true},
      {"mode", MemberKind::Field, ValueKind::Enum, true, true, false, true},
      {"sequence", MemberKind::Field, ValueKind::List, true, true, false, true},
      {"pointer", MemberKind::Field, ValueKind::ObjectRef, true, true, false, true},
      {"Limit", MemberKind::Property, ValueKind::Float, true, true, false, false},
      {"OldCount", MemberKind::Property, ValueKind::Int, true, true, true, false},
      {"IsFull", MemberKind::Property, ValueKind::Bool, true, false, false, false},
      {"_touched", MemberKind::Field, ValueKind::Bool, false, true, false, false},
  };
  // The loop indexes members by the size of expected, so a mismatch has to end the test here.
  ASSERT_EQ(type.members.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const MemberInfo& m = type.members[i];
    const Expected& e = expected[i];
    EXPECT_EQ(m.name, e.name);
    EXPECT_EQ(m.declaringType, &type) << e.name;
    EXPECT_EQ(m.kind, e.kind) << e.name;
    EXPECT_EQ(m.valueKind, e.valueKind) << e.name;
    EXPECT_EQ(m.isPublic, e.isPublic) << e.name;
    EXPECT_EQ(m.writable, e.writable) << e.name;
    EXPECT_EQ(m.obsolete, e.obsolete) << e.name;
    EXPECT_EQ(m.serialized, e.serialized) << e.name;
  }
  // The lookup goes on into the base class: Gauge registers no "enabled", and the record found
  // names Component as its declarer. An unknown name gives null.
  EXPECT_EQ(type.FindMember("enabled")->declaringType, &platform::Component::StaticType());
  EXPECT_EQ(type.FindMember("missing"), nullptr);
}

TEST_F(Reflection, MembersReadAndWriteTypedValues) {
  Gauge& gauge = platform::SceneObject::Create("g").AddComponent<Gauge>();
  platform::Transform& needle = platform::SceneObject::Create("needle").GetTransform();
  const TypeInfo& type = Gauge::StaticType();

  type.FindMember("level")->set(gauge, Value(2.0f));
  EXPECT_EQ(gauge.level, 2.0f);
  // An enum member accepts a plain int32_t, here 2 for Fast, but reads back as an EnumValue.
  type.FindMember("mode")->set(gauge, Value(int32_t{2}));
  EXPECT_EQ(gauge.mode, Gauge::Mode::Fast);
  const Value mode = type.FindMember("mode")->get(gauge);
  ASSERT_TRUE(mode.Is<platform::EnumValue>());
  EXPECT_EQ(mode.As<platform::EnumValue>().value, 2);
  EXPECT_EQ(type.FindMember("mode")->enumNames.size(), 3u);

  // The list arrives as separate Values and is converted element by element: 0 to Off, 2 to Fast.
  type.FindMember("sequence")->set(gauge, Value(Value::List{Value(int32_t{0}), Value(int32_t{2})}));
  EXPECT_EQ(gauge.sequence, (std::vector<Gauge::Mode>{Gauge::Mode::Off, Gauge::Mode::Fast}));

  type.FindMember("pointer")->set(gauge, Value(platform::Ref<platform::Object>(needle)));
  EXPECT_EQ(gauge.pointer.Get(), &needle);
  // An object of the wrong class does not fit the member.
  EXPECT_THROW(type.FindMember("pointer")->set(gauge, Value(platform::Ref<platform::Object>(gauge))),
               std::invalid_argument);
  // Kinds are not converted into each other here: a bool is refused for a float member.
  EXPECT_THROW(type.FindMember("level")->set(gauge, Value(true)), std::invalid_argument);

  // Properties run their rules.
  EXPECT_THROW(type.FindMember("Limit")->set(gauge, Value(-1.0f)), std::invalid_argument);
  // With level at 2 from the earlier write and the limit now at 1.5, IsFull reads true below.
  type.FindMember("Limit")->set(gauge, Value(1.5f));
  EXPECT_EQ(gauge.Limit(), 1.5f);
  EXPECT_TRUE(type.FindMember("IsFull")->get(gauge).As<bool>());
  // A read-only property has an empty set function, so a caller can test for it before writing.
  EXPECT_FALSE(type.FindMember("IsFull")->set);
}

// Hooks are called only for classes that override them, wherever the override
// sits in the class tree and whatever its access.
class PrivateFrame : public platform::Component {
  DUOSCOPE_COMPONENT(PrivateFrame, platform::Component)
 private:
  // The body is empty because the override alone decides the hook bit.
  void OnFrame() override {}
};
// Has no override of its own; its bit comes from the private one in the base class.
class InheritsPrivateFrame final : public PrivateFrame {
  DUOSCOPE_COMPONENT(InheritsPrivateFrame, PrivateFrame)
};
class NoHooks final : public platform::Component {
  DUOSCOPE_COMPONENT(NoHooks, platform::Component)
};
DUOSCOPE_DEFINE_COMPONENT(PrivateFrame)
DUOSCOPE_DEFINE_COMPONENT(InheritsPrivateFrame)
DUOSCOPE_DEFINE_COMPONENT(NoHooks)
void PrivateFrame::Reflect(platform::TypeBuilder<PrivateFrame>&) {}
void InheritsPrivateFrame::Reflect(platform::TypeBuilder<InheritsPrivateFrame>&) {}
void NoHooks::Reflect(platform::TypeBuilder<NoHooks>&) {}

TEST(ReflectionHooks, OverriddenHooksAreFoundThroughTheClassTree) {
  namespace h = platform::hooks;
  EXPECT_EQ(NoHooks::StaticType().hooks, 0u);
  EXPECT_EQ(PrivateFrame::StaticType().hooks, h::kFrame);
  EXPECT_EQ(InheritsPrivateFrame::StaticType().hooks, h::kFrame);
  // Compared for equality, so a stray bit fails too. Recorder also journals create, enable and
  // start calls, and the mask shows no further bits for them.
  EXPECT_EQ(testing_support::Recorder::StaticType().hooks, h::kPhysicsStep | h::kFrame | h::kAfterFrame);
}

}  // namespace
