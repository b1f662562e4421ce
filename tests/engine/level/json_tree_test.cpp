// The levels' flat JSON tree against the checked reader: it must take exactly
// the text that reader takes, read it to the same values, and refuse the rest
// with that reader's fault.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/level/CheckedJson.h"
#include "engine/level/JsonTree.h"

namespace {

using engine::level::JsonFault;
using engine::level::JsonTree;
using engine::level::JsonValue;

// The value written in the tree's own order of members, as the library writes it in its own.
std::string Written(const JsonValue& v) {
  // Scalars go straight to dump(); containers are walked by iterator, so the comparison below also
  // covers the order in which the tree hands out its members and the keys it gives for them.
  if (!v.is_array() && !v.is_object()) return v.dump();
  std::string out(1, v.is_array() ? '[' : '{');
  for (const JsonValue& item : v) {
    // The opening bracket is the one character already there, and each written item adds at least
    // one more, so a size above 1 means an item came before.
    if (out.size() > 1) out += ',';
    if (v.is_object()) out += engine::level::DumpString(item.key()) + ":";
    out += Written(item);
  }
  out += v.is_array() ? ']' : '}';
  return out;
}

// Arrays inside arrays with nothing in the innermost: Nested(2) gives "[[]]". The table uses both
// sides of the depth limit, 128 taken and 129 refused.
std::string Nested(int depth) {
  const auto count = static_cast<size_t>(depth);
  return std::string(count, '[') + std::string(count, ']');
}

TEST(JsonTree, TakesWhatTheCheckedReaderTakesAndRefusesTheRestWithItsFault) {
  const std::vector<std::string> texts = {
      // Taken.
      R"({"b": [1, {"x": null}], "a": true, "c": "s"})",
      " \t\r\n[false, -0, 0, 1.5e3, 1E-2, 0.1, -12, 3]\n",
      R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20ac\ud83d\ude00", "\u0000", "caf\u00E9 x"])",
      "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xed\x9f\xbf\xf4\x8f\xbf\xbf\"]",
      "[-9223372036854775808, 9223372036854775807, 18446744073709551615, 18446744073709551616]",
      "[-9223372036854775809, 1e-400, 2.2250738585072011e-308, 1.7976931348623157e308]",
      "\xEF\xBB\xBF{\"with\": \"a byte order mark\"}",
      R"({"z": 1, "\u00e9": 2, "": 3, "Z": 4, "a\u0000b": 5, "ab": 6, "a": 7, "k1": 8, "k2": 9, "k10": 10})",
      "\"top\"", "12", "null", "{}", "[]", "[[], {}, [{}]]",
      Nested(128),
      // Refused.
      "", " ", "[1,]", R"({"a":1,})", "[01]", "[1.]", "[.5]", "[-]", "[+1]", "[1e]", "[1e+]", "[tru]", "[nul]",
      "[NaN]", "[Infinity]", "[1e400]", "[-1e400]", "['a']", "\"open", "[\"tab\there\"]", R"(["\x"])",
      R"(["\udc00"])", R"(["\ud800"])", R"(["\ud800\u0041"])", R"(["\u12g4"])", R"(["\u12"])",
      "[\"\xc0\x80\"]", "[\"\xed\xa0\x80\"]", "[\"\xf4\x90\x80\x80\"]", "[\"\xf5\x80\x80\x80\"]", "[\"\xe2\x82\"]",
      "[\"\x80\"]", "[\"\xe0\x9f\xbf\"]", "[\"\xf0\x8f\xbf\xbf\"]", R"({"k": 1, "k": 2})",
      R"({"a": [{"k": 1, "b": 0, "k": 2}]})", R"({"a": 1, "\u0061": 2})", "{1: 2}", R"({"a" 1})", "1 2", "{} x",
      "\xEF\xBB", "\xEF\xBB\xBF", "// note\n{}", "[1] /* note */", Nested(129), "[1, 2", "{\"a\": [1, {\"b\": }]}",
  };
  // The checked reader runs first and sets the expectation: `expected` stays empty when it takes
  // the text, and otherwise holds the fault that the tree has to repeat.
  for (const std::string& text : texts) {
    std::optional<JsonFault> expected;
    std::string expectedDump;
    try {
      expectedDump = engine::level::ParseCheckedJson(text).dump();
    } catch (const JsonFault& fault) {
      expected = fault;
    }
    try {
      const JsonTree tree = JsonTree::Parse(text);
      EXPECT_FALSE(expected) << "took what the checked reader refuses: " << text;
      EXPECT_EQ(Written(tree.Root()), expectedDump) << text;
    } catch (const JsonFault& fault) {
      // An assertion rather than an expectation, because the lines below read through `expected`,
      // which is empty if the checked reader took the text.
      ASSERT_TRUE(expected) << "refused " << text << ": " << fault.message;
      EXPECT_EQ(fault.message, expected->message) << text;
      EXPECT_EQ(fault.where, expected->where) << text;
      EXPECT_EQ(fault.line, expected->line) << text;
      EXPECT_EQ(fault.column, expected->column) << text;
    }
  }
}

TEST(JsonTree, ValuesAsTheLevelReaderAsksForThem) {
  // The ten members of "o" are written out of order and each value equals the digit in its key, so
  // a lookup that lands on a neighbour shows as a wrong number.
  const std::string text =
      R"({"s": "x\ty", "f": -1.5, "i": 3, "n": -4, "b": true, "z": null, "a": [1, "2", [3]],)"
      R"( "o": {"k9": 9, "k1": 1, "k5": 5, "k3": 3, "k7": 7, "k2": 2, "k8": 8, "k4": 4, "k6": 6, "k0": 0}})";
  const JsonTree tree = JsonTree::Parse(text);
  const JsonValue& root = tree.Root();
  ASSERT_TRUE(root.is_object());
  EXPECT_EQ(root["s"].AsString(), "x\ty");
  EXPECT_EQ(root["f"].AsNumber(), -1.5);
  EXPECT_EQ(root["i"].AsNumber(), 3);
  EXPECT_EQ(root["n"].AsNumber(), -4);
  EXPECT_TRUE(root["b"].AsBool());
  EXPECT_TRUE(root["z"].is_null());
  // Asking for an absent key yields a null value instead of a fault, so [] alone cannot tell "z"
  // from "missing"; find() can.
  EXPECT_TRUE(root["missing"].is_null());
  EXPECT_EQ(root.find("missing"), root.end());
  EXPECT_FALSE(root["a"].contains("s"));

  const JsonValue& a = root["a"];
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].AsString(), "2");
  // The index is typed because a bare 0 is also a null pointer constant, which a lookup by key
  // could compete for.
  EXPECT_EQ(a[2][size_t{0}].AsNumber(), 3);
  // Counted as the library counts: a scalar is one value, null none.
  EXPECT_EQ(root["s"].size(), 1u);
  EXPECT_EQ(root["z"].size(), 0u);
  // A string counts as one value in size() yet has nothing to iterate, so size() must not be used
  // to bound a walk over a scalar.
  EXPECT_EQ(root["s"].begin(), root["s"].end());

  // Members in key order, found in an object past the size searched one by one.
  std::string keys;
  for (const auto& [key, value] : root["o"].items()) keys += std::string(key) + "=" + value.dump() + " ";
  EXPECT_EQ(keys, "k0=0 k1=1 k2=2 k3=3 k4=4 k5=5 k6=6 k7=7 k8=8 k9=9 ");
  for (int k = 0; k < 10; ++k) {
    std::string key = "k";
    key += std::to_string(k);
    EXPECT_EQ(root["o"][key].AsNumber(), k);
  }
  EXPECT_EQ(root.find("s")->key(), "s");

  // Messages quote values as the library writes them.
  EXPECT_EQ(root["f"].dump(), "-1.5");
  EXPECT_EQ(root["a"].dump(), R"([1,"2",[3]])");
  // A number written with a fraction or an exponent stays a floating one, so 1e2 comes back as
  // 100.0; -0 is an integer and loses its sign, and the largest unsigned 64-bit value keeps all
  // its digits.
  EXPECT_EQ(JsonTree::Parse("[1.0, -0, 1e2, 18446744073709551615]").Root().dump(),
            "[1.0,0,100.0,18446744073709551615]");
  EXPECT_EQ(engine::level::DumpString("a\"b\n"), R"("a\"b\n")");
  EXPECT_EQ(engine::level::Describe(root["a"]), "an array");
}

}  // namespace
