#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace nodera {

// The settings window shows one of a fixed set of sections; anything else, including other
// capitalisations, falls back to "general".
std::string normalizeSettingsSection(const std::optional<std::string>& section);

// "Settings" only for the exact language tag "en"; the product's own language otherwise.
std::string settingsWindowTitle(const std::optional<std::string>& language);

// The page address of the settings window for a normalised section.
std::string settingsWindowPath(std::string_view section);

}  // namespace nodera
