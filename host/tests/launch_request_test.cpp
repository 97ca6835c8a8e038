#include "core/launch_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using nodera::LaunchReply;
using nodera::LaunchRequest;
using namespace std::string_literals;

TEST(LaunchRequest, RoundTripsEveryArgumentByteForByte) {
  const LaunchRequest cases[] = {
      {"/home/user", {}},
      {"/", {"map.nodera"}},
      {"/home/用户/文档", {"--automation", "相对/路径 with spaces.opml", "", "/abs/MAP.XMIND"}},
      // Arguments are bytes, not text: a file name need not be valid UTF-8, and may hold a newline.
      {"/tmp/\xff\xfe", {"bad\xc3(.md", "line\nbreak.txt", "-"}},
  };
  for (const auto& request : cases) {
    EXPECT_EQ(nodera::decodeLaunchRequest(nodera::encodeLaunchRequest(request)), request) << request.workingDirectory;
  }
}

TEST(LaunchRequest, RejectsDamagedOrForeignMessages) {
  const std::string good = nodera::encodeLaunchRequest({"/home/u", {"a.md", "b.opml"}});
  ASSERT_EQ(good, "nodera-launch/1\0"s "2\0"s "/home/u\0"s "a.md\0"s "b.opml\0"s);
  const std::string cases[] = {
      "",
      "nodera-launch/2\0"s "0\0"s "/\0"s,                   // another format version
      "nodera-launch/1\0"s,                                   // no count
      "nodera-launch/1\0"s "\0"s "/\0"s,                     // empty count
      "nodera-launch/1\0"s "+1\0"s "/\0"s "a\0"s,            // signed count
      "nodera-launch/1\0"s "1x\0"s "/\0"s "a\0"s,            // count with trailing text
      "nodera-launch/1\0"s "99999999999999999999999\0"s "/\0"s,  // count beyond any size
      "nodera-launch/1\0"s "0\0"s "/home/u"s,                // directory without its terminator
      good.substr(0, good.size() - 1),                       // last argument cut short
      "nodera-launch/1\0"s "3\0"s "/home/u\0"s "a.md\0"s "b.opml\0"s,  // fewer arguments than counted
      good + "c.txt\0"s,                                     // more arguments than counted
      good + "x"s,                                           // bytes after the last field
  };
  for (const auto& message : cases) {
    EXPECT_EQ(nodera::decodeLaunchRequest(message), std::nullopt) << testing::PrintToString(message);
  }
}

TEST(LaunchRequest, RefusesMessagesOverTheSizeLimit) {
  LaunchRequest request{"/", {std::string(nodera::kMaxLaunchMessageBytes, 'a')}};
  EXPECT_EQ(nodera::decodeLaunchRequest(nodera::encodeLaunchRequest(request)), std::nullopt);
  request.arguments[0].resize(nodera::kMaxLaunchMessageBytes - 64);
  EXPECT_EQ(nodera::decodeLaunchRequest(nodera::encodeLaunchRequest(request)), request);
}

TEST(LaunchReply, RoundTripsAndRejectsUnknownAnswers) {
  const LaunchReply replies[] = {{true, {}}, {false, {}}, {false, "could not create the web view"}};
  for (const auto& reply : replies) {
    EXPECT_EQ(nodera::decodeLaunchReply(nodera::encodeLaunchReply(reply)), reply) << reply.reason;
  }
  EXPECT_EQ(nodera::decodeLaunchReply(""), std::nullopt);
  EXPECT_EQ(nodera::decodeLaunchReply("Accepted"), std::nullopt);
  EXPECT_EQ(nodera::decodeLaunchReply("ok"), std::nullopt);
}

}  // namespace
