#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace nodera {

// The text of the one inline (no src) script of a page, exactly as it stands between its tags.
// Nothing when the page has none or more than one: the policy admits a single hashed script.
std::optional<std::string> findInlineStartupScript(std::string_view html);

}  // namespace nodera
