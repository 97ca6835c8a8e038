/*
 * Serializes the launch request that a later start of the program sends to the running process,
 * and the reply it gets back. Encoding writes the tag, the argument count, the working directory
 * and each argument, each ended by a NUL. Decoding reverses this strictly: an oversized message, a
 * wrong tag or count, a missing terminator or trailing bytes all give no request.
 */
#include "core/launch_request.hpp"

#include <charconv>

namespace nodera {
namespace {

constexpr std::string_view kTag = "nodera-launch/1";

// Cuts the next NUL-terminated field off the front of `rest`; none when no terminator is left.
std::optional<std::string_view> takeField(std::string_view& rest) {
  // The returned field excludes its NUL, and rest moves past it.
  const auto end = rest.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  const auto field = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return field;
}

}  // namespace

std::string encodeLaunchRequest(const LaunchRequest& request) {
  std::string out;
  const auto append = [&out](std::string_view field) {
    out.append(field);
    out.push_back('\0');
  };
  append(kTag);
  // The count is written in decimal, e.g. two arguments give "2" and a NUL.
  append(std::to_string(request.arguments.size()));
  append(request.workingDirectory);
  for (const auto& argument : request.arguments) append(argument);
  return out;
}

std::optional<LaunchRequest> decodeLaunchRequest(std::string_view message) {
  if (message.size() > kMaxLaunchMessageBytes) return std::nullopt;
  std::string_view rest = message;
  const auto tag = takeField(rest);
  if (!tag || *tag != kTag) return std::nullopt;
  const auto countText = takeField(rest);
  if (!countText || countText->empty()) return std::nullopt;
  std::size_t count = 0;
  // from_chars must consume the whole field, so "2x" fails, and it accepts no sign.
  const auto [end, error] = std::from_chars(countText->data(), countText->data() + countText->size(), count);
  if (error != std::errc() || end != countText->data() + countText->size()) return std::nullopt;
  // Every argument takes at least its terminator, so a count beyond the bytes left is a lie.
  if (count > rest.size()) return std::nullopt;
  const auto directory = takeField(rest);
  if (!directory) return std::nullopt;
  LaunchRequest request{std::string(*directory), {}};
  request.arguments.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto argument = takeField(rest);
    if (!argument) return std::nullopt;
    request.arguments.emplace_back(*argument);
  }
  // Bytes after the last argument reject the whole message.
  if (!rest.empty()) return std::nullopt;
  return request;
}

// The conditional yields "A" or "R" followed by the reason; the reason is dropped when accepted.
std::string encodeLaunchReply(const LaunchReply& reply) { return reply.accepted ? "A" : "R" + reply.reason; }

std::optional<LaunchReply> decodeLaunchReply(std::string_view bytes) {
  if (bytes == "A") return LaunchReply{true, {}};
  // Everything after "R" is the reason; "R" alone is a refusal with an empty reason.
  if (!bytes.empty() && bytes.front() == 'R') return LaunchReply{false, std::string(bytes.substr(1))};
  return std::nullopt;
}

}  // namespace nodera
