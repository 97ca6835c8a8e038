// The desktop host: claims the user's profile (or hands the launch to the process that has it),
// starts the platform application, registers the host commands, opens the first document window on
// the embedded front end and runs the event loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include "app/asset_server.hpp"
#include "app/bridge_script.hpp"
#include "app/close_handshakes.hpp"
#include "app/document_windows.hpp"
#include "app/file_commands.hpp"
#include "app/host_context.hpp"
#include "app/main_window_bounds.hpp"
#include "app/window_chrome.hpp"
#include "core/command_registry.hpp"
#include "core/launch_request.hpp"
#include "core/open_file_intake.hpp"
#include "core/random_hex.hpp"
#include "core/storage_quota.hpp"

namespace {

constexpr const char* kApplicationId = "me.tovik.app.nodera";

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s 无法启动：%s\n", nodera::kDisplayName, message.c_str());
  std::exit(1);
}

// 16 bytes from the operating system's generator, as hex: authenticates this run's page requests.
std::string newRunKey() {
  auto key = nodera::randomHex(16);
  if (!key) fatal("no source of random bytes");
  return *key;
}

// The folder relative paths among the arguments start from.
std::string currentDirectory() {
  gchar* directory = g_get_current_dir();
  std::string out(directory);
  g_free(directory);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nodera;
  // Arguments starting with "-" are not file paths; "--automation" lets the test driver attach.
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }

  // One process serves a profile: a later launch hands its request over and ends here, before any
  // display or web view is touched.
  LaunchRequest launch{currentDirectory(), std::vector<std::string>(argv + 1, argv + argc)};
  auto claimed = platform::claimProfile(platform::profileFolder(kApplicationId), launch);
  if (claimed.handedOver) return 0;
  if (!claimed.claim) fatal(claimed.error);

  // The files named on the command line are read before anything else is built.
  FileCommandState files;
  files.pending.add(scanOpenFiles(launch.arguments, launch.workingDirectory));

  const std::string runKey = newRunKey();
  CommandRegistry registry;
  const Bridge bridge(registry, runKey);
  std::optional<DocumentWindows> documents;

  platform::AppOptions options;
  options.applicationId = kApplicationId;
  options.origin = "app://localhost/";
  options.automation = automation;
  options.originStorageRatio = originStorageRatio(automation, std::getenv("NODERA_ORIGIN_STORAGE_RATIO"));
#ifdef NODERA_DEV_SERVER
  options.serveAsset = devServerProxy();
  options.developerTools = true;
#else
  options.serveAsset = embeddedAssetServer();
#endif
  options.pageScript = bridgePageScript(runKey);
  options.onPageMessage = [&bridge](platform::Window& source, const nlohmann::json& message, Reply reply) {
    bridge.handle(CommandContext{source.label()}, message, std::move(reply));
  };
  options.onAutomationWindowRequest = [&documents]() -> platform::Window* {
    std::string error;
    return documents ? documents->open(error) : nullptr;
  };

  std::string error;
  auto app = platform::createApp(std::move(options), argc, argv, error);
  if (!app) fatal(error);

  HostContext host{*app, runKey};
  registerHostCommands(registry, host);
  registerFrameworkOperations(registry, host);
  registerFileCommands(registry, host, files);
  RecentDocumentsStore recentDocuments;
  registerRecentDocuments(registry, recentDocuments);
  CloseHandshakes closes(host);
  registerCloseCommands(registry, closes);
  MainWindowBounds bounds(*app, kApplicationId);

  auto& claim = *claimed.claim;
  // The process ends once no window remains; the settings window goes with the last document window.
  documents.emplace(host, closes, bounds, [&claim, &app = *app] {
    claim.stopServing();
    if (auto* settings = app.findWindow("settings")) settings->close();
  });
  if (!documents->open(error)) fatal("the main window could not be created: " + error);
  claim.serve([&documents, &files](const LaunchRequest& request) -> std::optional<std::string> {
    // The new window's page takes the files of the launch that asked for it.
    files.pending.add(scanOpenFiles(request.arguments, request.workingDirectory));
    std::string error;
    if (!documents->open(error)) return error;
    return std::nullopt;
  });
  return app->run();
}
