#pragma once
#include <string>
#include <string_view>
#include <variant>

namespace nodera {

struct UrlRejected {
  std::string code;  // "URL_INVALID", "URL_SCHEME_NOT_ALLOWED" or "URL_HOST_REQUIRED"
};

struct UrlAccepted {
  std::string normalized;  // re-serialised form handed to the desktop's URL handler
};

// Decides whether a link may leave the application for the user's browser: only absolute http and
// https URLs with a host, at most 4,096 bytes, without control characters.
std::variant<UrlAccepted, UrlRejected> checkExternalUrl(std::string_view raw);

}  // namespace nodera
