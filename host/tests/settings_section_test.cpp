/*
 * Tests that a requested settings section is trimmed and kept only when it exactly matches a known
 * name, falling back to "general" for anything else, and that the window title follows the
 * language while the page path carries the section.
 */
#include "core/settings_section.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SettingsSection, KeepsKnownSectionsAndFallsBackToGeneral) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "general"},      {"shortcuts", "shortcuts"}, {"  account ", "account"}, {"storage", "storage"},
      {"updates", "updates"},         {"Storage", "general"},     {"general", "general"},    {"", "general"},
      {"../storage", "general"},
  };
  // Matching is case-sensitive and path-like text is not resolved, so "Storage" and "../storage"
  // both give "general".
  for (const auto& [section, expected] : cases) EXPECT_EQ(nodera::normalizeSettingsSection(section), expected);
}

TEST(SettingsSection, TitleFollowsLanguageAndPathCarriesSection) {
  EXPECT_EQ(nodera::settingsWindowTitle(std::string("en")), "Settings");
  // Only the exact tag "en" gives the English title; "en-US" and an unknown language get the
  // Chinese title.
  EXPECT_EQ(nodera::settingsWindowTitle(std::string("en-US")), "偏好设置");
  EXPECT_EQ(nodera::settingsWindowTitle(std::nullopt), "偏好设置");
  EXPECT_EQ(nodera::settingsWindowPath("storage"), "index.html?window=settings&section=storage");
}

}  // namespace
