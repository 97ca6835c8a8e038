// The desktop host: starts the platform application, registers the host commands, opens the main
// window on the embedded front end and runs the event loop.
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/asset_server.hpp"
#include "app/bridge_script.hpp"
#include "app/host_context.hpp"
#include "app/window_chrome.hpp"
#include "core/command_registry.hpp"

namespace {

constexpr const char* kApplicationId = "me.tovik.app.nodera";
constexpr const char* kDisplayName = "青藤思维图";

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s 无法启动：%s\n", kDisplayName, message.c_str());
  std::exit(1);
}

// 16 bytes from the operating system's generator, as hex: authenticates this run's page requests.
std::string newRunKey() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) fatal("no source of random bytes");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0xF]);
  }
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nodera;
  // Arguments starting with "-" are not file paths; "--automation" lets the test driver attach.
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }

  const std::string runKey = newRunKey();
  CommandRegistry registry;
  const Bridge bridge(registry, runKey);

  platform::AppOptions options;
  options.applicationId = kApplicationId;
  options.origin = "app://localhost/";
  options.automation = automation;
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

  std::string error;
  auto app = platform::createApp(std::move(options), argc, argv, error);
  if (!app) fatal(error);

  HostContext host{*app, runKey};
  registerHostCommands(registry, host);
  registerFrameworkOperations(registry, host);

  platform::WindowConfig main;
  main.label = "main";
  main.title = kDisplayName;
  main.page = "index.html";
  main.width = kMainWidth;
  main.height = kMainHeight;
  main.minWidth = kMainMinWidth;
  main.minHeight = kMainMinHeight;
  main.decorated = false;
  main.transparent = true;
  main.shadow = true;
  platform::WindowEvents events;
  events.focusChanged = [&host](platform::Window&, bool focused) {
    host.emit("nodera://lifecycle", {{"event", focused ? "foreground" : "background"}});
  };
  auto* window = app->createWindow(main, std::move(events), error);
  if (!window) fatal("the main window could not be created: " + error);
  applyChromeTheme(*window, window->prefersDark().value_or(false));
  return app->run();
}
