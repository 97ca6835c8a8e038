/*
 * Tests parseEpoch. It accepts decimal text with at most one leading plus sign and any leading
 * zeros, provided the value is nonzero and fits in 64 bits; anything else yields nullopt.
 */
#include "core/epoch.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct EpochCase {
  std::string text;
  std::optional<std::uint64_t> expected;
};

TEST(ParseEpoch, AcceptsOnlyNonZeroUnsigned64BitDecimals) {
  // Zero in any spelling, a lone or doubled sign, a minus, surrounding whitespace, letters and
  // fractions are all rejected.
  const EpochCase cases[] = {
      {"1", 1},
      {"+7", 7},
      {"0007", 7},
      {"+0007", 7},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},  // one above the largest value
      {"99999999999999999999", std::nullopt},
      {"0", std::nullopt},
      {"000", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"++1", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {" 1", std::nullopt},
      {"1.0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nodera::parseEpoch(c.text), c.expected) << "input: \"" << c.text << "\"";
  }
}

}  // namespace
