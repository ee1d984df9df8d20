#include "process/desktop_bus.h"

#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace plat::process {

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point end) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
  return left < 0 ? 0 : left > (1 << 30) ? (1 << 30) : static_cast<int>(left);
}

// One entry of an address: "unix:path=/run/user/1000/bus".
struct Entry {
  std::string method;
  std::vector<std::pair<std::string, std::string>> keys;
  const std::string* Key(const char* name) const {
    for (const auto& [k, v] : keys)
      if (k == name) return &v;
    return nullptr;
  }
};

// D-Bus's address syntax; false where a client refuses the address at once.
bool ParseAddress(const std::string& address, std::vector<Entry>& out) {
  const auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  for (size_t at = 0; at < address.size();) {
    size_t end = address.find(';', at);
    if (end == std::string::npos) end = address.size();
    const std::string entry = address.substr(at, end - at);
    at = end + 1;
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    Entry e;
    e.method = entry.substr(0, colon);
    for (size_t k = colon + 1; k < entry.size();) {
      size_t comma = entry.find(',', k);
      if (comma == std::string::npos) comma = entry.size();
      const std::string pair = entry.substr(k, comma - k);
      k = comma + 1;
      const size_t eq = pair.find('=');
      if (eq == std::string::npos || eq == 0) return false;
      std::string value;
      for (size_t i = eq + 1; i < pair.size(); ++i) {
        if (pair[i] != '%') {
          value += pair[i];
          continue;
        }
        if (i + 2 >= pair.size() || hex(pair[i + 1]) < 0 || hex(pair[i + 2]) < 0) return false;
        value += static_cast<char>(hex(pair[i + 1]) * 16 + hex(pair[i + 2]));
        i += 2;
      }
      e.keys.emplace_back(pair.substr(0, eq), std::move(value));
    }
    out.push_back(std::move(e));
  }
  return true;
}

// What came of a connection's start.
enum class Reach { Connected, Held, Failed };

// Starts a non-blocking connection; Held when the other side neither takes
// nor refuses it in time (a listener whose backlog is full, a host that
// drops packets), where a client's blocking connect would wait on.
Reach Connect(int fd, const sockaddr* addr, socklen_t length, Clock::time_point end) {
  if (connect(fd, addr, length) == 0) return Reach::Connected;
  if (errno == EAGAIN) return Reach::Held;  // a Unix listener's full backlog
  if (errno != EINPROGRESS) return Reach::Failed;
  pollfd p{fd, POLLOUT, 0};
  if (poll(&p, 1, MsLeft(end)) != 1) return Reach::Held;
  int err = 0;
  socklen_t size = sizeof err;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) == 0 && err == 0 ? Reach::Connected
                                                                            : Reach::Failed;
}

Reach ConnectUnix(int& fd, const std::string& path, bool abstract, Clock::time_point end) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const size_t at = abstract ? 1 : 0;
  if (path.empty() || at + path.size() >= sizeof addr.sun_path) return Reach::Failed;
  std::memcpy(addr.sun_path + at, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() +
                                             (abstract ? 0 : 1));
  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  return fd < 0 ? Reach::Failed
                : Connect(fd, reinterpret_cast<const sockaddr*>(&addr), length, end);
}

// Numeric hosts only (and localhost): a name would need the resolver,
// which can take any time and reads the environment.
Reach ConnectTcp(int& fd, const Entry& e, Clock::time_point end, bool& asked) {
  const std::string* host = e.Key("host");
  const std::string* port = e.Key("port");
  const std::string* family = e.Key("family");
  if (!port) return Reach::Failed;
  std::vector<std::string> hosts;
  if (!host || *host == "localhost")
    hosts = {"127.0.0.1", "::1"};
  else
    hosts = {*host};
  addrinfo hints{};
  hints.ai_family = !family             ? AF_UNSPEC
                    : *family == "ipv4" ? AF_INET
                    : *family == "ipv6" ? AF_INET6
                                        : -1;
  if (hints.ai_family < 0) return Reach::Failed;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  asked = true;
  for (const std::string& h : hosts) {
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(h.c_str(), port->c_str(), &hints, &found);
    if (rc == EAI_NONAME && host && h == *host) {
      asked = false;  // a name: left to the client
      return Reach::Failed;
    }
    if (rc != 0) continue;
    for (const addrinfo* a = found; a; a = a->ai_next) {
      fd = socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) continue;
      const Reach r = Connect(fd, a->ai_addr, a->ai_addrlen, end);
      if (r != Reach::Failed) {
        freeaddrinfo(found);
        return r;
      }
      close(fd);
      fd = -1;
    }
    freeaddrinfo(found);
  }
  return Reach::Failed;
}

// The bus's Hello, which a client sends first of all once authenticated:
// a method call without a body, little-endian, serial 1.
std::string HelloMessage() {
  std::string m = {'l', 1, 0, 1};
  const auto pad = [&](size_t to) { m.resize((m.size() + to - 1) / to * to, '\0'); };
  const auto u32 = [&](uint32_t v) {
    pad(4);
    for (int i = 0; i < 4; ++i) m += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  u32(0);  // the body's length
  u32(1);  // the serial
  const size_t fields_at = m.size();
  u32(0);  // the header fields' length, below
  const size_t fields = m.size();
  const auto field = [&](char code, char type, const std::string& value) {
    pad(8);
    m += code;
    m += {1, type, 0};
    u32(static_cast<uint32_t>(value.size()));
    m += value;
    m += '\0';
  };
  field(1, 'o', "/org/freedesktop/DBus");  // path
  field(6, 's', "org.freedesktop.DBus");   // destination
  field(2, 's', "org.freedesktop.DBus");   // interface
  field(3, 's', "Hello");                  // member
  const auto length = static_cast<uint32_t>(m.size() - fields);
  for (int i = 0; i < 4; ++i) m[fields_at + i] = static_cast<char>(length >> (8 * i) & 0xFF);
  pad(8);
  return m;
}

enum class Said { Something, Nothing, Gone };

bool Send(int fd, const std::string& bytes, Clock::time_point end) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n > 0) {
      at += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, MsLeft(end)) != 1) return false;
  }
  return true;
}

// Reads until `enough` holds of what came, the other side closes, or the
// time is over; at most 512 bytes.
Said Hear(int fd, std::string& heard, Clock::time_point end, bool (*enough)(const std::string&)) {
  char buf[512];
  while (!enough(heard) && heard.size() < sizeof buf) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, MsLeft(end));
    if (ready == 0) return Said::Nothing;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Said::Gone;
    }
    const ssize_t n = read(fd, buf, sizeof buf - heard.size());
    if (n == 0) return Said::Gone;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return Said::Gone;
    }
    heard.append(buf, static_cast<size_t>(n));
  }
  return Said::Something;
}

// A client's first steps on a connection: authenticate as the user, then
// say Hello. A bus that answers each, or refuses, or hangs up, answers: a
// client learns its fate at once. One that says nothing in time is silent.
BusAnswer Talk(int fd, Clock::time_point end) {
  std::string auth = std::string(1, '\0') + "AUTH EXTERNAL ";
  for (const char c : std::to_string(getuid())) {
    static const char digits[] = "0123456789abcdef";
    auth += digits[static_cast<unsigned char>(c) >> 4];
    auth += digits[static_cast<unsigned char>(c) & 15];
  }
  auth += "\r\n";
  if (!Send(fd, auth, end)) return Clock::now() < end ? BusAnswer::Answered : BusAnswer::Silent;
  std::string line;
  const Said said =
      Hear(fd, line, end, [](const std::string& s) { return s.find("\r\n") != std::string::npos; });
  if (said == Said::Nothing) return BusAnswer::Silent;
  if (said == Said::Gone || line.rfind("OK ", 0) != 0) return BusAnswer::Answered;
  if (!Send(fd, "BEGIN\r\n" + HelloMessage(), end))
    return Clock::now() < end ? BusAnswer::Answered : BusAnswer::Silent;
  std::string reply;
  return Hear(fd, reply, end, [](const std::string& s) { return !s.empty(); }) == Said::Nothing
             ? BusAnswer::Silent
             : BusAnswer::Answered;
}

}  // namespace

BusAnswer AskBus(const std::string& address, const std::string& runtime_dir, uint32_t wait_ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(wait_ms);
  std::vector<Entry> entries;
  if (!ParseAddress(address, entries)) return BusAnswer::Absent;
  // The entries in turn, as a client tries them, until one connects.
  for (const Entry& e : entries) {
    int fd = -1;
    Reach reach = Reach::Failed;
    if (e.method == "unix") {
      const std::string* path = e.Key("path");
      const std::string* abstract = e.Key("abstract");
      const std::string* runtime = e.Key("runtime");
      if (path)
        reach = ConnectUnix(fd, *path, false, end);
      else if (abstract)
        reach = ConnectUnix(fd, *abstract, true, end);
      else if (runtime && *runtime == "yes" && !runtime_dir.empty())
        reach = ConnectUnix(fd, runtime_dir + "/bus", false, end);
    } else if (e.method == "tcp") {
      bool asked = false;
      reach = ConnectTcp(fd, e, end, asked);
      if (!asked) return BusAnswer::Unknown;
    } else {
      return BusAnswer::Unknown;
    }
    if (reach == Reach::Failed) {
      if (fd >= 0) close(fd);
      continue;
    }
    const BusAnswer answer = reach == Reach::Held ? BusAnswer::Silent : Talk(fd, end);
    close(fd);
    return answer;
  }
  return BusAnswer::Absent;
}

std::string SessionBusAddress() {
  if (const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return set;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  const std::string path = std::string(runtime) + "/bus";
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || st.st_uid != getuid() || !S_ISSOCK(st.st_mode)) return "";
  // The path as an address value: every byte but the plain ones escaped.
  std::string value;
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || std::strchr("-_/.\\*", c)) {
      value += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", u);
      value += hex;
    }
  }
  return "unix:path=" + value;
}

std::string SystemBusAddress() {
  const char* set = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  return set ? set : "unix:path=/var/run/dbus/system_bus_socket";
}

void KeepOffSilentBuses(uint32_t wait_ms) {
  struct Bus {
    const char* name;
    const char* variable;
    std::string address;
  };
  const Bus buses[] = {{"session", "DBUS_SESSION_BUS_ADDRESS", SessionBusAddress()},
                       {"system", "DBUS_SYSTEM_BUS_ADDRESS", SystemBusAddress()}};
  constexpr int kBuses = 2;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtime_dir = runtime ? runtime : "";
  struct Verdicts {
    std::mutex m;
    std::condition_variable cv;
    BusAnswer answer[kBuses] = {BusAnswer::Unknown, BusAnswer::Unknown};
    bool done[kBuses] = {};
  };
  const auto verdicts = std::make_shared<Verdicts>();
  // Both at once, each on a thread of its own that takes no signal; one
  // that is still held when the wait is over is left to it.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  for (int i = 0; i < kBuses; ++i) {
    if (buses[i].address.empty()) {
      verdicts->done[i] = true;
      continue;
    }
    try {
      std::thread([verdicts, i, address = buses[i].address, runtime_dir, wait_ms] {
        const BusAnswer answer = AskBus(address, runtime_dir, wait_ms);
        std::lock_guard<std::mutex> lock(verdicts->m);
        verdicts->answer[i] = answer;
        verdicts->done[i] = true;
        verdicts->cv.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      verdicts->done[i] = true;  // no thread to spare: the client asks as it always did
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  std::unique_lock<std::mutex> lock(verdicts->m);
  // The probes keep to the wait; the margin is for threads that start late.
  verdicts->cv.wait_for(lock, std::chrono::milliseconds(wait_ms + 500),
                        [&] { return verdicts->done[0] && verdicts->done[1]; });
  for (int i = 0; i < kBuses; ++i) {
    if (verdicts->done[i] && verdicts->answer[i] != BusAnswer::Silent) continue;
    setenv(buses[i].variable, "disabled:", 1);
    std::fprintf(stderr,
                 "vudivudover: the %s bus does not answer (no answer in %.1f s): the game goes "
                 "on without it\n",
                 buses[i].name, wait_ms / 1000.0);
  }
}

}  // namespace plat::process
