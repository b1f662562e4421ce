/*
 * Checks when two listeners count as equal and what calling one does. Equality carries weight
 * because the event bus uses it to find the registrations to remove. One test compares pairs from
 * a table, and the other calls listeners whose operations take their argument in different ways.
 */
#include "messaging/Listener.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace Duoscope {
namespace {

// First and Second share a signature and an empty body, so nothing but their identity tells them
// apart.
struct Base {
  virtual ~Base() = default;
  void First() {}
  void Second() {}
  virtual void Overridable() {}
};

// On a Derived object both spellings of Overridable run this override, yet listeners built from
// them must differ.
struct Derived : Base {
  void Overridable() override {}
};

struct Adder {
  int32_t total = 0;
  void Add(int32_t amount) { total += amount; }
  void AddByReference(const int32_t& amount) { total += amount; }
};

TEST(Listener, EqualOnlyWithTheSameReceiverAndOperation) {
  Base a;
  Base b;
  Derived d;
  struct Case {
    const char* what;
    Listener<> first;
    Listener<> second;
    bool equal;
  };
  // The row with the derived and the base pointer shows that the object counts, not the static
  // type of the pointer to it.
  const Case cases[] = {
      {"built twice", Listener<>::Of(&a, &Base::First), MakeListener(&a, &Base::First), true},
      {"other operation", Listener<>::Of(&a, &Base::First), Listener<>::Of(&a, &Base::Second), false},
      {"other receiver", Listener<>::Of(&a, &Base::First), Listener<>::Of(&b, &Base::First), false},
      {"virtual operation", Listener<>::Of(&a, &Base::Overridable), Listener<>::Of(&a, &Base::Overridable), true},
      {"virtual and plain", Listener<>::Of(&a, &Base::Overridable), Listener<>::Of(&a, &Base::First), false},
      {"receiver as derived or base", Listener<>::Of(&d, &Base::First),
       Listener<>::Of(static_cast<Base*>(&d), &Base::First), true},
      {"override and base operation", Listener<>::Of(&d, &Derived::Overridable),
       Listener<>::Of(&d, &Base::Overridable), false},
      {"both empty", {}, {}, true},
      {"empty and set", {}, Listener<>::Of(&a, &Base::First), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.first == c.second, c.equal);
    // Compared both ways round, since a row may have an empty listener on one side only.
    EXPECT_EQ(c.second == c.first, c.equal);
  }
}

TEST(Listener, OperationsOfDifferentSignaturesDifferButBothCall) {
  Adder adder;
  const auto byValue = Listener<int32_t>::Of(&adder, &Adder::Add);
  const auto byReference = MakeListener(&adder, &Adder::AddByReference);
  // The payload type is deduced without const and reference, so both operations fit the same
  // listener type.
  static_assert(std::is_same_v<decltype(byReference), const Listener<int32_t>>);

  EXPECT_FALSE(byValue == byReference);
  byValue(2);
  byReference(5);
  Listener<int32_t>{}(100);  // an empty listener does nothing
  // 2 + 5 from the two calls; the 100 never arrives.
  EXPECT_EQ(adder.total, 7);
}

}  // namespace
}  // namespace Duoscope
