// The JSON layer's own parts, which the program's files go through: the
// streaming writer, the read document's values, and where a fault lies.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/level/CheckedJson.h"
#include "engine/level/JsonDocument.h"

namespace {

using engine::level::JsonDocument;
using engine::level::JsonFault;
using engine::level::JsonView;
using engine::level::JsonWriter;

// The text must be complete as soon as the callback returns, since no closing or flushing call is
// made on the writer.
std::string Written(const std::function<void(JsonWriter&)>& write) {
  std::string out;
  JsonWriter writer(out);
  write(writer);
  return out;
}

TEST(JsonWriter, WritesCommasEscapesAndNumbersAsTracesHaveThem) {
  struct Case {
    const char* name;
    std::function<void(JsonWriter&)> write;
    std::string expected;
  };
  // JSON cannot express NaN or infinity, so the writer has to put null in their place to keep the
  // output readable.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"nested containers",
       [](JsonWriter& w) {
         // The callbacks give no commas or colons: the writer must place them itself, including
         // after an empty container.
         w.BeginObject().Key("a").BeginArray().Integer(1).BeginObject().EndObject().BeginArray().EndArray().EndArray();
         w.Key("b").Null().Key("c").Bool(false).EndObject();
       },
       R"({"a":[1,{},[]],"b":null,"c":false})"},
      {"escapes", [](JsonWriter& w) { w.String("q\"b\\n\nt\tr\r\x01/"); }, R"("q\"b\\n\nt\tr\r\u0001/")"},
      {"9 digits by default", [](JsonWriter& w) { w.Numbers({1.0 / 3.0, 0.5, -2, 1e21}); },
       "[0.333333333,0.5,-2,1e+21]"},
      {"12 digits when asked", [](JsonWriter& w) { w.Number(1.0 / 3.0, 12); }, "0.333333333333"},
      {"non-finite as null", [&](JsonWriter& w) { w.Numbers({nan, INFINITY, 1}); }, "[null,null,1]"},
      {"integers whole", [](JsonWriter& w) { w.BeginArray().Integer(-7).Integer(1LL << 40).EndArray(); },
       "[-7,1099511627776]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

TEST(JsonWriter, WhatItWritesReadsBack) {
  // Quotes, a backslash and control characters all need escaping. The space after \x1f ends the
  // hex escape, which would otherwise swallow the following "e". The text serves as key and as
  // value, so both ways of writing are covered.
  const std::string text = "line\none \"quoted\" \\ \x1f end";
  const std::string out = Written([&](JsonWriter& w) { w.BeginObject().Key(text).String(text).EndObject(); });
  const JsonDocument document = JsonDocument::Parse(out);
  const auto members = document.Root().Members();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].first, text);
  EXPECT_EQ(members[0].second.AsString(), text);
}

TEST(JsonDocument, ValuesOfEachKindAndOfTheWrongKind) {
  const JsonDocument document =
      JsonDocument::Parse(R"({"s":"x","n":-1.5,"i":3,"b":true,"z":null,"a":[1,"2"],"o":{"k":{}}})");
  const JsonView root = document.Root();
  ASSERT_EQ(root.GetKind(), JsonView::Kind::Object);
  EXPECT_EQ(root.Member("s")->AsString(), "x");
  EXPECT_EQ(root.Member("n")->AsNumber(), -1.5);
  EXPECT_EQ(root.Member("i")->AsNumber(), 3);
  EXPECT_TRUE(root.Member("b")->AsBool());
  EXPECT_EQ(root.Member("z")->GetKind(), JsonView::Kind::Null);
  EXPECT_EQ(root.Member("o")->Member("k")->Describe(), "an object");
  // An absent key gives an empty optional, unlike the key "z", which is present and holds null.
  EXPECT_FALSE(root.Member("missing").has_value());

  const auto items = root.Member("a")->Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].GetKind(), JsonView::Kind::String);
  // Of another kind: the empty value, never a throw.
  EXPECT_EQ(items[1].AsNumber(), 0);
  EXPECT_FALSE(root.Member("s")->AsBool());
  EXPECT_EQ(root.Member("n")->AsString(), "");
  EXPECT_TRUE(root.Member("s")->Items().empty());
  EXPECT_TRUE(root.Member("a")->Members().empty());
  // An array has no members, so looking one up gives an empty optional too.
  EXPECT_FALSE(root.Member("a")->Member("s").has_value());

  std::vector<std::string> keys;
  for (const auto& [key, value] : root.Members()) keys.emplace_back(key);
  // Members come in key order, not in the order of the text, which began with s, n, i.
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "i", "n", "o", "s", "z"}));
}

// Returns the fault that parsing must throw. If the text parses after all, ADD_FAILURE marks the
// test as failed and an empty fault lets the caller carry on; an ASSERT could not be used in a
// function that returns a value.
JsonFault FaultOf(const std::string& text) {
  try {
    JsonDocument::Parse(text);
  } catch (const JsonFault& fault) {
    return fault;
  }
  ADD_FAILURE() << "read: " << text;
  return JsonFault();
}

TEST(JsonDocument, AFaultSaysWhereFromTheByteOffset) {
  struct Case {
    std::string text;
    // Both count from 1, and the column counts bytes.
    size_t line, column;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"{\"a\": 1,\n  \"b\": tru }", 2, 11, "invalid literal"},
      {"{\"a\":[1,2}", 1, 10, "unexpected '}'"},
      {"[\"\xc3\xa9\xc3\xa9\", x]", 1, 10, "invalid literal"},  // bytes, not characters
      {"{\"n\":\n1e400}", 2, 1, "the number '1e400' is too large"},
      {"", 1, 1, "unexpected end of input"},
  };
  for (const Case& c : cases) {
    // In the first case the second line has "tru" in columns 8 to 10, and the fault lies at the
    // space in column 11. In the third, each accented letter takes two bytes, so x is in column
    // 10, not 8.
    const JsonFault fault = FaultOf(c.text);
    EXPECT_EQ(fault.line, c.line) << c.text;
    EXPECT_EQ(fault.column, c.column) << c.text;
    EXPECT_NE(fault.detail.find(c.detail), std::string::npos) << fault.detail;
    // The place is added when the message is put together, so a detail with its own would state it
    // twice.
    EXPECT_EQ(fault.detail.find("column"), std::string::npos) << "the detail holds no place: " << fault.detail;
    EXPECT_EQ(fault.message, "malformed JSON at line " + std::to_string(c.line) + ", column " +
                                 std::to_string(c.column) + ": " + fault.detail);
  }
  // Faults of well-formed text name the value, not a place in the text.
  const JsonFault repeated = FaultOf(R"({"a":[{"k":1,"k":2}]})");
  EXPECT_EQ(repeated.where, "a[0]");
  EXPECT_EQ(repeated.message, "the key 'k' appears twice");
  // Real columns start at 1, so 0 means that the fault has no position in the text.
  EXPECT_EQ(repeated.column, 0u);
}

}  // namespace
