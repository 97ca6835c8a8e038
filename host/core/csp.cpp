/*
 * Builds Content-Security-Policy strings from one shared set of directives. The production policy
 * admits scripts from its own origin plus the single inline script whose SHA-256 hash it is given.
 * The development policy adds loopback dev-server origins to connect-src and allows any inline
 * script.
 */
#include "core/csp.hpp"

#include "core/sha256.hpp"

namespace nodera {
namespace {

// Local origins in both forms, kept in the policy so pages written against them keep working.
constexpr std::string_view kImgSources =
    "'self' asset: http://asset.localhost https://asset.localhost data: blob: https:";
constexpr std::string_view kConnectSources =
    "'self' blob: ipc: http://ipc.localhost https://ipc.localhost https: wss:";

}  // namespace

// The digest covers the script's exact bytes, so any change to it, even whitespace, stops the hash
// from matching.
std::string scriptHashSource(std::string_view scriptText) {
  const auto digest = sha256(scriptText);
  return "'sha256-" + base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())) + "'";
}

// The directives both policies share, up to connect-src.
static std::string commonDirectives(std::string_view extraConnectSources) {
  std::string csp;
  csp += "default-src 'self' customprotocol: asset:; ";
  csp += "img-src " + std::string(kImgSources) + "; ";
  csp += "media-src 'self' data: blob:; ";
  csp += "style-src 'self' 'unsafe-inline'; ";
  csp += "font-src 'self' data:; ";
  // The extra sources are appended right after the fixed list, so a non-empty value must start
  // with a space.
  csp += "connect-src " + std::string(kConnectSources) + std::string(extraConnectSources) + "; ";
  return csp;
}

std::string productionContentSecurityPolicy(std::string_view scriptHash) {
  std::string csp = commonDirectives("");
  // 'wasm-unsafe-eval' permits WebAssembly compilation without allowing eval.
  csp += "script-src 'self' 'wasm-unsafe-eval' " + std::string(scriptHash) + "; ";
  csp += "worker-src 'self' blob:; ";
  csp += "object-src 'none'; ";
  csp += "base-uri 'none'; ";
  csp += "form-action 'self'; ";
  // The last directive has no trailing "; ".
  csp += "frame-ancestors 'none'";
  return csp;
}

std::string developmentContentSecurityPolicy() {
  std::string csp = commonDirectives(" http://127.0.0.1:* ws://127.0.0.1:* http://localhost:* ws://localhost:*");
  csp += "script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; ";
  csp += "worker-src 'self' blob:; ";
  csp += "object-src 'none'; ";
  csp += "base-uri 'self'; ";
  csp += "frame-ancestors 'none'";
  return csp;
}

}  // namespace nodera
