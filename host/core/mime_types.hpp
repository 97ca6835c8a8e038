#pragma once
#include <string_view>

namespace nodera {

// MIME type of an embedded asset, chosen from its file extension.
std::string_view mimeTypeForPath(std::string_view path);

}  // namespace nodera
