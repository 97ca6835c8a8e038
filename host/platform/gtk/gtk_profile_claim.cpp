// One process per profile. WebKitGTK keeps Web Locks, storage events and broadcast channels inside
// one UI process, so two processes over one data directory corrupt each other's documents. The
// process holding an exclusive flock on a file in the profile serves it; a later launch sends its
// request over a local socket beside that file and ends. The kernel drops the flock with its
// process, so a crash never leaves the profile locked; it can leave the socket file, which the next
// process to take the lock replaces. No session bus is needed, so this also holds under xvfb-run.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gio/gio.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "core/launch_step.hpp"
#include "platform/platform.hpp"

namespace nodera::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.sock";
// How long a launch waits for the running process to listen or to end.
constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kRetryPause = std::chrono::milliseconds(50);
// How long a launch waits for the running process to open its window once it took the message.
constexpr auto kAnswerTimeout = std::chrono::seconds(15);

std::string systemError(int code) { return std::strerror(code); }

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value) : fd(value) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

bool socketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

ProfileLock tryLock(int fd, int& error) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return ProfileLock::Acquired;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return ProfileLock::HeldByAnother;
    error = errno;
    return ProfileLock::Unavailable;
  }
}

struct HandOffOutcome {
  HandOff kind = HandOff::NotListening;
  std::string reason;  // the running process's reason when it refused
};

// Sends the launch to the process listening on `path` and waits for its answer.
HandOffOutcome handOffLaunch(const std::string& path, const std::string& message) {
  sockaddr_un address;
  if (!socketAddress(path, address)) return {};
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd < 0) return {};
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  // A refusal can arrive before the whole message went out (one too long is refused unread), so a
  // failed send still looks for an answer.
  for (std::size_t sent = 0; sent < message.size();) {
    const auto n = ::send(socket.fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(socket.fd, SHUT_WR);
  std::string answer;
  const auto deadline = Clock::now() + kAnswerTimeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {HandOff::NoAnswer, {}};
    pollfd wait{socket.fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return {HandOff::NoAnswer, {}};
    char buffer[4096];
    const auto n = ready < 0 ? -1 : ::read(socket.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  // Closed without a word: the process stopped taking launches on its way out.
  if (answer.empty()) return {};
  const auto reply = decodeLaunchReply(answer);
  if (!reply) return {HandOff::Refused, "unreadable answer"};
  if (reply->accepted) return {HandOff::Delivered, {}};
  return {HandOff::Refused, reply->reason};
}

// A listening socket at `path`, replacing the file a crashed process left there; -1 and `error` on failure.
int listenAt(const std::string& path, std::string& error) {
  sockaddr_un address;
  if (!socketAddress(path, address)) {
    error = "the path is too long for a local socket";
    return -1;
  }
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd < 0 || (::unlink(path.c_str()) != 0 && errno != ENOENT) ||
      ::bind(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(socket.fd, 16) != 0) {
    error = systemError(errno);
    return -1;
  }
  return socket.release();
}

class GtkProfileClaim final : public ProfileClaim {
 public:
  GtkProfileClaim(int lockFd, std::string socketPath, int listenFd)
      : lockFd_(lockFd), socketPath_(std::move(socketPath)), listenFd_(listenFd), cancellable_(g_cancellable_new()) {}

  ~GtkProfileClaim() override {
    stopServing();
    g_object_unref(cancellable_);
    // The service owns the listening socket once it serves.
    if (service_) g_object_unref(service_);
    else if (listenFd_ >= 0) ::close(listenFd_);
    // The socket file goes before the lock: once the lock is free, the file may be another process's.
    if (listenFd_ >= 0) ::unlink(socketPath_.c_str());
    ::close(lockFd_);
  }

  void serve(std::function<std::optional<std::string>(const LaunchRequest&)> onLaunch) override {
    if (listenFd_ < 0 || service_) return;
    onLaunch_ = std::move(onLaunch);
    GSocket* socket = g_socket_new_from_fd(listenFd_, nullptr);
    if (!socket) return;
    service_ = g_socket_service_new();
    g_socket_listener_add_socket(G_SOCKET_LISTENER(service_), socket, nullptr, nullptr);
    g_object_unref(socket);
    g_signal_connect(service_, "incoming", G_CALLBACK(&GtkProfileClaim::onIncoming), this);
    g_socket_service_start(service_);
    serving_ = true;
  }

  void stopServing() override {
    if (!serving_) return;
    serving_ = false;
    // Closing the listening socket turns later connections away at once, so they wait for the lock.
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_cancellable_cancel(cancellable_);
  }

 private:
  // One launch being read: the whole message arrives before the sender's end of the stream.
  struct Incoming {
    GtkProfileClaim* claim;
    GSocketConnection* connection;
    std::string message;
    char buffer[16 * 1024];
  };

  static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
    auto* incoming = new Incoming{static_cast<GtkProfileClaim*>(self), G_SOCKET_CONNECTION(g_object_ref(connection)), {}, {}};
    readMore(incoming);
    return TRUE;
  }

  static void readMore(Incoming* incoming) {
    GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(incoming->connection));
    g_input_stream_read_async(input, incoming->buffer, sizeof incoming->buffer, G_PRIORITY_DEFAULT,
                              incoming->claim->cancellable_, &GtkProfileClaim::onRead, incoming);
  }

  static void onRead(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* incoming = static_cast<Incoming*>(data);
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (n < 0) return finish(incoming, std::nullopt);  // failed or cancelled: close without a word
    if (n > 0) {
      if (incoming->message.size() + static_cast<std::size_t>(n) > kMaxLaunchMessageBytes) {
        return finish(incoming, LaunchReply{false, "launch message too long"});
      }
      incoming->message.append(incoming->buffer, static_cast<std::size_t>(n));
      return readMore(incoming);
    }
    auto* claim = incoming->claim;
    // A process on its way out says nothing, so that the launch waits and then serves the profile itself.
    if (!claim->serving_) return finish(incoming, std::nullopt);
    const auto request = decodeLaunchRequest(incoming->message);
    if (!request) return finish(incoming, LaunchReply{false, "unreadable launch message"});
    const auto error = claim->onLaunch_(*request);
    finish(incoming, error ? LaunchReply{false, *error} : LaunchReply{true, {}});
  }

  static void finish(Incoming* incoming, const std::optional<LaunchReply>& reply) {
    if (reply) {
      const auto bytes = encodeLaunchReply(*reply);
      GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(incoming->connection));
      // A few bytes into an idle local socket: this does not wait.
      g_output_stream_write_all(output, bytes.data(), bytes.size(), nullptr, nullptr, nullptr);
    }
    g_io_stream_close(G_IO_STREAM(incoming->connection), nullptr, nullptr);
    g_object_unref(incoming->connection);
    delete incoming;
  }

  int lockFd_;
  std::string socketPath_;
  int listenFd_;
  GCancellable* cancellable_;
  GSocketService* service_ = nullptr;
  bool serving_ = false;
  std::function<std::optional<std::string>(const LaunchRequest&)> onLaunch_;
};

}  // namespace

std::string profileFolder(const std::string& applicationId) {
  return std::string(g_get_user_config_dir()) + "/" + applicationId;
}

ProfileClaimResult claimProfile(const std::string& folder, const LaunchRequest& launch) {
  const std::string lockPath = folder + "/" + kLockName;
  const std::string socketPath = folder + "/" + kSocketName;
  g_mkdir_with_parents(folder.c_str(), 0700);
  Descriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  int lockError = lock.fd < 0 ? errno : 0;
  const std::string message = encodeLaunchRequest(launch);
  const auto deadline = Clock::now() + kPatience;
  for (;;) {
    const ProfileLock state = lock.fd < 0 ? ProfileLock::Unavailable : tryLock(lock.fd, lockError);
    const HandOffOutcome handOff = state == ProfileLock::HeldByAnother ? handOffLaunch(socketPath, message) : HandOffOutcome{};
    switch (nextLaunchStep(state, handOff.kind, Clock::now() < deadline)) {
      case LaunchStep::Serve: {
        std::string error;
        const int listenFd = listenAt(socketPath, error);
        // The lock alone keeps the profile safe; without the socket, later launches fail instead of
        // handing over.
        if (listenFd < 0) g_warning("later launches cannot reach this process at %s: %s", socketPath.c_str(), error.c_str());
        return {std::make_unique<GtkProfileClaim>(lock.release(), socketPath, listenFd), false, {}};
      }
      case LaunchStep::Exit:
        return {nullptr, true, {}};
      case LaunchStep::Retry:
        std::this_thread::sleep_for(kRetryPause);
        continue;
      case LaunchStep::Fail:
        if (state == ProfileLock::Unavailable) return {nullptr, false, "cannot lock " + lockPath + ": " + systemError(lockError)};
        if (handOff.kind == HandOff::Refused) return {nullptr, false, "the running process could not open a window: " + handOff.reason};
        if (handOff.kind == HandOff::NoAnswer) return {nullptr, false, "the running process did not answer"};
        return {nullptr, false, "another process holds " + lockPath + " but takes no launches"};
    }
  }
}

}  // namespace nodera::platform
