#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "app/host_context.hpp"
#include "core/open_file_intake.hpp"

namespace nodera {

/** Files chosen in the import dialog, by the opaque handle the page reads them with (each handle once). */
class ImportHandles {
 public:
  /** A new handle for the path; none when no random bytes are available. */
  std::optional<std::string> issue(const std::string& path);
  /** The path of a handle this host issued, which is then forgotten; none for any other text. */
  std::optional<std::string> redeem(const std::string& handle);

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> paths_;
};

/** The state the file commands share: the start-up files and the import dialog's handles. */
struct FileCommandState {
  PendingOpenFiles pending;
  ImportHandles handles;
};

/** Registers `save_atomically`, `choose_import_file`, `read_import_file` and `take_pending_open_files`. */
void registerFileCommands(CommandRegistry& registry, HostContext& host, FileCommandState& state);

}  // namespace nodera
