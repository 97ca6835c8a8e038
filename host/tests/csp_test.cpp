/*
 * Tests the content security policy builders and the search for the inline startup script whose
 * hash the production policy admits. scriptHashSource turns exact script text into a quoted sha256
 * source, and productionContentSecurityPolicy places that source in script-src.
 * findInlineStartupScript returns the body of the single script without a src attribute.
 */
#include "core/csp.hpp"

#include <gtest/gtest.h>

#include "core/inline_script.hpp"

namespace {

TEST(ContentSecurityPolicy, HashesTheExactScriptText) {
  // Reference digest: printf 'alert(1)' | openssl dgst -sha256 -binary | base64
  EXPECT_EQ(nodera::scriptHashSource("alert(1)"), "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
  // A trailing space changes the digest, so the script must be hashed byte for byte as served.
  EXPECT_NE(nodera::scriptHashSource("alert(1)"), nodera::scriptHashSource("alert(1) "));
}

TEST(ContentSecurityPolicy, ProductionPolicyAdmitsOnlyTheHashedInlineScript) {
  const auto csp = nodera::productionContentSecurityPolicy("'sha256-abc='");
  EXPECT_NE(csp.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-abc=';"), std::string::npos);
  // The only "unsafe-eval'" in the policy is the one inside 'wasm-unsafe-eval', which starts five
  // characters later ("wasm-").
  EXPECT_EQ(csp.find("unsafe-eval'"), csp.find("wasm-unsafe-eval'") + 5);
  // 'unsafe-inline' must never precede the wasm source in script-src.
  EXPECT_EQ(csp.find("'unsafe-inline' 'wasm"), std::string::npos);
  for (const char* directive : {"default-src 'self' customprotocol: asset:;", "object-src 'none';", "base-uri 'none';",
                                "form-action 'self';", "frame-ancestors 'none'", "worker-src 'self' blob:;"}) {
    EXPECT_NE(csp.find(directive), std::string::npos) << directive;
  }
}

TEST(ContentSecurityPolicy, DevelopmentPolicyIsLooser) {
  const auto csp = nodera::developmentContentSecurityPolicy();
  EXPECT_NE(csp.find("script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval';"), std::string::npos);
  EXPECT_NE(csp.find("ws://127.0.0.1:*"), std::string::npos);
  EXPECT_NE(csp.find("base-uri 'self'"), std::string::npos);
  // The development policy has no form-action directive and no script hash at all.
  EXPECT_EQ(csp.find("form-action"), std::string::npos);
  EXPECT_EQ(csp.find("sha256-"), std::string::npos);
}

TEST(InlineStartupScript, FindsTheOneScriptWithoutSource) {
  const std::string page =
      "<html><head><script>\n  apply();\n</script>"
      "<script type=\"module\" crossorigin src=\"./assets/index.js\"></script></head></html>";
  // The body is returned with its whitespace intact, and the module script with src is passed
  // over.
  EXPECT_EQ(nodera::findInlineStartupScript(page), std::optional<std::string>("\n  apply();\n"));
  EXPECT_EQ(nodera::findInlineStartupScript("<script src=a.js></script>"), std::nullopt);
  // Tag names match regardless of case, so these are two inline scripts, and two give no result.
  EXPECT_EQ(nodera::findInlineStartupScript("<script>a()</script><SCRIPT>b()</SCRIPT>"), std::nullopt);
  // "src" inside an attribute value does not count as a src attribute.
  EXPECT_EQ(nodera::findInlineStartupScript("<script data-x='srcset'>a()</script>"), std::optional<std::string>("a()"));
}

}  // namespace
