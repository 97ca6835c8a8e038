// The recent documents the front end reports: element shapes, trimming with Unicode white space,
// duplicates, the title cut in characters, and the limit of six.
#include "core/recent_documents.hpp"

#include <gtest/gtest.h>

using namespace nodera;
using nlohmann::json;

namespace {

// Joins copies of a piece so long titles can be built by character count.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

// An element is either an object with a string id and a string title, where extra keys are
// allowed, or an array of exactly two strings; every other shape is refused.
TEST(RecentDocuments, AcceptsObjectAndPairElementsOnly) {
  EXPECT_TRUE(isRecentDocumentElement(json::parse(R"({"id": "a", "title": "b", "extra": 1})")));
  EXPECT_TRUE(isRecentDocumentElement(json::parse(R"(["a", "b"])")));
  for (const char* bad : {R"({"id": 1, "title": "x"})", R"({"id": "a"})", R"(["a"])", R"(["a", "b", "c"])", R"(["a", 2])", R"("a")", "null"}) {
    EXPECT_FALSE(isRecentDocumentElement(json::parse(bad))) << bad;
  }
  // A pair is read as id then title, and an object by its keys in any order.
  EXPECT_EQ(recentDocumentOf(json::parse(R"(["a", "b"])")), (RecentDocumentEntry{"a", "b"}));
  EXPECT_EQ(recentDocumentOf(json::parse(R"({"title": "t", "id": "i"})")), (RecentDocumentEntry{"i", "t"}));
}

TEST(RecentDocuments, Normalises) {
  // The emoji is four bytes in UTF-8, so the 80-character limit counts characters, not bytes.
  const std::string title80 = repeat("题", 79) + "😀";  // 80 characters, one outside the BMP
  // 78 + 1 + 2 makes 81 characters; the result keeps the first 79, ending with the emoji, and adds
  // an ellipsis.
  const std::string title81 = repeat("a", 78) + "😀" + "bc";
  struct Case {
    const char* name;
    std::vector<RecentDocumentEntry> in;
    std::vector<RecentDocumentEntry> out;
  };
  const Case cases[] = {
      {"empty clears", {}, {}},
      {"duplicates after trimming", {{"  a ", "first"}, {"a", "second"}, {"b", "B"}}, {{"a", "first"}, {"b", "B"}}},
      {"empty ids skipped, empty titles named", {{" \t", "x"}, {"c", "  "}}, {{"c", "未命名文档"}}},
      {"U+3000 and U+00A0 padding", {{"\u3000d\u00A0", "\u3000标题\u00A0\u2003"}}, {{"d", "标题"}}},
      {"80 characters kept whole", {{"e", title80}}, {{"e", title80}}},
      {"81 characters cut to 79 and an ellipsis", {{"f", title81}}, {{"f", repeat("a", 78) + "😀…"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeRecentDocuments(c.in), c.out) << c.name;

  std::vector<RecentDocumentEntry> ten;
  for (int i = 0; i < 10; ++i) ten.push_back({"id" + std::to_string(i), "t"});
  RecentDocumentsStore store;
  store.replace(ten);
  // Of ten entries the store keeps only the first six, in order.
  EXPECT_EQ(store.entries(), std::vector<RecentDocumentEntry>(ten.begin(), ten.begin() + 6));
  // Replacing with an empty list clears the store.
  store.replace({});
  EXPECT_TRUE(store.entries().empty());
}
