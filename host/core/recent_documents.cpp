/*
 * Normalises the front end's recent-document list: elements are checked and read in object or pair
 * form, ids and titles are trimmed of Unicode white space by a small UTF-8 scanner, and titles are
 * cut by character count, not bytes. The store normalises before taking its mutex and hands out
 * copies.
 */
#include "core/recent_documents.hpp"

#include <algorithm>
#include <cstdint>

namespace nodera {
namespace {

constexpr std::size_t kTitleCut = 80;  // a title of more characters than this is cut
constexpr std::string_view kUntitled = "未命名文档";
constexpr std::string_view kEllipsis = "…";

/** The scalar value at `at` and its length in bytes; a malformed byte counts as one non-space character. */
std::pair<char32_t, std::size_t> scalarAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The lead byte fixes the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx
  // four; a continuation or other byte gives zero and is treated as malformed.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
  if (length == 1) return {lead, 1};
  // `0x7F >> length` keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    // A byte that does not continue the sequence ends it as one malformed byte, so scanning
    // resumes at the very next byte.
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

/** Unicode's White_Space property. */
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/** The byte offsets where each scalar value starts. */
std::vector<std::size_t> scalarStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); at += scalarAt(text, at).second) starts.push_back(at);
  return starts;
}

std::string cutTitle(std::string title) {
  const auto starts = scalarStarts(title);
  if (starts.size() <= kTitleCut) return title;
  // starts[79] is where the 80th character begins, so 79 characters stay and the ellipsis makes
  // 80; a title of exactly 80 characters is kept whole.
  title.resize(starts[kTitleCut - 1]);
  return title.append(kEllipsis);
}

}  // namespace

bool isRecentDocumentElement(const nlohmann::json& element) {
  if (element.is_array()) return element.size() == 2 && element[0].is_string() && element[1].is_string();
  if (!element.is_object()) return false;
  const auto id = element.find("id");
  const auto title = element.find("title");
  return id != element.end() && id->is_string() && title != element.end() && title->is_string();
}

RecentDocumentEntry recentDocumentOf(const nlohmann::json& element) {
  if (element.is_array()) return {element[0].get<std::string>(), element[1].get<std::string>()};
  return {element.at("id").get<std::string>(), element.at("title").get<std::string>()};
}

std::string trimUnicodeSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto [c, length] = scalarAt(text, begin);
    if (!isWhiteSpace(c)) break;
    begin += length;
  }
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    const auto [c, length] = scalarAt(text, at);
    at += length;
    // end moves only past non-space characters, so trailing space is dropped while inner space
    // stays; all-space text gives begin == end and an empty result.
    if (!isWhiteSpace(c)) end = at;
  }
  return std::string(text.substr(begin, end - begin));
}

std::vector<RecentDocumentEntry> normalizeRecentDocuments(const std::vector<RecentDocumentEntry>& entries) {
  std::vector<RecentDocumentEntry> kept;
  for (const auto& entry : entries) {
    // Only kept entries count toward the limit, so skipped ones use no place; the first occurrence
    // of an id wins and order is preserved.
    if (kept.size() == kRecentDocumentsLimit) break;
    auto id = trimUnicodeSpace(entry.id);
    if (id.empty() || std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k.id == id; })) continue;
    auto title = trimUnicodeSpace(entry.title);
    if (title.empty()) title = kUntitled;
    kept.push_back({std::move(id), cutTitle(std::move(title))});
  }
  return kept;
}

void RecentDocumentsStore::replace(const std::vector<RecentDocumentEntry>& entries) {
  auto normalized = normalizeRecentDocuments(entries);
  std::lock_guard lock(mutex_);
  entries_ = std::move(normalized);
}

std::vector<RecentDocumentEntry> RecentDocumentsStore::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

}  // namespace nodera
