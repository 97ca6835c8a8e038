/*
 * Builds the platform record from fixed fields plus the operating system and processor chosen at
 * compile time; ordered_json keeps keys in insertion order, so the order of the assignments is the
 * order the record shows.
 */
#include "core/platform_info.hpp"

namespace nodera {
namespace {

constexpr const char* osName() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#else
  // Every target that is neither Windows nor Apple reports "linux".
  return "linux";
#endif
}

constexpr const char* archName() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return "x86";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv)
  return "riscv64";
#else
  return "unknown";
#endif
}

}  // namespace

nlohmann::ordered_json platformInfo() {
  nlohmann::ordered_json info;
  info["shell"] = "shellkit";
  info["product"] = "青藤思维图 Ideaweft";
  info["os"] = osName();
  info["arch"] = archName();
  info["offlineCapable"] = true;
  info["signing"] = "unsigned";
  return info;
}

}  // namespace nodera
