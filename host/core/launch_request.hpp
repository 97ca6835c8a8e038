#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nodera {

/** What one launch of the program asks for: its arguments and the folder relative paths start from. */
struct LaunchRequest {
  std::string workingDirectory;
  std::vector<std::string> arguments;  // without the program path

  bool operator==(const LaunchRequest&) const = default;
};

/** Longest launch message the running process reads; anything longer is refused unread. */
inline constexpr std::size_t kMaxLaunchMessageBytes = 1024 * 1024;

/**
 * A later launch's request as the bytes it sends to the running process: a tag with the format
 * version, the argument count, the working directory and each argument, every field ended by a NUL
 * (no path or argument can hold one, and any other byte, valid UTF-8 or not, passes unchanged).
 */
std::string encodeLaunchRequest(const LaunchRequest& request);

/** The request in a received message; none when the tag, the count or a terminator is off or bytes follow. */
std::optional<LaunchRequest> decodeLaunchRequest(std::string_view message);

/** The running process's answer to a launch message: accepted, or refused with a reason. */
struct LaunchReply {
  bool accepted = false;
  std::string reason;  // why it was refused; empty when accepted

  bool operator==(const LaunchReply&) const = default;
};

/** The answer as the bytes sent back: "A" for accepted, "R" and the reason for refused. */
std::string encodeLaunchReply(const LaunchReply& reply);

/** The answer in received bytes; none for an empty or unknown answer. */
std::optional<LaunchReply> decodeLaunchReply(std::string_view bytes);

}  // namespace nodera
