#pragma once
#include <string>
#include <string_view>

namespace nodera {

// "'sha256-<base64 digest>'" of an inline script's exact text.
std::string scriptHashSource(std::string_view scriptText);

// The policy of every page served from the embedded assets; `scriptHash` is the source above for
// the page's one inline start-up script.
std::string productionContentSecurityPolicy(std::string_view scriptHash);

// The looser policy of a development build that loads from the loopback dev server.
std::string developmentContentSecurityPolicy();

}  // namespace nodera
