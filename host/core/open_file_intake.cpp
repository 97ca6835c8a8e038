// Files named on the command line: read whole before any window exists, queued, and handed to the
// page in replies of bounded size.
#include "core/open_file_intake.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/base64.hpp"
#include "core/file_name.hpp"
#include "core/save_request.hpp"

namespace nodera {
namespace {

// Listed in lower case without a dot; only an exact match of the lowered extension is accepted.
constexpr std::array<const char*, 8> kAccepted = {"nodera", "json", "opml", "mm", "xmind", "md", "markdown", "txt"};

}  // namespace

bool acceptedOpenFileExtension(const std::string& extension) {
  if (!isValidUtf8(extension)) return false;
  const std::string lower = asciiLower(extension);
  for (const char* accepted : kAccepted) {
    if (lower == accepted) return true;
  }
  return false;
}

std::vector<PendingOpenFile> scanOpenFiles(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
  namespace fs = std::filesystem;
  std::vector<PendingOpenFile> files;
  for (const auto& argument : arguments) {
    // The cap counts files kept, not arguments seen, so skipped arguments never use up one of the
    // sixteen places.
    if (files.size() >= kMaxPendingOpenFiles) break;
    // Any argument starting with a dash, a lone "-" included, is taken for an option and never
    // opened.
    if (argument.starts_with("-")) continue;
    fs::path path(argument);
    if (path.is_relative()) path = fs::path(workingDirectory) / path;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue;
    const std::string name = path.filename().string();
    if (!acceptedOpenFileExtension(fileExtension(name))) continue;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes) continue;
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::string bytes;
    // One byte more than the reported size is asked for, so a file that grew past the limit after
    // its size was checked reads back over kMaxFileBytes and is dropped; a short read only sets
    // eof, not bad.
    bytes.resize(static_cast<std::size_t>(size) + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) continue;
    const auto read = static_cast<std::size_t>(in.gcount());
    // The file grew while it was read: more than the limit is never taken.
    if (read > kMaxFileBytes) continue;
    bytes.resize(read);
    files.push_back({sanitizeFileName(isValidUtf8(name) ? name : "import.nodera"), encodeBase64(bytes)});
  }
  return files;
}

void PendingOpenFiles::add(std::vector<PendingOpenFile> files) {
  // The cap holds per call only; entries already queued are not counted against it.
  if (files.size() > kMaxPendingOpenFiles) files.resize(kMaxPendingOpenFiles);
  std::lock_guard lock(mutex_);
  queue_.insert(queue_.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
}

std::vector<PendingOpenFile> PendingOpenFiles::take(std::size_t budget) {
  std::lock_guard lock(mutex_);
  std::vector<PendingOpenFile> taken;
  std::size_t used = 0;
  while (!queue_.empty()) {
    const std::size_t size = queue_.front().bytesBase64.size();
    // The first entry is taken whatever its size, so every call makes progress: with budget 10 and
    // sizes 8, 5 the call returns only the 8; with sizes 15, 3 it returns the 15 alone.
    if (!taken.empty() && used + size > budget) break;
    used += size;
    taken.push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
  return taken;
}

}  // namespace nodera
