#pragma once
#include <optional>
#include <string>

#include "app/host_context.hpp"

namespace nodera {

// Opens the settings window on a section, or brings the open one forward and tells its page which
// section to show. The error text when the window cannot be created.
std::optional<std::string> openSettingsWindow(HostContext& host, const std::optional<std::string>& section,
                                              std::optional<bool> dark, const std::optional<std::string>& language);

}  // namespace nodera
