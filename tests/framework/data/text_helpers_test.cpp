// Text splitting, tokens, the default-printer test and millimetre/pixel conversion.
#include "framework/data/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/ini_file.h"
#include "platform/xbase/error.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/data_fixture.h"

namespace xb::framework::testing {
namespace {

using Pieces = std::vector<std::string>;

// Trace of "a::b" split on "::": the text is cut at position 1, but scanning resumes only one
// character further, so the second piece keeps ":b". An empty text gives one empty piece, and an
// empty delimiter gives the whole text.
TEST(TextHelpers, Str2ArraySplitsAtEveryDelimiter) {
  struct Case {
    const char* name;
    std::string text, delimiter;
    Pieces expected;
  };
  const Case cases[] = {
      {"empty middle piece", "a,,b", ",", {"a", "", "b"}},
      {"trailing delimiter", "a,b,", ",", {"a", "b", ""}},
      {"empty text", "", ",", {""}},
      {"no delimiter", "abc", ",", {"abc"}},
      {"other delimiter", "1;2;3", ";", {"1", "2", "3"}},
      {"long delimiter leaves its tail", "a::b", "::", {"a", ":b"}},
      {"empty delimiter", "a,b", "", {"a,b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ASTR2ARRAY(c.text, c.delimiter), c.expected);
  }
}

// Each token is preceded by its plain text, even when that text is empty. A token without its
// closing '#' is returned flagged false.
TEST(TextHelpers, GetTokensSeparatesPlainTextAndTokens) {
  using Tokens = std::vector<std::pair<std::string, bool>>;
  struct Case {
    const char* name;
    std::string text;
    Tokens expected;
  };
  const Case cases[] = {
      {"text around a token",
       "Hola #NOMBRE# adiós"_w.data(),
       {{"Hola ", false}, {"", false}, {"NOMBRE", true}, {std::string(" adiós"_w), false}}},
      {"empty", "", {}},
      {"no tokens", "abc", {{"abc", false}}},
      {"starts with a token", "#A#b", {{"", false}, {"A", true}, {"b", false}}},
      {"two tokens", "#A##B#", {{"", false}, {"A", true}, {"", false}, {"B", true}}},
      {"unclosed token", "x #ABC", {{"x ", false}, {"", false}, {"ABC", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GETTOKENS(c.text), c.expected);
  }
}

// The translation hooks return their text unchanged.
TEST(TextHelpers, TranslationHookGivesTheTextBack) {
  EXPECT_EQ(TRADUCE("&Ficheros"), "&Ficheros");
  EXPECT_EQ(EVALTEXTOMENU("Salir"), "Salir");
}

class AnyPrinter : public DriveTest {};

// The answer is true only when the first comma-separated field of Windows/Device is non-empty;
// nullopt removes the key.
TEST_F(AnyPrinter, DefaultPrinterComesFromTheDeviceKey) {
  os::SetWindowsFolder(Path("WINDOWS"));
  MakeFolder("WINDOWS");
  struct Case {
    const char* name;
    const char* device;  // nullptr: no key
    bool expected;
  };
  const Case cases[] = {
      {"printer, driver and port", "HP LaserJet,winspool,LPT1:", true},
      {"empty first field", ",winspool,LPT1:", false},
      {"no key", nullptr, false},
      {"empty key", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.device == nullptr) {
      ASSERT_TRUE(os::WriteProfileString("Windows", "Device", std::nullopt).ok());
    } else {
      ASSERT_TRUE(os::WriteProfileString("Windows", "Device", std::string_view(c.device)).ok());
    }
    EXPECT_EQ(LISANYPRINTER(), c.expected);
  }
  // Clears the Windows folder so later tests do not read this profile.
  os::SetWindowsFolder("");
}

// Trace: 10 mm at 600 dpi is 10 / 25.4 * 600 = 236.2, giving 236; at 300 dpi it gives 118. Going
// back to millimetres, 96 and 99 pixels both drop to 90 whole pixels, and 90 / 96 * 25.4 = 23.8,
// giving 24.
TEST(MillimetresAndPixels, ConvertOnWholeDeviceUnits) {
  struct Case {
    const char* name;
    int axis;
    double amount;
    int dpi_x, dpi_y;
    bool to_pixels;
    int expected;
  };
  const Case cases[] = {
      {"25.4 mm across a 96 dpi screen", 1, 25.4, 96, 96, true, 96},
      {"10 mm down a 300 by 600 dpi printer", 2, 10, 300, 600, true, 236},
      {"10 mm across the same printer", 1, 10, 300, 600, true, 118},
      {"96 pixels back: only 9 whole units of 10 pixels count", 1, 96, 96, 96, false, 24},
      {"exact to 10 pixels", 1, 99, 96, 96, false, 24},
      {"600 pixels down at 600 dpi", 2, 600, 300, 600, false, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int dx = c.dpi_x, dy = c.dpi_y;
    // The hook ignores its argument and reports the case's horizontal and vertical resolution.
    SetDeviceResolutionHook([dx, dy](int) { return std::pair<int, int>{dx, dy}; });
    const Value axis = Value::Int(c.axis);
    const Value got = c.to_pixels ? MMPIX(axis, c.amount, 7) : PIXMM(axis, c.amount, 7);
    EXPECT_EQ(got.num(), c.expected);
  }
  // Removes the hook so later tests use the real device resolution.
  SetDeviceResolutionHook(nullptr);
}

// Axis 3 and a nil axis each raise an error named after the function, and the caller gets the
// value the handler substitutes.
TEST(MillimetresAndPixels, AnotherAxisIsACallersError) {
  std::vector<Error> raised;
  ErrorHandler previous = SetErrorHandler([&](Error& e) {
    raised.push_back(e);
    return ErrorAnswer{ErrorAnswer::kSubstitute, Value::Int(-1)};
  });
  EXPECT_EQ(MMPIX(Value::Int(3), 10).num(), -1);
  EXPECT_EQ(PIXMM(Value(), 10).num(), -1);
  SetErrorHandler(std::move(previous));
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_EQ(raised[0].operation, "MMPIX");
  EXPECT_EQ(raised[1].operation, "PIXMM");
}

}  // namespace
}  // namespace xb::framework::testing
