// Claiming a profile across real processes: forked children stand for later launches and crashes.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/platform.hpp"

namespace {

using nodera::LaunchRequest;
using nodera::platform::claimProfile;

class ProfileClaim : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nodera-claim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    folder_ = root_ + "/profile";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Runs `launch` in a child process, which like a freshly started program holds none of this
  // process's descriptors (an inherited one would keep this process's lock alive), and answers its exit code.
  static int inChild(const std::function<int()>& launch, const std::function<void()>& whileWaiting = [] {}) {
    const pid_t pid = fork();
    if (pid == 0) {
      close_range(3, ~0U, 0);
      _exit(launch());
    }
    whileWaiting();
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Iterates the main loop until `done` holds or ten seconds pass.
  static void runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  }

  bool socketExists() const {
    struct stat info {};
    return stat((folder_ + "/instance.sock").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
  }

  std::string root_, folder_;
};

TEST_F(ProfileClaim, HandsALaterLaunchToTheServingProcessEvenAfterACrashLeftItsSocket) {
  // A serving process that dies without cleaning up leaves its socket file; the kernel drops its lock.
  EXPECT_EQ(inChild([&] { return claimProfile(folder_, {}).claim.release() ? 0 : 1; }), 0);
  ASSERT_TRUE(socketExists());

  auto primary = claimProfile(folder_, {"/start", {}});
  ASSERT_TRUE(primary.claim) << primary.error;
  EXPECT_FALSE(primary.handedOver);

  const LaunchRequest later{"/home/user/文档", {"map.opml", "--flag", "../up.md"}};
  std::optional<LaunchRequest> received;
  primary.claim->serve([&](const LaunchRequest& request) -> std::optional<std::string> {
    received = request;
    return std::nullopt;
  });
  const int code = inChild(
      [&] {
        const auto result = claimProfile(folder_, later);
        return result.handedOver && !result.claim ? 0 : 1;
      },
      [&] { runUntil([&] { return received.has_value(); }); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(received, later);

  primary.claim.reset();
  EXPECT_FALSE(socketExists()) << "a process that ends normally removes its socket";
}

TEST_F(ProfileClaim, ALaunchTheServingProcessRefusesFailsWithItsReason) {
  auto primary = claimProfile(folder_, {});
  ASSERT_TRUE(primary.claim) << primary.error;
  bool asked = false;
  primary.claim->serve([&](const LaunchRequest&) -> std::optional<std::string> {
    asked = true;
    return "no display";
  });
  const int code = inChild(
      [&] {
        const auto result = claimProfile(folder_, {"/", {}});
        return !result.claim && !result.handedOver && result.error == "the running process could not open a window: no display" ? 0 : 1;
      },
      [&] { runUntil([&] { return asked; }); });
  EXPECT_EQ(code, 0);
}

TEST_F(ProfileClaim, ALaunchDuringShutdownWaitsAndThenServesTheProfileItself) {
  auto primary = claimProfile(folder_, {});
  ASSERT_TRUE(primary.claim) << primary.error;
  bool asked = false;
  primary.claim->serve([&](const LaunchRequest&) -> std::optional<std::string> {
    asked = true;
    return std::nullopt;
  });
  primary.claim->stopServing();
  const int code = inChild(
      [&] {
        const auto result = claimProfile(folder_, {"/", {}});
        return result.claim && !result.handedOver ? 0 : 1;
      },
      [&] {
        // The child finds the profile held but nobody listening, until this process lets go.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        primary.claim.reset();
      });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(asked);
}

}  // namespace
