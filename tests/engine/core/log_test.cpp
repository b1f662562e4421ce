/*
 * Pins down the exact text that logging produces: how ToLogText writes single values, how
 * Log::FormatText fills numbered placeholders, and where finished lines go. Tables of cases feed
 * the two parameterised suites, and the sink tests then combine both steps through Log::Info and
 * Log::Format. The current sink is shared state: a ScopedLogSink installs one for its lifetime and
 * puts the previous one back, and with none installed lines go to stderr.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/LogSinks.h"

namespace {

using platform::Log;
using platform::ToLogText;

struct FloatCase {
  float value;
  const char* text;
};
// gtest finds PrintTo through the argument's namespace and uses it to show a case; without it the
// struct would appear as raw bytes.
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.text; }

class FloatLogTextTest : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatLogTextTest, WritesGeneralFormatWithSevenDigits) {
  EXPECT_EQ(ToLogText(GetParam().value), GetParam().text);
}

// Seven significant digits: 3.14159274 rounds to 3.141593. Plain notation holds up to 9999999;
// from 1E+07 on, or below 1E-04, the text switches to an exponent of at least two digits. Negative
// zero keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatLogTextTest,
    testing::Values(FloatCase{0.5f, "0.5"}, FloatCase{1.0f, "1"}, FloatCase{100.0f, "100"},
                    FloatCase{0.1f, "0.1"}, FloatCase{3.14159274f, "3.141593"}, FloatCase{-2.25f, "-2.25"},
                    FloatCase{1234567.0f, "1234567"}, FloatCase{9999999.0f, "9999999"},
                    FloatCase{12345678.0f, "1.234568E+07"}, FloatCase{-12345678.0f, "-1.234568E+07"},
                    FloatCase{10000000.0f, "1E+07"}, FloatCase{1e38f, "1E+38"},
                    // 0.0001f is slightly below 1e-4: the exponent is chosen after rounding.
                    FloatCase{0.0001f, "0.0001"}, FloatCase{0.00001f, "1E-05"}, FloatCase{1.5e-7f, "1.5E-07"},
                    FloatCase{0.0f, "0"}, FloatCase{-0.0f, "-0"},
                    FloatCase{std::numeric_limits<float>::infinity(), "Infinity"},
                    FloatCase{-std::numeric_limits<float>::infinity(), "-Infinity"},
                    FloatCase{std::numeric_limits<float>::quiet_NaN(), "NaN"}));

TEST(LogTextTest, DoubleKeepsFifteenDigits) {
  EXPECT_EQ(ToLogText(0.1), "0.1");
  EXPECT_EQ(ToLogText(1.0 / 3.0), "0.333333333333333");
  // Fifteen digits still fit in plain notation; 1e15 would need sixteen and so switches to an
  // exponent.
  EXPECT_EQ(ToLogText(123456789012345.0), "123456789012345");
  EXPECT_EQ(ToLogText(1e15), "1E+15");
  EXPECT_EQ(ToLogText(1e-5), "1E-05");
  EXPECT_EQ(ToLogText(1e300), "1E+300");
  // A float widened to double shows its binary value, as a double would.
  EXPECT_EQ(ToLogText(static_cast<double>(0.1f)), "0.100000001490116");
}

TEST(LogTextTest, BooleansIntegersCharsAndStrings) {
  EXPECT_EQ(ToLogText(true), "True");
  EXPECT_EQ(ToLogText(false), "False");
  EXPECT_EQ(ToLogText(-42), "-42");
  EXPECT_EQ(ToLogText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(ToLogText(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  // Eight-bit integers print as numbers, although C++ streams treat them as characters; plain char
  // stays a character.
  EXPECT_EQ(ToLogText(static_cast<uint8_t>(200)), "200");
  EXPECT_EQ(ToLogText(static_cast<int8_t>(-5)), "-5");
  EXPECT_EQ(ToLogText('x'), "x");
  EXPECT_EQ(ToLogText("literal"), "literal");
  EXPECT_EQ(ToLogText(std::string("string")), "string");
  EXPECT_EQ(ToLogText(std::string_view("view")), "view");
  // A null C string gives empty text instead of being read.
  EXPECT_EQ(ToLogText(static_cast<const char*>(nullptr)), "");
}

struct ScreenInfo {
  enum class ScreenVariant : int32_t { Invalid = -1, SD = 0, HD = 1 };
  DUOSCOPE_ENUM_NAMES(ScreenVariant, Invalid, SD, HD)
};

enum class Unnamed : uint8_t { A = 3 };

TEST(LogTextTest, EnumerationsByNameOrElseByNumber) {
  EXPECT_EQ(ToLogText(ScreenInfo::ScreenVariant::HD), "HD");
  EXPECT_EQ(ToLogText(ScreenInfo::ScreenVariant::Invalid), "Invalid");
  // 7 has no entry in the name list, so the number is written. Unnamed has no list at all and also
  // falls back to its number.
  EXPECT_EQ(ToLogText(static_cast<ScreenInfo::ScreenVariant>(7)), "7");
  EXPECT_EQ(ToLogText(Unnamed::A), "3");
}

struct FormatCase {
  const char* format;
  const char* expected;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.format << '"'; }

class LogFormatTextTest : public testing::TestWithParam<FormatCase> {};

TEST_P(LogFormatTextTest, ReplacesPlaceholdersByIndex) {
  const std::vector<std::string> args{"a", "b", "c"};
  EXPECT_EQ(Log::FormatText(GetParam().format, args), GetParam().expected);
}

// Doubled braces are taken from the left: in "{{{1}" the first two give "{" and the rest is
// placeholder 1, so "{b" results; in "{{1}" the pair is used up and "1}" stays as text. "{00}"
// parses as index 0, and a very long digit run must not overflow into a valid index.
INSTANTIATE_TEST_SUITE_P(
    Table, LogFormatTextTest,
    testing::Values(FormatCase{"", ""}, FormatCase{"plain text", "plain text"},
                    FormatCase{"{0}{1}{2}", "abc"}, FormatCase{"{2}-{0}", "c-a"},
                    FormatCase{"{1}{1} {1}", "bb b"}, FormatCase{"x={00}", "x=a"},
                    FormatCase{"{{0}}", "{0}"}, FormatCase{"{{{0}}}", "{a}"}, FormatCase{"}}{{", "}{"},
                    // Left as written rather than thrown:
                    FormatCase{"{3}", "{3}"}, FormatCase{"{99999999999999999999999}", "{99999999999999999999999}"},
                    FormatCase{"{x}", "{x}"}, FormatCase{"{}", "{}"}, FormatCase{"{-1}", "{-1}"},
                    FormatCase{"{0,5}", "{0,5}"}, FormatCase{"{0:F2}", "{0:F2}"}, FormatCase{"{ 0}", "{ 0}"},
                    FormatCase{"a{", "a{"}, FormatCase{"a}b", "a}b"}, FormatCase{"{0", "{0"},
                    FormatCase{"{{1}", "{1}"}, FormatCase{"{{{1}", "{b"}));

// Escapes are still reduced without arguments, so "{{" becomes "{", while "{0}" has nothing to
// refer to and stays.
TEST(LogFormatTextTest, NoArgumentsLeavesPlaceholdersAsWritten) {
  EXPECT_EQ(Log::FormatText("{0} and {{", {}), "{0} and {");
}

}  // namespace

// A type from elsewhere, with its own text found by argument-dependent lookup.
namespace logtest {
struct Pair {
  int x;
  int y;
};
std::string ToLogText(const Pair& p) {
  std::string text = "(";
  text += std::to_string(p.x);
  text += ", ";
  text += std::to_string(p.y);
  text += ")";
  return text;
}
}  // namespace logtest

namespace {

using engine::CapturingLogSink;
using engine::ScopedLogSink;

TEST(LogSinkTest, CapturesInfoAndFormatLinesInOrder) {
  // The sink is declared before the scope so that it is destroyed after it; the scope refers to
  // the sink while it lives.
  CapturingLogSink sink;
  ScopedLogSink scope(sink);

  Log::Info("RuntimeInitializer: AdManager");
  Log::Format("screen w={0}, h={1}; dpi={2}, maxTexSize={3}, systemMemorySize={4}", 1080, 1920, 480.5f, 4096,
              3072);
  Log::Format("ScreenVariant = {0}", ScreenInfo::ScreenVariant::HD);
  Log::Format("texture.isReadable={0}", false);
  Log::Format("at {0}, again {0}", logtest::Pair{1, -2});
  Log::Info("{0} is not a placeholder in Info");
  Log::Format("Called with {{no}} arguments.");
  // The newline does not split the message: it stays one entry in Lines(). 12345678.0 is a double
  // and keeps its digits; the same value as a float would read 1.234568E+07.
  Log::Format("GetResized: scale.x={0}\noffset.x={1}", 0.5f, 12345678.0);

  const std::vector<std::string> expected{
      "RuntimeInitializer: AdManager",
      "screen w=1080, h=1920; dpi=480.5, maxTexSize=4096, systemMemorySize=3072",
      "ScreenVariant = HD",
      "texture.isReadable=False",
      "at (1, -2), again (1, -2)",
      "{0} is not a placeholder in Info",
      "Called with {no} arguments.",
      "GetResized: scale.x=0.5\noffset.x=12345678",
  };
  EXPECT_EQ(sink.Lines(), expected);
  EXPECT_TRUE(sink.Contains("systemMemorySize=3072"));
  EXPECT_FALSE(sink.Contains("Infinity"));

  // Clear empties the sink but leaves it installed, so the next line is captured as the first
  // entry.
  sink.Clear();
  EXPECT_TRUE(sink.Lines().empty());
  Log::Info("after clear");
  EXPECT_EQ(sink.Lines(), std::vector<std::string>{"after clear"});
}

TEST(LogSinkTest, ScopesNestAndRestoreThePreviousSink) {
  // A sink left behind by an earlier test would upset the final null check, hence the hard stop.
  ASSERT_EQ(engine::CurrentLogSink(), nullptr);
  CapturingLogSink outer;
  {
    ScopedLogSink outerScope(outer);
    Log::Info("one");
    CapturingLogSink inner;
    {
      ScopedLogSink innerScope(inner);
      // Lines go to the innermost sink and are not passed on: "two" does not show up in outer.
      Log::Info("two");
    }
    Log::Info("three");
    EXPECT_EQ(inner.Lines(), std::vector<std::string>{"two"});
  }
  EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(engine::CurrentLogSink(), nullptr);
}

TEST(LogSinkTest, WithoutASinkLinesGoToStderr) {
  ASSERT_EQ(engine::CurrentLogSink(), nullptr);
  // Capture has to begin before the first log call. Reading the text back ends the capture, and
  // the expected value shows a newline after each line.
  testing::internal::CaptureStderr();
  Log::Info("first");
  Log::Format("second {0}", 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond 2\n");
}

}  // namespace
