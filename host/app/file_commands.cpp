// The host's file commands: `save_atomically` (the save dialog on the main loop, decoding and the
// atomic write on worker threads, the answer back on the main loop), the import dialog with opaque
// handles (the page never names a path), and the files the host was started with.
#include "app/file_commands.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>

#include "core/atomic_write.hpp"
#include "core/base64.hpp"
#include "core/file_name.hpp"
#include "core/random_hex.hpp"
#include "core/save_request.hpp"

namespace nodera {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

/** The extensions the import dialog offers. */
const std::vector<std::string> kImportExtensions = {"json", "nodera", "md", "markdown", "txt", "opml", "mm", "xmind"};
const std::vector<std::string> kBackupExtensions = {"json", "nodera"};

/** Answers on the main loop, where the web view takes replies. */
void replyOnMain(HostContext& host, Reply reply, CommandResult result) {
  // mutable lets the stored reply and result be moved into the call, which runs later on the main
  // loop rather than on the calling thread.
  host.app.postToMain([reply = std::move(reply), result = std::move(result)]() mutable { reply(std::move(result)); });
}

/** Runs `work` on a new thread; answers "<prefix>: …" when no thread can be started. */
void onWorker(HostContext& host, const Reply& reply, const std::string& prefix, std::function<void()> work) {
  try {
    // The thread is detached, so the work must own copies of what it uses and answer through
    // replyOnMain; std::thread's constructor throws std::system_error when no thread can be
    // started.
    std::thread(std::move(work)).detach();
  } catch (const std::system_error& error) {
    replyOnMain(host, reply, CommandError{prefix + ": " + error.what()});
  }
}

// Finishes a save once the dialog answers. A cancel answers kind cancelled, and a dialog error is
// passed on. A relative path is refused, and only an absolute one goes to atomicWrite on a worker,
// which answers either kind saved with the location or the write error's message.
void writeChosen(HostContext& host, const std::shared_ptr<std::string>& bytes, const Reply& reply, platform::FileChoice choice) {
  if (choice.cancelled) {
    reply(ordered_json{{"kind", "cancelled"}});
    return;
  }
  if (!choice.error.empty()) {
    reply(CommandError{choice.error});
    return;
  }
  if (!std::filesystem::path(choice.path).is_absolute()) {
    reply(CommandError{"PATH_NOT_ALLOWED"});
    return;
  }
  // bytes is a shared_ptr, so the decoded content stays alive on the worker after the dialog
  // callback has returned.
  onWorker(host, reply, "save task", [&host, bytes, reply, path = choice.path] {
    auto written = atomicWrite(path, *bytes);
    if (const auto* error = std::get_if<AtomicWriteError>(&written)) replyOnMain(host, reply, CommandError{error->message});
    else replyOnMain(host, reply, ordered_json{{"kind", "saved"}, {"location", std::get<std::string>(written)}});
  });
}

}  // namespace

// Each call makes a fresh handle, so the same path chosen twice gets two handles; an equal handle
// already in the map would be overwritten.
std::optional<std::string> ImportHandles::issue(const std::string& path) {
  auto handle = randomHex(16);
  if (!handle) return std::nullopt;
  std::lock_guard lock(mutex_);
  paths_[*handle] = path;
  return handle;
}

// Single use: the entry is erased when redeemed, so a second read_import_file with the same handle
// answers IMPORT_HANDLE_UNKNOWN.
std::optional<std::string> ImportHandles::redeem(const std::string& handle) {
  std::lock_guard lock(mutex_);
  const auto it = paths_.find(handle);
  if (it == paths_.end()) return std::nullopt;
  auto path = std::move(it->second);
  paths_.erase(it);
  return path;
}

void registerFileCommands(CommandRegistry& registry, HostContext& host, FileCommandState& state) {
  registry.add("save_atomically", {{"request", ArgType::Object, true}}, [&host](const CommandContext& context, const json& args, Reply reply) {
    const auto& request = args.at("request");
    const auto name = request.find("suggestedName");
    const auto text = request.find("bytesBase64");
    // Both fields must be present and be strings; any other shape is refused before anything is
    // copied or a thread is started.
    if (name == request.end() || !name->is_string() || text == request.end() || !text->is_string()) {
      reply(CommandError{"save_atomically: request needs the strings suggestedName and bytesBase64"});
      return;
    }
    // The length check runs on the encoded text before it is copied, so an oversized export is
    // refused without making a second copy.
    if (saveTextTooLong(text->get_ref<const std::string&>())) {
      reply(CommandError{kExportTooLarge});
      return;
    }
    auto shared = std::make_shared<std::string>(text->get<std::string>());
    onWorker(host, reply, "save task", [&host, reply, shared, label = context.windowLabel, suggested = name->get<std::string>()] {
      // Decoding runs on the worker; the encoded copy is then cleared and its capacity released,
      // since only the decoded bytes are needed from here on.
      auto content = readSaveContent(*shared);
      shared->clear();
      shared->shrink_to_fit();
      if (!content.ok) {
        replyOnMain(host, reply, CommandError{content.value});
        return;
      }
      auto bytes = std::make_shared<std::string>(std::move(content.value));
      // The dialog must run on the main loop, so the decoded bytes travel back there in a
      // shared_ptr.
      host.app.postToMain([&host, reply, bytes, label, suggested] {
        const auto proposed = sanitizeFileName(suggested);
        const auto extension = fileExtension(proposed);
        std::optional<platform::FileFilter> filter;
        // The save dialog filters by the extension of the sanitized name, and offers no filter
        // when that name has none.
        if (!extension.empty()) filter = platform::FileFilter{"Documents", {extension}};
        host.app.dialogs().chooseSaveLocation(host.app.findWindow(label), proposed, filter,
                                              [&host, reply, bytes](platform::FileChoice choice) { writeChosen(host, bytes, reply, std::move(choice)); });
      });
    });
  });

  // The same dialog serves "restore from backup", which takes only the two formats a backup is written in.
  registry.add("choose_import_file", {{"purpose", ArgType::String, false}}, [&host, &state](const CommandContext& context, const json& args, Reply reply) {
    // purpose is optional and defaults to import; any value other than import or restore is
    // refused.
    const std::string purpose = args.is_object() && args.contains("purpose") ? args.at("purpose").get<std::string>() : "import";
    if (purpose != "import" && purpose != "restore") {
      reply(CommandError{"invalid args `purpose` for command `choose_import_file`: expected \"import\" or \"restore\""});
      return;
    }
    const bool restore = purpose == "restore";
    host.app.dialogs().chooseOpenFile(host.app.findWindow(context.windowLabel), restore ? "从备份恢复" : "导入青藤思维图文档",
                                      restore ? platform::FileFilter{"备份文件", kBackupExtensions} : platform::FileFilter{"可导入文件", kImportExtensions},
                                      [&state, reply](platform::FileChoice choice) {
                                        // A cancelled dialog answers null here, unlike the save
                                        // command's kind cancelled.
                                        if (choice.cancelled) {
                                          reply(ordered_json());
                                          return;
                                        }
                                        if (!choice.error.empty()) {
                                          reply(CommandError{choice.error});
                                          return;
                                        }
                                        std::error_code ec;
                                        // The size is read now so the page can show it before
                                        // reading; a file that vanishes between the choice and
                                        // this check answers an open error.
                                        const auto size = std::filesystem::file_size(choice.path, ec);
                                        if (ec) {
                                          reply(CommandError{"open: " + ec.message()});
                                          return;
                                        }
                                        const auto handle = state.handles.issue(choice.path);
                                        if (!handle) {
                                          reply(CommandError{"open: no source of random bytes"});
                                          return;
                                        }
                                        // Only the bare file name, the size and the handle reach
                                        // the page; the full path stays in the handle table.
                                        reply(ordered_json{{"fileName", std::filesystem::path(choice.path).filename().string()}, {"size", size}, {"handle", *handle}});
                                      });
  });

  registry.add("read_import_file", {{"handle", ArgType::String, true}}, [&host, &state](const CommandContext&, const json& args, Reply reply) {
    const auto path = state.handles.redeem(args.at("handle").get<std::string>());
    if (!path) {
      reply(CommandError{"IMPORT_HANDLE_UNKNOWN"});
      return;
    }
    onWorker(host, reply, "read task", [&host, reply, path = *path] {
      std::error_code ec;
      const auto size = std::filesystem::file_size(path, ec);
      if (ec) {
        replyOnMain(host, reply, CommandError{"read: " + ec.message()});
        return;
      }
      // The size is taken again at read time, since the file may have changed after the dialog.
      if (size > kMaxFileBytes) {
        replyOnMain(host, reply, CommandError{"IMPORT_TOO_LARGE"});
        return;
      }
      std::ifstream in(path, std::ios::binary);
      // One byte more than the checked size is requested, so growth after the check can be seen.
      // With the size equal to kMaxFileBytes, an extra byte read pushes gcount over the limit and
      // answers IMPORT_TOO_LARGE.
      std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (in.bad() || static_cast<std::size_t>(in.gcount()) > kMaxFileBytes) {
        replyOnMain(host, reply, CommandError{in.bad() ? "read: the file could not be read" : "IMPORT_TOO_LARGE"});
        return;
      }
      // Trimmed to the bytes actually read, so a file that shrank after the size check is not
      // padded with zeros.
      bytes.resize(static_cast<std::size_t>(in.gcount()));
      replyOnMain(host, reply, ordered_json(encodeBase64(bytes)));
    });
  });

  registry.add("take_pending_open_files", {}, [&state](const CommandContext&, const json&, Reply reply) {
    auto answer = ordered_json::array();
    // Each pending file's fields are moved into the answer; with none pending, the page gets an
    // empty array.
    for (auto& file : state.pending.take()) answer.push_back(ordered_json{{"fileName", std::move(file.fileName)}, {"bytesBase64", std::move(file.bytesBase64)}});
    reply(std::move(answer));
  });
}

}  // namespace nodera
