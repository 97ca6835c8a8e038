#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "core/command_registry.hpp"
#include "core/recent_documents.hpp"
#include "platform/platform.hpp"

namespace nodera {

// What command handlers share: the platform application and event delivery to every window.
struct HostContext {
  platform::App& app;
  std::string runKey;

  // Serialises the payload once and delivers it to every window's listeners without waiting.
  void emit(const std::string& event, const nlohmann::ordered_json& payload) const;

  /** Delivers an event to one window's listeners only, without waiting. */
  void emitTo(platform::Window& window, const std::string& event, const nlohmann::ordered_json& payload) const;
};

void registerHostCommands(CommandRegistry& registry, HostContext& host);
void registerFrameworkOperations(CommandRegistry& registry, HostContext& host);
/** Registers `sync_recent_documents`, which keeps the page's recent documents in `store`. */
void registerRecentDocuments(CommandRegistry& registry, RecentDocumentsStore& store);

}  // namespace nodera
