/*
 * Tests that the share of storage an origin may use comes from a knob only when automation is on
 * and the whole knob text is a number greater than 0 and at most 1; every other case gives
 * kOriginStorageRatio.
 */
#include "core/storage_quota.hpp"

#include <gtest/gtest.h>


namespace {

// knob is the raw text of the setting, with nullptr standing for an unset knob.
struct RatioCase {
  bool automation;
  const char* knob;
  double expected;
};

TEST(OriginStorageRatio, TakesTheKnobOnlyUnderAutomationAndInRange) {
  constexpr double kDefault = nodera::kOriginStorageRatio;
  const RatioCase cases[] = {
      {false, nullptr, kDefault},
      {false, "0.001", kDefault},  // an ordinary run never shrinks its storage
      {true, nullptr, kDefault},
      {true, "0.001", 0.001},
      {true, "1", 1.0},
      {true, "1e-6", 1e-6},
      {true, "0", kDefault},
      {true, "-0.5", kDefault},
      {true, "1.0001", kDefault},
      {true, "nan", kDefault},
      {true, "inf", kDefault},
      {true, "", kDefault},
      {true, "0.5x", kDefault},
      {true, " 0.5", kDefault},
  };
  // The knob is printed as "(unset)" when null, because a null char pointer cannot be streamed.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(nodera::originStorageRatio(c.automation, c.knob), c.expected)
        << c.automation << " " << (c.knob ? c.knob : "(unset)");
  }
}

}  // namespace
