// The main window's saved bounds: the strict reader, the writer's exact bytes, where a saved state
// may be placed on today's monitors, what moves and resizes record, and the write on close.
#include "core/window_state.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/fixtures/temp_folder.hpp"

namespace fs = std::filesystem;
using namespace nodera;
using nodera::testing::TempFolder;

namespace {

// A complete valid state, reused below as a base for the padded and damaged cases.
const std::string kValid = R"({"x": 100, "y": 50, "width": 1280, "height": 800, "maximized": false})";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The work area starts panel pixels lower and is that much shorter; monitor(0, 0, 1920, 1080, 32)
// has a work area at y 32 with height 1048.
MonitorArea monitor(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t panel = 0) {
  return {{x, y, width, height}, {x, y + panel, width, height - panel}};
}

}  // namespace

// All five fields are required. x and y may be any 32-bit integer, width and height must be 720 to
// 16384, and maximized must be a boolean. Extra keys and surrounding white space are allowed;
// fractions, exponents, strings, arrays and trailing bytes are refused.
TEST(WindowStateReader, AcceptsOnlyCompleteInRangeIntegerStates) {
  EXPECT_EQ(parseWindowState(kValid), (SavedWindowState{100, 50, 1280, 800, false}));
  const std::pair<std::string, bool> cases[] = {
      {R"({"x": 0, "y": 0, "width": 720, "height": 480, "maximized": true})", true},
      {R"({"x": -2147483648, "y": 2147483647, "width": 16384, "height": 16384, "maximized": false})", true},
      {R"({"x": 1, "y": 2, "width": 1280, "height": 800, "maximized": false, "extra": [1]})", true},
      {"  " + kValid + "\n\t ", true},
      {R"({"x": 1, "y": 2, "width": 1280, "height": 800})", false},
      {R"({"x": 1, "y": 2, "width": 719, "height": 800, "maximized": false})", false},
      {R"({"x": 1, "y": 2, "width": 1280, "height": 16385, "maximized": false})", false},
      {R"({"x": 1, "y": 2, "width": -1280, "height": 800, "maximized": false})", false},
      {R"({"x": 1.5, "y": 2, "width": 1280, "height": 800, "maximized": false})", false},
      {R"({"x": 3e9, "y": 2, "width": 1280, "height": 800, "maximized": false})", false},
      {R"({"x": 3000000000, "y": 2, "width": 1280, "height": 800, "maximized": false})", false},
      {R"({"x": "1", "y": 2, "width": 1280, "height": 800, "maximized": false})", false},
      {R"({"x": 1, "y": 2, "width": 1280, "height": 800, "maximized": 0})", false},
      {kValid + "x", false},
      {kValid + "}", false},
      {"[1, 2, 1280, 800, false]", false},
      {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(parseWindowState(text).has_value(), valid) << text;
}

TEST(WindowStateReader, ReadsOnlySmallRegularFiles) {
  TempFolder folder;
  EXPECT_TRUE(readWindowStateFile(folder.write("ok.json", kValid).string()));
  // A valid object padded past the cap with white space is refused, not cut.
  EXPECT_FALSE(readWindowStateFile(folder.write("padded.json", kValid + std::string(kWindowStateMaxBytes, ' ')).string()));
  // A megabyte of white space is refused as too large.
  EXPECT_FALSE(readWindowStateFile(folder.write("big.json", std::string(1 << 20, ' ')).string()));
  EXPECT_FALSE(readWindowStateFile((folder.path / "missing.json").string()));
  // Folders and FIFOs are not regular files and are refused; the test only ends if reading a FIFO
  // that has no writer does not block.
  EXPECT_FALSE(readWindowStateFile(folder.path.string()));
  const auto fifo = folder.path / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(readWindowStateFile(fifo.string()));
}

TEST(WindowStateWriter, WritesTheExactBytes) {
  // The output has two-space indents, a fixed key order and no trailing newline.
  EXPECT_EQ(serializeWindowState({-8, 2147483647, 1280, 800, true}),
            "{\n  \"x\": -8,\n  \"y\": 2147483647,\n  \"width\": 1280,\n  \"height\": 800,\n  \"maximized\": true\n}");
  const SavedWindowState state{12, -34, 1500, 900, false};
  // What the writer produces reads back to the same state.
  EXPECT_EQ(parseWindowState(serializeWindowState(state)), state);
}

TEST(WindowStateFolder, IgnoresARelativeConfigurationFolder) {
  // The first argument is used only when it is absolute; otherwise the home folder gets
  // "/.config", without doubling a trailing slash, and nothing is answered when the home folder is
  // relative too.
  EXPECT_EQ(userConfigFolder("/home/a/.config", "/home/a"), "/home/a/.config");
  EXPECT_EQ(userConfigFolder("relative/config", "/home/a"), "/home/a/.config");
  EXPECT_EQ(userConfigFolder("", "/home/a/"), "/home/a/.config");
  EXPECT_EQ(userConfigFolder("relative", "also-relative"), std::nullopt);
}

// A saved position is kept only when enough of the window lands on a monitor; otherwise the size
// alone is restored, clamped to a monitor.
TEST(WindowPlacement, RestoresOnlyWhereTheWindowStaysReachable) {
  const auto laptop = monitor(0, 0, 1920, 1080, 32);
  const auto left = monitor(-1920, 0, 1920, 1080);
  struct Case {
    const char* name;
    SavedWindowState saved;
    std::optional<std::vector<MonitorArea>> monitors;
    bool positionUsable;
    std::optional<WindowPlacement> expected;
  };
  const Case cases[] = {
      {"on the monitor", {100, 50, 1280, 800, false}, std::vector{laptop}, true, WindowPlacement{1280, 800, std::pair{100, 50}, false}},
      {"second monitor gone", {2000, 100, 1280, 800, false}, std::vector{laptop}, true, std::nullopt},
      {"only 119 pixels across", {1801, 100, 1280, 800, false}, std::vector{laptop}, true, std::nullopt},
      {"120 pixels across", {1800, 100, 1280, 800, true}, std::vector{laptop}, true, WindowPlacement{1280, 800, std::pair{1800, 100}, true}},
      {"band above every monitor", {100, -40, 1280, 800, false}, std::vector{laptop}, true, std::nullopt},
      {"32 pixels of the band", {100, -32, 1280, 800, false}, std::vector{laptop}, true, WindowPlacement{1280, 800, std::pair{100, -32}, false}},
      {"x near the 32-bit limit", {2147483647, 2147483647, 16384, 16384, false}, std::vector{laptop}, true, std::nullopt},
      {"monitor at negative x", {-1800, 10, 1280, 800, false}, std::vector{laptop, left}, true, WindowPlacement{1280, 800, std::pair{-1800, 10}, false}},
      {"oversize window", {-100, 0, 4000, 3000, false}, std::vector{laptop}, true, WindowPlacement{1920, 1048, std::pair{0, 32}, false}},
      {"oversize never below the minimum", {0, 0, 1000, 700, false}, std::vector{monitor(0, 0, 640, 400)}, true,
       WindowPlacement{720, 480, std::pair{0, 0}, false}},
      {"monitors unreadable", {-5000, -5000, 1280, 800, true}, std::nullopt, true, WindowPlacement{1280, 800, std::nullopt, true}},
      {"no monitors", {-5000, -5000, 1280, 800, false}, std::vector<MonitorArea>{}, true, WindowPlacement{1280, 800, std::nullopt, false}},
      {"position unusable", {5000, 5000, 4000, 800, true}, std::vector{laptop}, false, WindowPlacement{1920, 800, std::nullopt, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(placeSavedWindow(c.saved, c.monitors, c.positionUsable), c.expected) << c.name;
}

TEST(WindowStateRecording, RecordsNormalBoundsAndKeepsThemWhileMaximized) {
  WindowStateTracker tracker(std::nullopt);
  const WindowObservation normal{false, false, false, std::pair{10, 20}, std::pair{1280, 800}, std::nullopt};
  // record answers true when the held state changed, and the change marks it dirty; the same
  // observation again changes nothing.
  EXPECT_TRUE(tracker.record(normal));
  EXPECT_TRUE(tracker.dirty());
  EXPECT_FALSE(tracker.record(normal));

  // Minimized or full screen: nothing; a failed query of either does not stop recording.
  EXPECT_FALSE(tracker.record({true, false, false, std::pair{500, 500}, std::pair{900, 600}, std::nullopt}));
  EXPECT_FALSE(tracker.record({false, true, false, std::pair{0, 0}, std::pair{1920, 1080}, std::nullopt}));
  EXPECT_EQ(tracker.state(), (SavedWindowState{10, 20, 1280, 800, false}));

  // Maximizing keeps the earlier bounds as the ones to return to.
  EXPECT_TRUE(tracker.record({false, false, true, std::pair{0, 0}, std::pair{1920, 1080}, std::nullopt}));
  EXPECT_EQ(tracker.state(), (SavedWindowState{10, 20, 1280, 800, true}));
  // An unknown state in the first two flags does not stop recording, but maximized again changes
  // nothing.
  EXPECT_FALSE(tracker.record({std::nullopt, std::nullopt, true, std::pair{0, 0}, std::pair{1920, 1080}, std::nullopt}));
  // Un-maximized, a failed maximized query counts as not maximized.
  EXPECT_TRUE(tracker.record({std::nullopt, std::nullopt, std::nullopt, std::pair{10, 20}, std::pair{1280, 800}, std::nullopt}));
  EXPECT_EQ(tracker.state(), (SavedWindowState{10, 20, 1280, 800, false}));

  // Sizes out of range and failed size queries record nothing.
  EXPECT_FALSE(tracker.record({false, false, false, std::pair{1, 1}, std::pair{719, 800}, std::nullopt}));
  EXPECT_FALSE(tracker.record({false, false, false, std::pair{1, 1}, std::nullopt, std::nullopt}));
}

TEST(WindowStateRecording, MaximizedFirstAndUnknownPositions) {
  WindowStateTracker maximizedFirst(std::nullopt);
  EXPECT_TRUE(maximizedFirst.record({false, false, true, std::pair{0, 0}, std::pair{1920, 1048}, std::nullopt}));
  // With no earlier bounds, the maximized bounds themselves are recorded.
  EXPECT_EQ(maximizedFirst.state(), (SavedWindowState{0, 0, 1920, 1048, true}));

  // A window system that reports no position: the held position stays; without one the window
  // counts as centred on its work area, and without that nothing is recorded.
  WindowStateTracker unplaced(std::nullopt);
  // No position and no work area: nothing to place the window by.
  EXPECT_FALSE(unplaced.record({false, false, false, std::nullopt, std::pair{1280, 800}, std::nullopt}));
  EXPECT_TRUE(unplaced.record({false, false, false, std::nullopt, std::pair{1280, 800}, DesktopRect{0, 32, 1920, 1048}}));
  // Centred on the work area: x = 0 + (1920 - 1280) / 2 = 320 and y = 32 + (1048 - 800) / 2 = 156.
  EXPECT_EQ(unplaced.state(), (SavedWindowState{320, 156, 1280, 800, false}));
  EXPECT_TRUE(unplaced.record({false, false, false, std::nullopt, std::pair{1000, 700}, DesktopRect{0, 32, 1920, 1048}}));
  // The held position stays at (320, 156) rather than recentring to (460, 206) for the new size.
  EXPECT_EQ(unplaced.state(), (SavedWindowState{320, 156, 1000, 700, false}));

  WindowStateTracker restored(std::nullopt);
  // A state loaded from disk is not dirty, and seeing the window at those bounds records no
  // change.
  restored.restored({5, 6, 1280, 800, false});
  EXPECT_FALSE(restored.dirty());
  EXPECT_FALSE(restored.record({false, false, false, std::pair{5, 6}, std::pair{1280, 800}, std::nullopt}));

  // Where the window first showed is held, but nothing is to be written until it moves.
  WindowStateTracker fresh(std::nullopt);
  fresh.shown({false, false, false, std::pair{0, 0}, std::pair{1280, 800}, std::nullopt});
  EXPECT_EQ(fresh.state(), (SavedWindowState{0, 0, 1280, 800, false}));
  EXPECT_FALSE(fresh.dirty());
  EXPECT_TRUE(fresh.record({false, false, false, std::pair{30, 0}, std::pair{1280, 800}, std::nullopt}));
  EXPECT_TRUE(fresh.dirty());
}

TEST(WindowStateFlush, WritesOnceIntoAPrivateFolderAndRetriesAfterAFailure) {
  TempFolder root;
  const auto folder = root.path / "config" / "me.tovik.app.nodera";
  const auto file = folder / "window-state.json";
  WindowStateTracker tracker(file.string());
  // With nothing recorded, flush writes nothing and creates no folder; it answers nothing on
  // success and an error on failure.
  EXPECT_EQ(tracker.flush(), std::nullopt);
  EXPECT_FALSE(fs::exists(folder));

  tracker.record({false, false, false, std::pair{10, 20}, std::pair{1280, 800}, std::nullopt});
  EXPECT_EQ(tracker.flush(), std::nullopt);
  EXPECT_EQ(readFile(file), serializeWindowState({10, 20, 1280, 800, false}));
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The configuration folder is created private, with mode 0700.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(tracker.dirty());

  // A write that fails (a folder in the file's place refuses the rename, even for root) leaves no
  // temporary file and keeps the state dirty, so that the next close request writes it.
  tracker.record({false, false, false, std::pair{30, 40}, std::pair{1280, 800}, std::nullopt});
  fs::remove(file);
  fs::create_directories(file / "occupied");
  EXPECT_TRUE(tracker.flush().has_value());
  EXPECT_TRUE(tracker.dirty());
  // Only the occupying folder is in the configuration folder, so no temporary file was left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(file);
  // Once the way is clear, the state still dirty from the failed write is written by the next
  // flush.
  EXPECT_EQ(tracker.flush(), std::nullopt);
  EXPECT_EQ(readFile(file), serializeWindowState({30, 40, 1280, 800, false}));
}
