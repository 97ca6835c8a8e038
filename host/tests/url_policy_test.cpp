/*
 * Tests which external URLs may leave the application and the form they are normalised to: only
 * http and https with a host pass, text is trimmed first, and the length limit is applied after
 * trimming.
 */
#include "core/url_policy.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Folds the result into one string, the rejection code or the normalised URL, so that one table
// can check both outcomes.
std::string outcome(const std::string& url) {
  const auto result = nodera::checkExternalUrl(url);
  if (const auto* rejected = std::get_if<nodera::UrlRejected>(&result)) return rejected->code;
  return std::get<nodera::UrlAccepted>(result).normalized;
}

TEST(ExternalUrlPolicy, RejectsWhatMayNotLeaveTheApplication) {
  const std::pair<std::string, std::string> cases[] = {
      {"javascript:alert(1)", "URL_SCHEME_NOT_ALLOWED"},
      {"file:///etc/passwd", "URL_SCHEME_NOT_ALLOWED"},
      {"mailto:someone@example.com", "URL_SCHEME_NOT_ALLOWED"},
      {"ftp://example.com/", "URL_SCHEME_NOT_ALLOWED"},
      {"https:///path-only", "URL_HOST_REQUIRED"},
      {"https://", "URL_HOST_REQUIRED"},
      {"http:example.com", "URL_HOST_REQUIRED"},
      {"https://user@:8080/", "URL_HOST_REQUIRED"},
      {"https://exa\tmple.com/", "URL_INVALID"},
      {"https://example.com/\x7f", "URL_INVALID"},
      {"https://example.com/\xc2\x85", "URL_INVALID"},  // U+0085, a C1 control
      {"https://example.com/\xff", "URL_INVALID"},      // not UTF-8
      {"", "URL_INVALID"},
      {"   ", "URL_INVALID"},
      {"example.com/page", "URL_INVALID"},
      {"1http://example.com", "URL_INVALID"},
      {"https://example.com:99999/", "URL_INVALID"},
      {"https://exa mple.com/", "URL_INVALID"},
  };
  // Each pair is a URL and the rejection code it must get; other schemes, a missing host, control
  // characters, text that is not UTF-8, a port over 65535 and spaces in the host are all refused.
  for (const auto& [url, code] : cases) EXPECT_EQ(outcome(url), code) << url;
}

TEST(ExternalUrlPolicy, NormalisesAcceptedUrls) {
  const std::pair<std::string, std::string> cases[] = {
      {"  https://Example.COM  ", "https://example.com/"},
      {"HTTP://example.com:80/a?b=c#d", "http://example.com/a?b=c#d"},
      {"https://example.com:8443/x", "https://example.com:8443/x"},
      {"https://example.com?q=1", "https://example.com/?q=1"},
      {"https://example.com/a b", "https://example.com/a%20b"},
      {"https://例子.测试/路径", "https://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF%E5%BE%84"},
      {"https://[::1]:8080/", "https://[::1]:8080/"},
      {"https://münchen.de", "https://xn--mnchen-3ya.de/"},
  };
  // Scheme and host are lowercased, the default port is dropped, an empty path becomes "/", and
  // spaces and non-ASCII path bytes are percent-encoded. Non-ASCII hosts become punycode, and an
  // IPv6 host keeps its brackets and port.
  for (const auto& [url, normalized] : cases) EXPECT_EQ(outcome(url), normalized) << url;
}

TEST(ExternalUrlPolicy, LimitsLengthAfterTrimming) {
  const std::string prefix = "https://example.com/";
  // The prefix is 20 characters, so exact is 4096 characters in all, the largest length accepted.
  const std::string exact = prefix + std::string(4096 - prefix.size(), 'a');
  EXPECT_EQ(outcome(exact), exact);
  EXPECT_EQ(outcome(exact + "a"), "URL_INVALID");
  // White space around the URL, including a newline, is trimmed before the length is checked.
  EXPECT_EQ(outcome("  " + exact + "\n"), exact);
}

}  // namespace
