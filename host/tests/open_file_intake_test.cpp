// Files named on the command line: which are taken, under what name, and how the page takes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base64.hpp"
#include "tests/fixtures/temp_folder.hpp"
#include "core/open_file_intake.hpp"
#include "core/save_request.hpp"

namespace fs = std::filesystem;
using namespace nodera;
using nodera::testing::TempFolder;

namespace {

// Keeps only the names, in order, so a whole scan result can be compared with one vector.
std::vector<std::string> namesOf(const std::vector<PendingOpenFile>& files) {
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.fileName);
  return names;
}

}  // namespace

TEST(OpenFileScan, TakesAcceptedRegularFilesInArgumentOrder) {
  TempFolder folder;
  folder.write("map.nodera", "PK");
  folder.write("MAP.XMIND", "x");
  folder.write("con.opml", "<opml/>");
  folder.write("notes.txt", "");
  folder.write("picture.png", "png");
  folder.write("noext", "x");
  fs::create_directory(folder.path / "folder.md");
  // Of these arguments, neither option is taken, nor a missing file, a folder named like a
  // Markdown file, a PNG picture or a name without an extension. Relative names resolve against
  // the folder that is passed in, the extension matches in any case, and "con.opml" is renamed by
  // the sanitizer.
  const std::vector<std::string> arguments = {"--automation", "--flag=x.md", "MAP.XMIND", (folder.path / "map.nodera").string(), "missing.md",
                                              "folder.md", "picture.png", "noext", "con.opml", "notes.txt"};
  const auto files = scanOpenFiles(arguments, folder.path.string());
  EXPECT_EQ(namesOf(files), (std::vector<std::string>{"MAP.XMIND", "map.nodera", "_con.opml", "notes.txt"}));
  // Contents come as Base64: "PK" is "UEs=", and an empty file gives an empty string.
  EXPECT_EQ(files[1].bytesBase64, "UEs=");
  EXPECT_EQ(files[3].bytesBase64, "");
}

TEST(OpenFileScan, SkipsFilesOverTheLimitAndStopsAtSixteen) {
  TempFolder folder;
  {
    std::ofstream big(folder.path / "big.json", std::ios::binary);
    // Seeking to kMaxFileBytes and writing one byte makes a file one byte over the limit without
    // writing all of its bytes.
    big.seekp(static_cast<std::streamoff>(kMaxFileBytes));
    big.put('x');
  }
  std::vector<std::string> arguments = {"big.json"};
  for (int i = 0; i < 20; ++i) arguments.push_back(folder.write("m" + std::to_string(i) + ".mm", "<map/>").string());
  const auto files = scanOpenFiles(arguments, folder.path.string());
  // big.json is skipped, and of the twenty maps only the first kMaxPendingOpenFiles are taken, in
  // argument order, from m0 to m15.
  ASSERT_EQ(files.size(), kMaxPendingOpenFiles);
  EXPECT_EQ(files.front().fileName, "m0.mm");
  EXPECT_EQ(files.back().fileName, "m15.mm");
  EXPECT_TRUE(acceptedOpenFileExtension("MarkDown"));
  EXPECT_FALSE(acceptedOpenFileExtension("zip"));
}

TEST(PendingOpenFiles, AnswersUpToTheBudgetAtLeastOneAndKeepsTheRestInOrder) {
  PendingOpenFiles queue;
  std::vector<PendingOpenFile> files;
  // Every file is 100 characters except f1, which is 300.
  for (int i = 0; i < 20; ++i) files.push_back({"f" + std::to_string(i), std::string(i == 1 ? 300 : 100, 'A')});
  queue.add(files);
  // f0 uses 100 of the 250; adding f1 would make 400, so f0 goes alone.
  EXPECT_EQ(namesOf(queue.take(250)), (std::vector<std::string>{"f0"}));
  EXPECT_EQ(namesOf(queue.take(250)), (std::vector<std::string>{"f1"}));  // larger than the budget: alone
  // f2 and f3 make 200; f4 would make 300, which is over the budget.
  EXPECT_EQ(namesOf(queue.take(250)), (std::vector<std::string>{"f2", "f3"}));
  // Only sixteen files were queued, and four have been taken, so twelve are left.
  EXPECT_EQ(queue.take(100000).size(), 12u);  // only sixteen were queued
  // take() with no argument on an empty queue answers nothing.
  EXPECT_TRUE(queue.take().empty());
}
