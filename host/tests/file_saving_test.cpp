// Saving files: the file name sanitizer, the Base64 limits of a save, and the atomic write on a
// real folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/atomic_write.hpp"
#include "tests/fixtures/temp_folder.hpp"
#include "core/base64.hpp"
#include "core/file_name.hpp"
#include "core/save_request.hpp"

namespace fs = std::filesystem;
using namespace nodera;
using nodera::testing::TempFolder;

namespace {

// Reads the file in binary mode so that bytes such as \0 survive; a file that cannot be opened
// gives an empty string rather than an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists only the top-level entries ending in ".nodera-tmp", the suffix temporaryFileName gives, so
// an empty result means no write left a temporary file behind.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with(".nodera-tmp")) names.push_back(entry.path().filename().string());
  }
  return names;
}

// Masks st_mode with 07777 so the comparison sees only the permission bits and the special bits,
// not the file type; the stat result is not checked, so a failed stat gives 0.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

}  // namespace

// Each pair is an input and its expected name. Folder parts are dropped, forbidden characters and
// control characters, including the two-byte C1 control, become underscores, and names left empty
// or made only of dots and spaces fall back to "export.nodera". Reserved device names get a
// leading underscore in any case and with any extension, while COM10 and LPT0 are left alone.
// Input that is not UTF-8 also falls back.
TEST(FileNameSanitizer, MakesProposedNamesSafe) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"../../x.nodera", "x.nodera"},
      {"C:\\Users\\a\\map.nodera", "map.nodera"},
      {"a:b?.png", "a_b_.png"},
      {"a\"*<>|.txt", "a_____.txt"},
      {std::string("tab\there\x01.md"), "tab_here_.md"},
      {"\xC2\x85x.md", "_x.md"},
      {". . ..", "export.nodera"},
      {"", "export.nodera"},
      {"..", "export.nodera"},
      {"  report.pdf. ", "report.pdf"},
      {"NUL.txt", "_NUL.txt"},
      {"nul", "_nul"},
      {"con.opml", "_con.opml"},
      {"Com1.tar.gz", "_Com1.tar.gz"},
      {"COM10.txt", "COM10.txt"},
      {"LPT0.txt", "LPT0.txt"},
      {"季度计划.nodera", "季度计划.nodera"},
      {std::string("dir/\xFF\xFE.md"), "export.nodera"},
  };
  // The input is streamed into the failure message, so a failing case names itself.
  for (const auto& [input, expected] : cases) EXPECT_EQ(sanitizeFileName(input), expected) << input;
  // The extension is the text after the last dot, with its case kept, or empty when there is no
  // dot.
  EXPECT_EQ(fileExtension("a.b.PNG"), "PNG");
  EXPECT_EQ(fileExtension("noext"), "");
  // Each letter becomes a bracket of both cases and digits stay single, so the glob matches the
  // extension in any case.
  EXPECT_EQ(anyCasePattern("xmind"), "*.[Xx][Mm][Ii][Nn][Dd]");
  EXPECT_EQ(anyCasePattern("Mp3"), "*.[Mm][Pp]3");
}

TEST(SaveContent, ChecksLengthBeforeDecodingAndSizeAfter) {
  // The content is exactly kMaxFileBytes long, and its Base64 text must be exactly kMaxFileBase64
  // characters, so the two limits agree; Base64 takes 4 characters for every 3 bytes, rounded up.
  const std::string full(kMaxFileBytes, '\x5a');
  const std::string fullText = encodeBase64(full);
  ASSERT_EQ(fullText.size(), kMaxFileBase64);
  const auto accepted = readSaveContent(fullText);
  EXPECT_TRUE(accepted.ok);
  EXPECT_EQ(accepted.value.size(), kMaxFileBytes);

  // One byte more still decodes, but the decoded size is over the limit, so it is refused as too
  // large, not as bad encoding.
  const auto oneMore = readSaveContent(encodeBase64(full + "z"));
  EXPECT_FALSE(oneMore.ok);
  EXPECT_EQ(oneMore.value, kExportTooLarge);

  // One character more is refused as too large before anything is decoded (it is not even Base64).
  const auto tooLong = readSaveContent(std::string(kMaxFileBase64 + 1, '!'));
  EXPECT_FALSE(tooLong.ok);
  EXPECT_EQ(tooLong.value, kExportTooLarge);

  // Strict Base64: padding only at the end of a full group of four, no padding in the middle, no
  // foreign characters, no trailing newline; the empty text is valid and decodes to zero bytes.
  const std::vector<std::pair<std::string, bool>> texts = {{"", true}, {"QQ==", true}, {"QUI=", true}, {"QUJD", true}, {"QQ=", false},
                                                             {"Q===", false}, {"QQ==QQ==", false}, {"QU!D", false}, {"QUJD\n", false}};
  for (const auto& [text, ok] : texts) {
    const auto content = readSaveContent(text);
    EXPECT_EQ(content.ok, ok) << text;
    if (!ok) {
      EXPECT_EQ(content.value, kExportEncodingInvalid) << text;
    }
  }
  EXPECT_EQ(*decodeBase64("QUI="), "AB");
}

TEST(AtomicWrite, ReplacesTheFileKeepingItsModeAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const auto target = folder.path / "map.nodera";
  { std::ofstream(target) << "old"; }
  ::chmod(target.c_str(), 0640);
  // A success holds the written path as a string, and a failure holds an AtomicWriteError.
  const auto written = atomicWrite(target.string(), "new content");
  ASSERT_TRUE(std::holds_alternative<std::string>(written));
  EXPECT_EQ(std::get<std::string>(written), target.string());
  EXPECT_EQ(readFile(target), "new content");
  // The new file keeps the 0640 mode of the file it replaced.
  EXPECT_EQ(modeOf(target), 0640u);
  EXPECT_TRUE(leftovers(folder.path).empty());

  // A new file in a new folder gets the mode new files get.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // The missing parent folders "sub" and "deeper" are created by the write.
  const auto fresh = folder.path / "sub" / "deeper" / "new.png";
  ASSERT_TRUE(std::holds_alternative<std::string>(atomicWrite(fresh.string(), std::string("\0\1\2", 3))));
  EXPECT_EQ(readFile(fresh), std::string("\0\1\2", 3));
  EXPECT_EQ(modeOf(fresh), 0666u & ~mask);
}

TEST(AtomicWrite, AFailedRenameLeavesTheOldTargetAndNoTemporaryFile) {
  TempFolder folder;
  // A folder with content cannot be replaced by a file.
  const auto target = folder.path / "taken.nodera";
  fs::create_directories(target / "inside");
  const auto result = atomicWrite(target.string(), "bytes");
  ASSERT_TRUE(std::holds_alternative<AtomicWriteError>(result));
  // The error message is prefixed by the step that failed, here the rename.
  EXPECT_TRUE(std::get<AtomicWriteError>(result).message.starts_with("rename: "));
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_TRUE(leftovers(folder.path).empty());

  // A path ending in a separator has no file name, and it is refused before any file is touched.
  EXPECT_EQ(std::get<AtomicWriteError>(atomicWrite((folder.path / "x" / "").string(), "b")).message, "invalid path");
  // A read-only folder refuses the temporary file (unless running as root, which ignores the mode).
  if (::geteuid() != 0) {
    const auto closed = folder.path / "closed";
    fs::create_directory(closed);
    ::chmod(closed.c_str(), 0500);
    // The "create temp: " prefix shows that the failure came before any rename.
    EXPECT_TRUE(std::get<AtomicWriteError>(atomicWrite((closed / "a.txt").string(), "b")).message.starts_with("create temp: "));
    ::chmod(closed.c_str(), 0700);
  }
}

TEST(AtomicWrite, ConcurrentWritesUseDistinctTemporaryNamesAndLandWhole) {
  TempFolder folder;
  const auto target = folder.path / "shared.json";
  std::vector<std::thread> threads;
  // Eight threads take eight counters each, and thread t fills only slots t*8 to t*8+7, so no two
  // threads write the same element.
  std::vector<std::uint64_t> counters(64);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 8; ++i) counters[t * 8 + i] = nextTemporaryCounter();
      // Each thread writes 10000 copies of its own letter twenty times, so a file mixed from two
      // writers would show more than one letter.
      for (int i = 0; i < 20; ++i) atomicWrite(target.string(), std::string(10000, static_cast<char>('a' + t)));
    });
  }
  for (auto& thread : threads) thread.join();
  // The set is as large as the vector only if all 64 counters differ.
  EXPECT_EQ(std::set<std::uint64_t>(counters.begin(), counters.end()).size(), counters.size());
  const auto content = readFile(target);
  ASSERT_EQ(content.size(), 10000u);
  // Every byte equals the first, so one writer's content landed whole.
  EXPECT_EQ(content, std::string(10000, content[0]));
  EXPECT_TRUE(leftovers(folder.path).empty());
  // The temporary name is a dot, the target name, the two numbers joined by a dash, and the
  // ".nodera-tmp" suffix.
  EXPECT_EQ(temporaryFileName("a.nodera", 42, 7), ".a.nodera.42-7.nodera-tmp");
}
