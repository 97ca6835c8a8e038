/*
 * Checks and rewrites a link before it goes to the browser: the text is trimmed, validated as
 * UTF-8 without control characters, split into scheme, authority and tail, and reassembled. The
 * host is lower-cased and non-ASCII labels are turned into their Punycode form by a local encoder;
 * bracketed hosts keep only hex digits, colons and dots. Userinfo and tail are percent-encoded for
 * unsafe characters while existing escapes stay, and a default port is dropped. Each failure
 * returns one of three codes.
 */
#include "core/url_policy.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace nodera {
namespace {

constexpr std::size_t kMaxUrlBytes = 4096;

bool isAsciiSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isAsciiSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && isAsciiSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Decodes UTF-8 into code points; nullopt for malformed input.
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) { cp = c; }
    else if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else return std::nullopt;
    // The sequence must end inside the text: a three-byte lead at either of the last two positions
    // fails here instead of reading past the end.
    if (i + static_cast<std::size_t>(extra) >= s.size() && extra > 0) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms, values beyond U+10FFFF and surrogates are refused; for example C0 80 decodes
    // to 0, which is below the two-byte minimum 0x80.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool isControl(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

// RFC 3492 encoder for one host label made of code points.
std::optional<std::string> punycodeLabel(const std::vector<char32_t>& input) {
  // Punycode's fixed parameters; "münchen" becomes "xn--mnchen-3ya": the ASCII letters first, a
  // dash, then digits encoding where ü goes.
  constexpr std::uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
  auto digit = [](std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
  auto adapt = [&](std::uint32_t delta, std::uint32_t numPoints, bool first) {
    delta = first ? delta / damp : delta / 2;
    delta += delta / numPoints;
    std::uint32_t k = 0;
    while (delta > ((base - tmin) * tmax) / 2) { delta /= base - tmin; k += base; }
    return k + (base - tmin + 1) * delta / (delta + skew);
  };
  std::string out;
  for (char32_t cp : input) if (cp < 0x80) out.push_back(lower(static_cast<char>(cp)));
  const auto basicCount = static_cast<std::uint32_t>(out.size());
  std::uint32_t handled = basicCount;
  // The dash is written only when basic characters exist, so an all-non-ASCII label starts its
  // digits right after "xn--".
  if (basicCount > 0) out.push_back('-');
  std::uint32_t n = 0x80, delta = 0, bias = 72;
  while (handled < input.size()) {
    std::uint32_t m = 0xFFFFFFFF;
    for (char32_t cp : input) if (cp >= n && cp < m) m = cp;
    // Refuses a label whose delta would overflow 32 bits rather than letting it wrap.
    if (m - n > (0xFFFFFFFF - delta) / (handled + 1)) return std::nullopt;
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t cp : input) {
      if (cp < n && ++delta == 0) return std::nullopt;
      if (cp == n) {
        std::uint32_t q = delta;
        for (std::uint32_t k = base;; k += base) {
          // The threshold clamps k - bias into [1, 26], giving each digit position its own cut
          // between a final digit and a continuing one.
          const std::uint32_t t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
          if (q < t) break;
          out.push_back(digit(t + (q - t) % (base - t)));
          q = (q - t) / (base - t);
        }
        out.push_back(digit(q));
        bias = adapt(delta, handled + 1, handled == basicCount);
        delta = 0;
        ++handled;
      }
    }
    ++delta;
    ++n;
  }
  return "xn--" + out;
}

// Lower-cases the host and converts non-ASCII labels; nullopt for characters no host may hold.
std::optional<std::string> normalizeHost(std::string_view host) {
  // Bracketed hosts are kept as lower-case hex digits, colons and dots without further parsing; at
  // least one character must stand between the brackets.
  if (host.front() == '[') {
    if (host.back() != ']' || host.size() < 3) return std::nullopt;
    std::string out = "[";
    for (char c : host.substr(1, host.size() - 2)) {
      const auto u = static_cast<unsigned char>(c);
      if (!(isDigit(u) || (lower(c) >= 'a' && lower(c) <= 'f') || c == ':' || c == '.')) return std::nullopt;
      out.push_back(lower(c));
    }
    return out + "]";
  }
  constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|\"`{}";
  std::string out;
  std::size_t start = 0;
  // `<=` lets the loop see a label after a final dot, so "a.b." yields a trailing empty label and
  // keeps its dot.
  while (start <= host.size()) {
    auto end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    const auto label = host.substr(start, end - start);
    auto cps = decodeUtf8(label);
    if (!cps) return std::nullopt;
    bool ascii = true;
    for (char32_t cp : *cps) {
      if (cp < 0x80 && kForbidden.find(static_cast<char>(cp)) != std::string_view::npos) return std::nullopt;
      if (cp >= 0x80) ascii = false;
    }
    // A dot goes before every label but the first, even when the first label was empty, so ".x"
    // keeps its leading dot.
    if (!out.empty() || start > 0) out.push_back('.');
    if (ascii) {
      for (char c : label) out.push_back(lower(c));
    } else {
      for (auto& cp : *cps) if (cp < 0x80) cp = static_cast<char32_t>(lower(static_cast<char>(cp)));
      auto encoded = punycodeLabel(*cps);
      if (!encoded) return std::nullopt;
      out += *encoded;
    }
    start = end + 1;
  }
  return out;
}

// Percent-encodes what may not stand literally in a URL; existing escapes are kept.
std::string encodeComponent(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // '%' is not among them, so an escape like "%20" passes through unchanged; a backslash becomes a
  // slash.
  constexpr std::string_view kUnsafe = " \"<>`{}|^";
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    // Each byte of a non-ASCII character is escaped on its own: "é" (C3 A9) becomes "%C3%A9".
    if (u >= 0x80 || kUnsafe.find(c) != std::string_view::npos) {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0xF]);
    } else if (c == '\\') {
      out.push_back('/');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

UrlRejected reject(const char* code) { return UrlRejected{code}; }

}  // namespace

std::variant<UrlAccepted, UrlRejected> checkExternalUrl(std::string_view raw) {
  const auto url = trim(raw);
  if (url.empty() || url.size() > kMaxUrlBytes) return reject("URL_INVALID");
  const auto cps = decodeUtf8(url);
  if (!cps) return reject("URL_INVALID");
  for (char32_t cp : *cps) if (isControl(cp)) return reject("URL_INVALID");

  // scheme ":" — the scheme starts with a letter and continues with letters, digits, "+", "-", ".".
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(static_cast<unsigned char>(url[0]))) return reject("URL_INVALID");
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    const auto u = static_cast<unsigned char>(c);
    if (!(isAlpha(u) || isDigit(u) || c == '+' || c == '-' || c == '.')) return reject("URL_INVALID");
    scheme.push_back(lower(c));
  }
  // The scheme is compared after lower-casing, so "HTTP:" and "Https:" pass while any other scheme
  // gets URL_SCHEME_NOT_ALLOWED.
  if (scheme != "http" && scheme != "https") return reject("URL_SCHEME_NOT_ALLOWED");

  auto rest = url.substr(colon + 1);
  const auto startsWithSlashes = rest.size() >= 2 && (rest[0] == '/' || rest[0] == '\\') && (rest[1] == '/' || rest[1] == '\\');
  if (!startsWithSlashes) return reject("URL_HOST_REQUIRED");
  rest.remove_prefix(2);
  const auto authorityEnd = rest.find_first_of("/\\?#");
  auto authority = rest.substr(0, authorityEnd);
  const auto tail = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

  std::string userinfo;
  // The last '@' splits userinfo from the host, so in "a@b@host" the host is "host" and "a@b"
  // stays as userinfo.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    userinfo = encodeComponent(authority.substr(0, at));
    authority.remove_prefix(at + 1);
  }
  std::string_view hostPart = authority;
  std::optional<unsigned> port;
  const auto portColon = authority.rfind(':');
  // A colon counts as the port separator only if no ']' follows it, so the colons inside "[::1]"
  // stay with the host while "[::1]:8080" splits at the last one.
  if (portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
    hostPart = authority.substr(0, portColon);
    const auto portText = authority.substr(portColon + 1);
    // An empty port after the colon, as in "host:", is accepted and leaves no port.
    if (!portText.empty()) {
      unsigned value = 0;
      for (char c : portText) {
        if (!isDigit(static_cast<unsigned char>(c))) return reject("URL_INVALID");
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so a long run of digits is refused before the unsigned value
        // can overflow.
        if (value > 65535) return reject("URL_INVALID");
      }
      port = value;
    }
  }
  if (hostPart.empty()) return reject("URL_HOST_REQUIRED");
  const auto host = normalizeHost(hostPart);
  if (!host) return reject("URL_INVALID");
  if (host->empty() || *host == ".") return reject("URL_HOST_REQUIRED");

  std::string out = scheme + "://";
  if (!userinfo.empty()) out += userinfo + "@";
  out += *host;
  const unsigned defaultPort = scheme == "http" ? 80 : 443;
  if (port && *port != defaultPort) out += ":" + std::to_string(*port);
  if (tail.empty() || tail.front() == '?' || tail.front() == '#') out.push_back('/');
  out += encodeComponent(tail);
  return UrlAccepted{out};
}

}  // namespace nodera
