/*
 * Turns a requested section and language into the settings window's section, title and page
 * address; sections match case-sensitively after ASCII white space is trimmed, and a missing or
 * unknown value falls back to "general".
 */
#include "core/settings_section.hpp"

#include <array>

namespace nodera {
namespace {

std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kSpace);
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string normalizeSettingsSection(const std::optional<std::string>& section) {
  static constexpr std::array<std::string_view, 4> kKnown{"shortcuts", "account", "storage", "updates"};
  if (section) {
    const auto trimmed = trim(*section);
    for (auto known : kKnown) {
      if (trimmed == known) return std::string(known);
    }
  }
  return "general";
}

std::string settingsWindowTitle(const std::optional<std::string>& language) {
  return language && *language == "en" ? "Settings" : "偏好设置";
}

std::string settingsWindowPath(std::string_view section) {
  // The section is appended without escaping, so it must already be one of the normalised names.
  return "index.html?window=settings&section=" + std::string(section);
}

}  // namespace nodera
