#pragma once
// The documents the user opened most recently, as the front end reports them: library ids with
// their titles, normalised and kept for a desktop shell to offer. They are never handed to the
// desktop's list of recently used files, since they are not files.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_registry.hpp"

namespace nodera {

/** At most this many recent documents are kept. */
inline constexpr std::size_t kRecentDocumentsLimit = 6;

/** One recent document: its id in the local library and its title. */
struct RecentDocumentEntry {
  std::string id;
  std::string title;
  bool operator==(const RecentDocumentEntry&) const = default;
};

/** Whether a JSON value is a recent-document element: {id: string, title: string} or [string, string]. */
bool isRecentDocumentElement(const nlohmann::json& element);

/** The bridge's check of each element of `sync_recent_documents`' `entries`. */
inline constexpr ElementCheck kRecentDocumentElement{"{id: string, title: string} or [string, string]", &isRecentDocumentElement};

/** The entry an element holds; the element must pass `isRecentDocumentElement`. */
RecentDocumentEntry recentDocumentOf(const nlohmann::json& element);

/** A text without the Unicode white space (U+3000 and U+00A0 among it) at either end. */
std::string trimUnicodeSpace(std::string_view text);

/**
 * The list to keep: ids and titles trimmed, entries with an empty or repeated id skipped, empty
 * titles as "未命名文档", titles of 81 or more characters cut to 79 and "…", at most six entries.
 */
std::vector<RecentDocumentEntry> normalizeRecentDocuments(const std::vector<RecentDocumentEntry>& entries);

/** The one list of recent documents of the process, replaced whole by each report. */
class RecentDocumentsStore {
 public:
  /** Normalises the reported entries and keeps them in place of the previous list. */
  void replace(const std::vector<RecentDocumentEntry>& entries);
  /** A copy of the list kept now. */
  std::vector<RecentDocumentEntry> entries() const;

 private:
  mutable std::mutex mutex_;
  std::vector<RecentDocumentEntry> entries_;
};

}  // namespace nodera
