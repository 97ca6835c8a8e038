#pragma once
// The main window's bounds kept across restarts: the file record and its strict reader and
// byte-exact writer, where a saved state may be placed on the monitors present now, and the tracker
// that records moves and resizes and writes them when the window is asked to close.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nodera {

/** The smallest and largest client sizes a saved state may hold, both inclusive. */
inline constexpr std::uint32_t kWindowMinWidth = 720, kWindowMinHeight = 480, kWindowMaxSide = 16384;
/** A state file longer than this is not read at all. */
inline constexpr std::size_t kWindowStateMaxBytes = 4096;

/** The main window's bounds: outer position, client size, and whether it was maximized. */
struct SavedWindowState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool maximized = false;
  bool operator==(const SavedWindowState&) const = default;
};

/** A rectangle on the desktop, in the window system's pixels. */
struct DesktopRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const DesktopRect&) const = default;
};

/** One monitor: its whole area and the part windows may use (without panels and docks). */
struct MonitorArea {
  DesktopRect geometry;
  DesktopRect workArea;
};

/** Whether a client size lies in the range a saved state may hold. */
bool validWindowSize(std::int64_t width, std::int64_t height);

/** Reads the file's text: one object with all five keys in range and nothing after it; other keys are ignored. */
std::optional<SavedWindowState> parseWindowState(std::string_view text);

/**
 * Reads the state file at `path`: only a regular file of at most `kWindowStateMaxBytes` bytes is
 * read (a pipe or device never blocks the start), then parsed strictly.
 */
std::optional<SavedWindowState> readWindowStateFile(const std::string& path);

/** The file's bytes: keys x, y, width, height, maximized, two-space indent, no final newline. */
std::string serializeWindowState(const SavedWindowState& state);

/**
 * The configuration folder the state file goes under: `reported` (the desktop's user configuration
 * folder) when absolute, else `home` + "/.config" as the XDG rule says for a relative value; none
 * when neither is absolute.
 */
std::optional<std::string> userConfigFolder(std::string_view reported, std::string_view home);

/** How a saved state is applied at start-up: a client size, maybe an outer position, maybe maximized. */
struct WindowPlacement {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::pair<std::int32_t, std::int32_t>> position;
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

/**
 * Where a saved state goes on the monitors present now; none to keep the configured bounds.
 * `monitors` is none when they could not be read; `positionUsable` is false where the window system
 * lets a client neither read nor set its position. The position is restored only when some monitor
 * shows at least 120 pixels of the window's width and 32 of its top 64-pixel band; when none does,
 * nothing is restored. Without monitors or a usable position, only the size and maximized state are
 * restored, so that an undecorated window is never put where it cannot be reached. A size larger
 * than the chosen monitor's work area shrinks to it, never below the smallest valid size.
 */
std::optional<WindowPlacement> placeSavedWindow(const SavedWindowState& saved, const std::optional<std::vector<MonitorArea>>& monitors,
                                                bool positionUsable);

/** What the window reported when it moved or resized; a query that failed is none. */
struct WindowObservation {
  std::optional<bool> minimized;
  std::optional<bool> fullScreen;
  std::optional<bool> maximized;
  /** Outer position; none where the window system cannot report it. */
  std::optional<std::pair<std::int32_t, std::int32_t>> position;
  std::optional<std::pair<std::int32_t, std::int32_t>> size;
  /** The work area of the monitor the window is on, when known: where an unknown position is centred. */
  std::optional<DesktopRect> workArea;
};

/**
 * The main window's state while the process runs: restored once, recorded on every move and resize,
 * written when the window is asked to close and only when it changed since the last good write.
 */
class WindowStateTracker {
 public:
  /** `path` is the state file, none when its folder could not be resolved. */
  explicit WindowStateTracker(std::optional<std::string> path) : path_(std::move(path)) {}

  /** The state the window was restored to: held, not dirty. */
  void restored(const SavedWindowState& state);

  /**
   * The bounds the window was first shown at: recorded as `record` does, but a window that opened
   * where it was told and was never moved leaves nothing to write.
   */
  void shown(const WindowObservation& observation);

  /**
   * Records one observation; answers whether the stored state changed. Minimized and full-screen
   * windows record nothing; a maximized window keeps the bounds held before it was maximized. Where
   * the position cannot be read, the held position is kept; with nothing held the window counts as centred
   * on its monitor's work area (nothing is recorded without one), so that the 0, 0 such a window system
   * reports never reaches the file.
   */
  bool record(const WindowObservation& observation);

  /**
   * Writes the state when it changed since the last good write: its folder is made private (0700) on
   * first use and the file is replaced atomically. A failed write stays dirty, so that the next close
   * request tries again. Answers the failure, if any.
   */
  std::optional<std::string> flush();

  /** The held state, if any. */
  std::optional<SavedWindowState> state() const;
  /** Whether the held state changed since the last good write. */
  bool dirty() const { return dirty_.load(); }

 private:
  const std::optional<std::string> path_;
  mutable std::mutex mutex_;
  std::optional<SavedWindowState> state_;
  std::atomic<bool> dirty_{false};
};

}  // namespace nodera
