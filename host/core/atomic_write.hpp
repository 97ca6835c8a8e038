#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace nodera {

/** Why an atomic write failed: "mkdir: …", "invalid path", "create temp: …", "write temp: …", "sync temp: …", "rename: …", "sync folder: …". */
struct AtomicWriteError {
  std::string message;
};

/** The written path, or why nothing (or, for "sync folder", nothing durable) was written. */
using AtomicWriteResult = std::variant<std::string, AtomicWriteError>;

/** The next value of the process-wide counter that keeps temporary names apart. */
std::uint64_t nextTemporaryCounter();

/** "." + file name + "." + process id + "-" + counter + ".nodera-tmp". */
std::string temporaryFileName(const std::string& fileName, long processId, std::uint64_t counter);

/**
 * Writes the bytes to `path` so that it holds either the old content or the new, never a mix: a
 * private temporary file beside it, written whole and flushed, given the replaced file's mode (or
 * the mode a new file gets), renamed over the target, then the folder flushed so that the rename
 * itself survives a power loss. Every file the host writes goes through here.
 */
AtomicWriteResult atomicWrite(const std::string& path, std::string_view bytes);

}  // namespace nodera
