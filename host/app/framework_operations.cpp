// The desktop framework's own operations that pages may use besides the host commands: window
// controls for the page-drawn title area, the alert/confirm dialogs and the relay of events between
// the application's own windows.
#include <array>
#include <utility>

#include "app/host_context.hpp"

namespace nodera {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Runs work on the window of the calling page and replies with its result; a page with no window
// gets an error instead. work runs synchronously, so the lambdas below may capture args by
// reference.
void withCaller(HostContext& host, const CommandContext& context, Reply& reply,
                const std::function<ordered_json(platform::Window&)>& work) {
  auto* window = host.app.findWindow(context.windowLabel);
  if (!window) {
    reply(CommandError{"window: the page has no window"});
    return;
  }
  reply(work(*window));
}

std::optional<platform::ResizeEdge> parseEdge(const std::string& name) {
  using platform::ResizeEdge;
  // Names are matched exactly and case-sensitively by a linear scan of the eight entries; anything
  // else, such as North or northeast, gives no edge.
  static constexpr std::array<std::pair<std::string_view, ResizeEdge>, 8> kEdges{{
      {"north", ResizeEdge::North},
      {"south", ResizeEdge::South},
      {"east", ResizeEdge::East},
      {"west", ResizeEdge::West},
      {"north-east", ResizeEdge::NorthEast},
      {"north-west", ResizeEdge::NorthWest},
      {"south-east", ResizeEdge::SouthEast},
      {"south-west", ResizeEdge::SouthWest},
  }};
  for (const auto& [text, edge] : kEdges) {
    if (text == name) return edge;
  }
  return std::nullopt;
}

}  // namespace

void registerFrameworkOperations(CommandRegistry& registry, HostContext& host) {
  registry.add("window.minimize", {}, [&host](const CommandContext& c, const json&, Reply reply) {
    withCaller(host, c, reply, [](platform::Window& w) { w.minimize(); return ordered_json(); });
  });
  registry.add("window.toggle_maximize", {}, [&host](const CommandContext& c, const json&, Reply reply) {
    // Flips the state: a maximized window is restored, and any other is maximized.
    withCaller(host, c, reply, [](platform::Window& w) {
      if (w.isMaximized()) w.unmaximize();
      else w.maximize();
      return ordered_json();
    });
  });
  registry.add("window.is_maximized", {}, [&host](const CommandContext& c, const json&, Reply reply) {
    withCaller(host, c, reply, [](platform::Window& w) { return ordered_json(w.isMaximized()); });
  });
  registry.add("window.close", {}, [&host](const CommandContext& c, const json&, Reply reply) {
    // Answer first: closing destroys the page that waits for the answer.
    reply(ordered_json());
    // The label is captured, not the window, and looked up again when the task runs, since the
    // window may be gone by then.
    host.app.postToMain([&host, label = c.windowLabel] {
      if (auto* w = host.app.findWindow(label)) w->close();
    });
  });
  registry.add("window.start_dragging", {}, [&host](const CommandContext& c, const json&, Reply reply) {
    withCaller(host, c, reply, [](platform::Window& w) { w.startMoveDrag(); return ordered_json(); });
  });
  registry.add("window.start_resize_dragging", {{"edge", ArgType::String, true}},
               [&host](const CommandContext& c, const json& args, Reply reply) {
                 // An unknown edge is refused before the caller's window is looked up.
                 const auto edge = parseEdge(args.at("edge").get<std::string>());
                 if (!edge) {
                   reply(CommandError{"window: unknown resize edge"});
                   return;
                 }
                 withCaller(host, c, reply, [edge](platform::Window& w) { w.startResizeDrag(*edge); return ordered_json(); });
               });
  registry.add("window.set_title", {{"title", ArgType::String, true}}, [&host](const CommandContext& c, const json& args, Reply reply) {
    withCaller(host, c, reply, [&args](platform::Window& w) { w.setTitle(args.at("title").get<std::string>()); return ordered_json(); });
  });
  registry.add("window.set_theme", {{"dark", ArgType::Boolean, true}}, [&host](const CommandContext& c, const json& args, Reply reply) {
    withCaller(host, c, reply, [&args](platform::Window& w) { w.setDarkTheme(args.at("dark").get<bool>()); return ordered_json(); });
  });

  registry.add("dialog.message", {{"message", ArgType::String, true}}, [&host](const CommandContext& c, const json& args, Reply reply) {
    // findWindow may give null here; the reply waits until the dialog is dismissed, so the page's
    // invoke settles only then.
    host.app.dialogs().message(host.app.findWindow(c.windowLabel), args.at("message").get<std::string>(),
                               [reply] { reply(ordered_json()); });
  });
  registry.add("dialog.confirm", {{"message", ArgType::String, true}}, [&host](const CommandContext& c, const json& args, Reply reply) {
    // The page receives the user's choice as a JSON boolean; the bridge's confirm turns anything
    // but true into false.
    host.app.dialogs().confirm(host.app.findWindow(c.windowLabel), args.at("message").get<std::string>(),
                               [reply](bool ok) { reply(ordered_json(ok)); });
  });

  // Only the events the application's windows exchange among themselves are relayed; a page cannot
  // forge the host's own events.
  registry.add("event.emit", {{"event", ArgType::String, true}}, [&host](const CommandContext&, const json& args, Reply reply) {
    const auto event = args.at("event").get<std::string>();
    // Only these two event names pass; any other, including the host's own lifecycle events, is
    // refused with the name quoted back.
    if (event != "nodera://prefs-updated" && event != "nodera://settings-action") {
      reply(CommandError{"event: `" + event + "` cannot be emitted by a page"});
      return;
    }
    // payload is optional and is sent as null when absent.
    const auto payload = args.contains("payload") ? ordered_json(args.at("payload")) : ordered_json();
    // The sender is answered before the event goes out, and host.emit is not aimed at one window
    // as emitTo is.
    reply(ordered_json());
    host.emit(event, payload);
  });
}

}  // namespace nodera
