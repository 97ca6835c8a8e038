// The one atomic write of the host. A rename is durable only once its folder is flushed, so the
// folder is flushed after it; the temporary file is created private (0600) and takes the mode of
// the file it replaces only once written, so private files never pass through a readable state.
#include "core/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace nodera {
namespace {

std::atomic<std::uint64_t> temporaryCounter{0};

std::string reason(int error) {
  return std::strerror(error);
}

/** The process's file-creation mask, read without changing it (umask() itself would, for every thread). */
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

/** The mode the target should have: that of the file it replaces, else what a new file gets. */
mode_t targetMode(const std::string& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
  return 0666 & ~currentUmask();
}

bool writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

AtomicWriteError failAndRemove(int fd, const std::string& temporary, const std::string& prefix) {
  const int error = errno;
  if (fd >= 0) ::close(fd);
  ::unlink(temporary.c_str());
  return AtomicWriteError{prefix + reason(error)};
}

}  // namespace

std::uint64_t nextTemporaryCounter() {
  return temporaryCounter.fetch_add(1);
}

std::string temporaryFileName(const std::string& fileName, long processId, std::uint64_t counter) {
  return "." + fileName + "." + std::to_string(processId) + "-" + std::to_string(counter) + ".nodera-tmp";
}

AtomicWriteResult atomicWrite(const std::string& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return AtomicWriteError{"mkdir: " + ec.message()};
  if (!target.has_filename()) return AtomicWriteError{"invalid path"};
  const std::string temporary = (folder / temporaryFileName(target.filename().string(), static_cast<long>(::getpid()), nextTemporaryCounter())).string();
  const mode_t mode = targetMode(path);

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return AtomicWriteError{"create temp: " + reason(errno)};
  if (!writeAll(fd, bytes)) return failAndRemove(fd, temporary, "write temp: ");
  if (::fchmod(fd, mode) != 0) return failAndRemove(fd, temporary, "write temp: ");
  if (::fsync(fd) != 0) return failAndRemove(fd, temporary, "sync temp: ");
  if (::close(fd) != 0) return failAndRemove(-1, temporary, "write temp: ");
  if (::rename(temporary.c_str(), path.c_str()) != 0) return failAndRemove(-1, temporary, "rename: ");

  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return AtomicWriteError{"sync folder: " + reason(errno)};
  const bool synced = ::fsync(folderFd) == 0;
  const int syncError = errno;
  ::close(folderFd);
  if (!synced) return AtomicWriteError{"sync folder: " + reason(syncError)};
  return path;
}

}  // namespace nodera
