// The host commands the front end may call, wired onto the platform. Only commands whose behaviour
// exists are registered; the bridge rejects every other name.
#include <optional>
#include <variant>
#include <vector>

#include "app/bridge_script.hpp"
#include "app/host_context.hpp"
#include "app/settings_window.hpp"
#include "app/window_chrome.hpp"
#include "core/platform_info.hpp"
#include "core/url_policy.hpp"

namespace nodera {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Answers nothing both when the key is missing and when it holds JSON null, so a nullable argument
// sent as null reads as absent; any other non-string value makes `get` throw.
std::optional<std::string> optionalString(const json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  return it->get<std::string>();
}

// The boolean counterpart of optionalString, with the same handling of missing and null keys.
std::optional<bool> optionalBool(const json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  return it->get<bool>();
}

// Runs `work` against the calling window on the main loop after the command has answered.
void postToCaller(HostContext& host, const CommandContext& context, std::function<void(platform::Window&)> work) {
  // The window is looked up by label when the task runs, so a window closed in the meantime is
  // skipped rather than touched. `host` is captured by reference and must outlive the posted task.
  host.app.postToMain([&host, label = context.windowLabel, work = std::move(work)] {
    if (auto* window = host.app.findWindow(label)) work(*window);
  });
}

}  // namespace

void HostContext::emit(const std::string& event, const ordered_json& payload) const {
  // The payload is serialised once, compact (indent -1) and with non-ASCII escaped, and the same
  // script then goes to each window.
  const auto script = eventDeliveryScript(runKey, event, payload.dump(-1, ' ', true));
  for (auto* window : app.windows()) window->evaluateScript(script);
}

void HostContext::emitTo(platform::Window& window, const std::string& event, const ordered_json& payload) const {
  // Builds the same delivery script as emit, but evaluates it in this one window.
  window.evaluateScript(eventDeliveryScript(runKey, event, payload.dump(-1, ' ', true)));
}

void registerHostCommands(CommandRegistry& registry, HostContext& host) {
  // Takes no arguments and answers at once with the platform description.
  registry.add("platform_info", {}, [](const CommandContext&, const json&, Reply reply) { reply(platformInfo()); });

  registry.add("sync_window_chrome_theme", {{"dark", ArgType::Boolean, true}},
               [&host](const CommandContext& context, const json& args, Reply reply) {
                 const bool dark = args.at("dark").get<bool>();
                 // The reply goes out before the theme changes, because postToCaller defers the
                 // work to the main loop; the page never waits for the repaint.
                 postToCaller(host, context, [dark](platform::Window& window) { applyChromeTheme(window, dark); });
                 reply(ordered_json());
               });

  registry.add("open_external_url", {{"url", ArgType::String, true}}, [&host](const CommandContext&, const json& args, Reply reply) {
    // The URL is checked first, and only the normalized form it yields is handed to the shell,
    // never the raw argument.
    const auto checked = checkExternalUrl(args.at("url").get<std::string>());
    if (const auto* rejected = std::get_if<UrlRejected>(&checked)) {
      // A rejection answers with its code as the error text, with no command prefix.
      reply(CommandError{rejected->code});
      return;
    }
    // openExternalUri reports failure as error text, and the command name is put in front of it.
    if (auto error = host.app.shell().openExternalUri(std::get<UrlAccepted>(checked).normalized)) {
      reply(CommandError{"open_external_url: " + *error});
      return;
    }
    reply(ordered_json());
  });

  registry.add("print_window", {}, [&host](const CommandContext& context, const json&, Reply reply) {
    // The window is found by the calling page's label, so printing always applies to the page that
    // asked.
    auto* window = host.app.findWindow(context.windowLabel);
    if (!window) {
      reply(CommandError{"print: the page has no window"});
      return;
    }
    // The reply is copied into the callback, so the command answers only when printing finishes or
    // fails.
    window->print([reply](std::optional<std::string> error) {
      if (error) reply(CommandError{"print: " + *error});
      else reply(ordered_json());
    });
  });

  // All three arguments are optional and nullable, so a missing key and a null both reach
  // openSettingsWindow as nothing.
  registry.add("open_settings_window",
               {{"section", ArgType::NullableString, false},
                {"dark", ArgType::NullableBoolean, false},
                {"language", ArgType::NullableString, false}},
               [&host](const CommandContext&, const json& args, Reply reply) {
                 if (auto error = openSettingsWindow(host, optionalString(args, "section"), optionalBool(args, "dark"),
                                                     optionalString(args, "language"))) {
                   reply(CommandError{*error});
                   return;
                 }
                 reply(ordered_json());
               });

  // Both serve desktop systems with an edited-document marker and trackpad feedback; this one has
  // neither, so they are accepted and do nothing.
  registry.add("set_document_edited", {{"edited", ArgType::Boolean, true}},
               [](const CommandContext&, const json&, Reply reply) { reply(ordered_json()); });
  // Declared with its argument like any command, but it answers empty without reading `kind`.
  registry.add("trigger_haptic", {{"kind", ArgType::String, true}},
               [](const CommandContext&, const json&, Reply reply) { reply(ordered_json()); });
}

void registerRecentDocuments(CommandRegistry& registry, RecentDocumentsStore& store) {
  registry.add("sync_recent_documents", {{"entries", ArgType::Array, true, kRecentDocumentElement}},
               [&store](const CommandContext&, const json& args, Reply reply) {
                 std::vector<RecentDocumentEntry> entries;
                 // Each array element is converted on its own, and the whole list is then handed
                 // to the store in a single replace call.
                 for (const auto& element : args.at("entries")) entries.push_back(recentDocumentOf(element));
                 store.replace(entries);
                 reply(ordered_json());
               });
}

}  // namespace nodera
