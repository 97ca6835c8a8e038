#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace nodera {

/** A file the host was started with: its sanitized name and its whole content in Base64. */
struct PendingOpenFile {
  std::string fileName;
  std::string bytesBase64;

  bool operator==(const PendingOpenFile&) const = default;
};

/** Most files queued from one start. */
inline constexpr std::size_t kMaxPendingOpenFiles = 16;
/** Base64 characters one `take_pending_open_files` answer carries at most (beyond its first entry). */
inline constexpr std::size_t kPendingReplyBudget = 96 * 1024 * 1024;

/** Whether the extension (any letter case) names a file type the application imports or opens. */
bool acceptedOpenFileExtension(const std::string& extension);

/**
 * The files among the start-up arguments (the program path left out): regular files of an accepted
 * type, at most 64 MiB each and 16 in all, in argument order; anything else is skipped silently.
 * Relative paths start from `workingDirectory`.
 */
std::vector<PendingOpenFile> scanOpenFiles(const std::vector<std::string>& arguments, const std::string& workingDirectory);

/** The queue of files the host was started with, filled once and taken by the page. */
class PendingOpenFiles {
 public:
  /** Queues the files of one launch after those already queued (beyond 16 of them are dropped). */
  void add(std::vector<PendingOpenFile> files);

  /**
   * Takes entries from the front while their Base64 fits the budget (always at least one); the rest
   * stays queued in order, so the page asks again until it gets an empty list.
   */
  std::vector<PendingOpenFile> take(std::size_t budget = kPendingReplyBudget);

 private:
  std::mutex mutex_;
  std::deque<PendingOpenFile> queue_;
};

}  // namespace nodera
