/*
 * Tests the embedded asset table and the MIME type lookup. A fixture packs each file into one
 * shared blob of compressed streams, with one entry per file. Lookups are then checked against
 * request paths: slashes, "./" segments and query strings are normalized, while "..", backslashes,
 * directory names and corrupt entries are refused.
 */
#include "core/asset_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/brotli.hpp"
#include "core/mime_types.hpp"

namespace {

// A table built the way the packer builds one: sorted paths over one blob.
struct Fixture {
  // Concatenated compressed streams of every file; each entry's offset points at the start of its
  // own stream.
  std::string blob;
  // Owns the strings that the entries' raw path pointers refer to, so it must stay alive as long
  // as the entries do.
  std::vector<std::string> paths;
  std::vector<nodera::EmbeddedAsset> entries;

  // Each entry is filled as {path, offset, compressed size, raw size}. The offset is the blob
  // length before this file's stream is appended. Files are not sorted here, so callers must pass
  // them in path order.
  explicit Fixture(const std::vector<std::pair<std::string, std::string>>& files) {
    paths.reserve(files.size());
    for (const auto& [path, content] : files) {
      const auto packed = nodera::brotliCompress(content);
      paths.push_back(path);
      entries.push_back({nullptr, static_cast<std::uint32_t>(blob.size()), static_cast<std::uint32_t>(packed.size()),
                         static_cast<std::uint32_t>(content.size())});
      blob += packed;
    }
    // Pointers are taken only once `paths` has stopped growing, so no later push_back can move a
    // string out from under them.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].path = paths[i].c_str();
  }
  // The returned table borrows `entries` and `blob`, so it must not outlive the fixture.
  nodera::AssetTable table() const { return {entries, reinterpret_cast<const unsigned char*>(blob.data())}; }
};

TEST(AssetTable, ServesDecompressedAssetsByRequestPath) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  // The wasm content starts with a NUL byte, so it is built with an explicit length of 4 rather
  // than from a C string.
  const Fixture f(Files{{"assets/app.js", "console.log('app')"}, {"assets/loro.wasm", std::string("\0asm", 4)}, {"index.html", "<!doctype html>"}});
  const auto table = f.table();
  // Empty and "/" requests serve index.html, a query string is dropped, and repeated slashes and
  // "./" segments collapse.
  const std::pair<std::string, std::string> hits[] = {
      {"/", "index.html"}, {"", "index.html"}, {"/index.html", "index.html"}, {"/index.html?window=settings&section=x", "index.html"},
      {"/assets/app.js", "assets/app.js"}, {"//assets/./app.js", "assets/app.js"}, {"/assets/loro.wasm", "assets/loro.wasm"},
  };
  for (const auto& [request, path] : hits) {
    const auto found = table.find(request);
    ASSERT_TRUE(found) << request;
    EXPECT_EQ(found->path, path);
  }
  EXPECT_EQ(table.find("/assets/app.js")->bytes, "console.log('app')");
  // Checking the size proves the leading NUL survives compression and decoding.
  EXPECT_EQ(table.find("/assets/loro.wasm")->bytes.size(), 4u);
  // A "..", even one that would resolve back inside the table, fails. So do a bare directory name
  // and a backslash separator.
  for (const char* miss : {"/missing.js", "/assets/../index.html", "/../index.html", "/assets", "/assets\\app.js"}) {
    EXPECT_FALSE(table.find(miss)) << miss;
  }
}

TEST(AssetTable, RefusesCorruptEntries) {
  Fixture f(std::vector<std::pair<std::string, std::string>>{{"index.html", "<!doctype html><p>hello</p>"}});
  // With the recorded raw size one larger than the decoded length, find returns nothing instead of
  // short bytes.
  f.entries[0].rawSize += 1;  // the stream decodes to fewer bytes than recorded
  EXPECT_FALSE(f.table().find("/index.html"));
}

TEST(MimeTypes, ChosenFromTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html; charset=utf-8"}, {"assets/a.JS", "text/javascript; charset=utf-8"},
      {"x.css", "text/css; charset=utf-8"},       {"loro_wasm_bg.wasm", "application/wasm"},
      {"icon.svg", "image/svg+xml"},              {"fonts/a.woff2", "font/woff2"},
      {"NoderaCJKSans-Regular.ttf.gz", "application/gzip"}, {"manifest.webmanifest", "application/manifest+json"},
      {"dir.v2/README", "application/octet-stream"},
  };
  // Matching ignores case ("a.JS"), only the last extension counts (".ttf.gz" is gzip), and a dot
  // in a directory name does not give a file an extension.
  for (const auto& [path, type] : cases) EXPECT_EQ(nodera::mimeTypeForPath(path), type) << path;
}

}  // namespace
