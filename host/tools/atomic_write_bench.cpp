// Benchmark: the host's atomic write of 64 MiB against the plain way of writing the same bytes in
// the same folder (open, write, fsync, close), alternating the two so that both see the same disk
// and page-cache state. Prints the medians and their ratio; `make bench` runs it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_write.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBytes = 64u * 1024u * 1024u;
constexpr int kRounds = 7;

bool plainWrite(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  std::string bytes(kBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  const fs::path folder = fs::temp_directory_path() / ("nodera-atomic-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string atomicPath = (folder / "atomic.bin").string();
  const std::string plainPath = (folder / "plain.bin").string();

  std::vector<double> atomic, plain;
  bool ok = true;
  for (int round = 0; round < kRounds && ok; ++round) {
    auto started = std::chrono::steady_clock::now();
    ok = std::holds_alternative<std::string>(nodera::atomicWrite(atomicPath, bytes));
    atomic.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    started = std::chrono::steady_clock::now();
    ok = ok && plainWrite(plainPath, bytes);
    plain.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  fs::remove_all(folder);
  if (!ok) {
    std::fprintf(stderr, "atomic write benchmark: a write failed\n");
    return 1;
  }
  const double a = median(atomic), p = median(plain);
  std::printf("atomic write of 64 MiB: median %.1f ms; plain write + fsync: %.1f ms; ratio %.2f (aim at most 1.2)\n", a, p, a / p);
  return 0;
}
