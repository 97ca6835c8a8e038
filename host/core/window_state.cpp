// Everything about the desktop is computed in 64 bits: a saved x or y may be anywhere in the 32-bit
// range, where x + width would overflow.
#include "core/window_state.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/atomic_write.hpp"

namespace nodera {
namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// The part of a window a monitor must show for the window to be reachable there.
constexpr std::int64_t kVisibleWidth = 120, kTopBand = 64, kVisibleBand = 32;

std::optional<std::int64_t> integerIn(const nlohmann::json& object, const char* key, std::int64_t low, std::int64_t high) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto unsignedValue = it->get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(high)) return std::nullopt;
  }
  const auto value = it->get<std::int64_t>();
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::int32_t clampToInt32(std::int64_t value) { return static_cast<std::int32_t>(std::clamp(value, kInt32Min, kInt32Max)); }

/** How much of the window monitor `m` shows: the width seen, and the height seen of the top band. */
std::pair<std::int64_t, std::int64_t> overlap(const DesktopRect& m, std::int64_t x, std::int64_t y, std::int64_t width) {
  const std::int64_t across = std::min<std::int64_t>(std::int64_t{m.x} + m.width, x + width) - std::max<std::int64_t>(x, m.x);
  const std::int64_t band = std::min<std::int64_t>(std::int64_t{m.y} + m.height, y + kTopBand) - std::max<std::int64_t>(y, m.y);
  return {across, band};
}

/** A side shrunk to the work area's, never below `minimum`. */
std::uint32_t fitSide(std::uint32_t side, std::int32_t available, std::uint32_t minimum) {
  const std::int64_t fitted = std::min<std::int64_t>(side, std::max<std::int64_t>(available, minimum));
  return static_cast<std::uint32_t>(fitted);
}

/** A start coordinate moved so that a side of `length` lies within [start, start + available) where it can. */
std::int32_t keepInside(std::int32_t at, std::uint32_t length, std::int32_t start, std::int32_t available) {
  const std::int64_t last = std::int64_t{start} + available - length;
  return clampToInt32(std::max<std::int64_t>(start, std::min<std::int64_t>(at, last)));
}

}  // namespace

bool validWindowSize(std::int64_t width, std::int64_t height) {
  return width >= kWindowMinWidth && width <= kWindowMaxSide && height >= kWindowMinHeight && height <= kWindowMaxSide;
}

std::optional<SavedWindowState> parseWindowState(std::string_view text) {
  // Strict parsing: comments are not JSON, and anything but white space after the object fails.
  const auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  const auto x = integerIn(parsed, "x", kInt32Min, kInt32Max);
  const auto y = integerIn(parsed, "y", kInt32Min, kInt32Max);
  const auto width = integerIn(parsed, "width", kWindowMinWidth, kWindowMaxSide);
  const auto height = integerIn(parsed, "height", kWindowMinHeight, kWindowMaxSide);
  const auto maximized = parsed.find("maximized");
  if (!x || !y || !width || !height || maximized == parsed.end() || !maximized->is_boolean()) return std::nullopt;
  return SavedWindowState{static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y), static_cast<std::uint32_t>(*width),
                          static_cast<std::uint32_t>(*height), maximized->get<bool>()};
}

std::optional<SavedWindowState> readWindowStateFile(const std::string& path) {
  // Non-blocking, so that a pipe put in the file's place cannot hold up the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::string text;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= static_cast<off_t>(kWindowStateMaxBytes);
  if (ok) {
    // Read one byte past the cap: a file that grew since the check is refused, never cut.
    char buffer[kWindowStateMaxBytes + 1];
    std::size_t total = 0;
    while (total < sizeof buffer) {
      const auto got = ::read(fd, buffer + total, sizeof buffer - total);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      total += static_cast<std::size_t>(got);
    }
    ok = ok && total <= kWindowStateMaxBytes;
    text.assign(buffer, std::min(total, kWindowStateMaxBytes));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return parseWindowState(text);
}

std::string serializeWindowState(const SavedWindowState& state) {
  nlohmann::ordered_json object;
  object["x"] = state.x;
  object["y"] = state.y;
  object["width"] = state.width;
  object["height"] = state.height;
  object["maximized"] = state.maximized;
  return object.dump(2);
}

std::optional<std::string> userConfigFolder(std::string_view reported, std::string_view home) {
  if (reported.starts_with('/')) return std::string(reported);
  if (home.starts_with('/')) return std::string(home) + (home.ends_with('/') ? ".config" : "/.config");
  return std::nullopt;
}

std::optional<WindowPlacement> placeSavedWindow(const SavedWindowState& saved, const std::optional<std::vector<MonitorArea>>& monitors,
                                                bool positionUsable) {
  if (!validWindowSize(saved.width, saved.height)) return std::nullopt;
  WindowPlacement placement{saved.width, saved.height, std::nullopt, saved.maximized};
  const bool known = monitors && !monitors->empty();
  if (!known) return placement;
  if (!positionUsable) {
    // The window system places the window itself: only the size must fit, on the first monitor.
    const auto& area = monitors->front().workArea;
    placement.width = fitSide(saved.width, area.width, kWindowMinWidth);
    placement.height = fitSide(saved.height, area.height, kWindowMinHeight);
    return placement;
  }
  const MonitorArea* chosen = nullptr;
  std::int64_t best = -1;
  for (const auto& monitor : *monitors) {
    const auto [across, band] = overlap(monitor.geometry, saved.x, saved.y, saved.width);
    if (across < kVisibleWidth || band < kVisibleBand) continue;
    if (across * band > best) {
      best = across * band;
      chosen = &monitor;
    }
  }
  if (!chosen) return std::nullopt;
  const auto& area = chosen->workArea;
  placement.width = fitSide(saved.width, area.width, kWindowMinWidth);
  placement.height = fitSide(saved.height, area.height, kWindowMinHeight);
  // A window that had to shrink is kept within the work area, where it stays reachable at its new size.
  const std::int32_t x = placement.width < saved.width ? keepInside(saved.x, placement.width, area.x, area.width) : saved.x;
  const std::int32_t y = placement.height < saved.height ? keepInside(saved.y, placement.height, area.y, area.height) : saved.y;
  placement.position = std::pair{x, y};
  return placement;
}

void WindowStateTracker::restored(const SavedWindowState& state) {
  std::lock_guard lock(mutex_);
  state_ = state;
  dirty_.store(false);
}

void WindowStateTracker::shown(const WindowObservation& observation) {
  const bool wasDirty = dirty_.load();
  record(observation);
  dirty_.store(wasDirty);
}

bool WindowStateTracker::record(const WindowObservation& observation) {
  if (observation.minimized.value_or(false) || observation.fullScreen.value_or(false)) return false;
  const bool maximized = observation.maximized.value_or(false);
  std::lock_guard lock(mutex_);
  if (maximized && state_) {
    // The held bounds stay: they are where the window returns when it is un-maximized.
    if (state_->maximized) return false;
    state_->maximized = true;
    dirty_.store(true);
    return true;
  }
  if (!observation.size || !validWindowSize(observation.size->first, observation.size->second)) return false;
  const auto [width, height] = *observation.size;
  std::pair<std::int32_t, std::int32_t> position;
  if (observation.position) {
    position = *observation.position;
  } else if (state_) {
    position = {state_->x, state_->y};
  } else if (observation.workArea) {
    const auto& area = *observation.workArea;
    position = {clampToInt32(std::int64_t{area.x} + (std::int64_t{area.width} - width) / 2),
                clampToInt32(std::int64_t{area.y} + (std::int64_t{area.height} - height) / 2)};
  } else {
    return false;
  }
  const SavedWindowState next{position.first, position.second, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                              maximized};
  if (state_ == next) return false;
  state_ = next;
  dirty_.store(true);
  return true;
}

std::optional<std::string> WindowStateTracker::flush() {
  if (!path_ || !dirty_.exchange(false)) return std::nullopt;
  std::optional<SavedWindowState> copy;
  {
    std::lock_guard lock(mutex_);
    copy = state_;
  }
  if (!copy) return std::nullopt;
  std::optional<std::string> failure;
  const std::filesystem::path folder = std::filesystem::path(*path_).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) failure = std::string("mkdir: ") + std::strerror(errno);
  }
  if (!failure) {
    const auto written = atomicWrite(*path_, serializeWindowState(*copy));
    if (const auto* error = std::get_if<AtomicWriteError>(&written)) failure = error->message;
  }
  // Kept dirty: the next close request writes again rather than losing the bounds.
  if (failure) dirty_.store(true);
  return failure;
}

std::optional<SavedWindowState> WindowStateTracker::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

}  // namespace nodera
