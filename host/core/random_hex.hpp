#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace nodera {

/** `count` bytes from the operating system's generator as lower-case hex; none when it has none to give. */
std::optional<std::string> randomHex(std::size_t count);

}  // namespace nodera
