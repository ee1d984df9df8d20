// The probe of the desktop's buses: a bus that answers a client's first
// steps, one that says nothing, one that is not there, and the addresses
// D-Bus's clients take; a silent bus is turned off for what the program
// starts.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process/desktop_bus.h"
#include "test_home.h"

namespace {

using plat::process::AskBus;
using plat::process::BusAnswer;

constexpr uint32_t kWait = 150;  // ms: a silent bus costs each case this

// How a stand-in bus meets its clients.
enum class Manner {
  Bus,       // authenticates, then answers the Hello
  AuthOnly,  // authenticates, then says nothing
  Silent,    // says nothing at all
  Rejects,   // refuses the authentication
  HangsUp,   // closes each connection at once
  Chatters,  // talks without end of line
};

// A bus on a Unix socket (a path, or an abstract name with `abstract`), or
// on a TCP port of the loopback (`tcp`), that serves every client in its
// manner on a thread of its own.
class StandInBus {
 public:
  StandInBus(Manner manner, const std::string& where, bool abstract = false, bool tcp = false)
      : manner_(manner) {
    if (tcp) {
      fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in in{};
      in.sin_family = AF_INET;
      in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t size = sizeof in;
      if (bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0 ||
          getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &size) != 0)
        return;
      port_ = ntohs(in.sin_port);
    } else {
      fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un un{};
      un.sun_family = AF_UNIX;
      const size_t at = abstract ? 1 : 0;
      std::memcpy(un.sun_path + at, where.data(), where.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at +
                                                 where.size() + (abstract ? 0 : 1));
      if (bind(fd_, reinterpret_cast<sockaddr*>(&un), length) != 0) return;
    }
    if (listen(fd_, 8) != 0) return;
    ready_ = true;
    thread_ = std::thread([this] { Serve(); });
  }
  ~StandInBus() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  bool Ready() const { return ready_; }
  int Port() const { return port_; }
  // What the last client sent.
  std::string Heard() {
    std::lock_guard<std::mutex> lock(m_);
    return heard_;
  }

 private:
  void Serve() {
    std::vector<int> clients;
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10) != 1) continue;
      const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      if (manner_ == Manner::HangsUp) {
        close(c);
        continue;
      }
      clients.push_back(c);
      if (manner_ == Manner::Chatters) {
        const std::string talk(600, 'x');
        send(c, talk.data(), talk.size(), MSG_NOSIGNAL);
        continue;
      }
      if (manner_ == Manner::Silent) continue;
      // The authentication line, then (for a bus) whatever follows.
      std::string got;
      for (pollfd q{c, POLLIN, 0};
           got.find("\r\n") == std::string::npos && poll(&q, 1, 2000) == 1;) {
        char buf[256];
        const ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
      }
      const std::string answer = manner_ == Manner::Rejects
                                     ? "REJECTED EXTERNAL\r\n"
                                     : "OK 0123456789abcdef0123456789abcdef\r\n";
      send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      if (manner_ == Manner::Bus) {
        for (pollfd q{c, POLLIN, 0};
             got.find("Hello") == std::string::npos && poll(&q, 1, 2000) == 1;) {
          char buf[256];
          const ssize_t n = read(c, buf, sizeof buf);
          if (n <= 0) break;
          got.append(buf, static_cast<size_t>(n));
        }
      }
      {
        std::lock_guard<std::mutex> lock(m_);
        heard_ = got;  // before the answer, which ends the client's wait
      }
      if (manner_ == Manner::Bus) send(c, "l\2\1\1", 4, MSG_NOSIGNAL);
    }
    for (const int c : clients) close(c);
  }

  const Manner manner_;
  int fd_ = -1, port_ = 0;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::string heard_;
};

// The folder of this test's sockets; "unix:path=" takes it as it is.
std::string Folder() {
  std::string dir = TestHome() + "/buses";
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(DesktopBus, EachMannerOfABusGivesItsAnswer) {
  const struct {
    Manner manner;
    BusAnswer answer;
  } cases[] = {
      {Manner::Bus, BusAnswer::Answered},     {Manner::AuthOnly, BusAnswer::Silent},
      {Manner::Silent, BusAnswer::Silent},    {Manner::Rejects, BusAnswer::Answered},
      {Manner::HangsUp, BusAnswer::Answered}, {Manner::Chatters, BusAnswer::Answered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.manner));
    const std::string path = Folder() + "/bus" + std::to_string(static_cast<int>(c.manner));
    StandInBus bus(c.manner, path);
    ASSERT_TRUE(bus.Ready());
    EXPECT_EQ(AskBus("unix:path=" + path, "", kWait), c.answer);
  }
  // What the client said: its user, then the Hello to the bus.
  const std::string path = Folder() + "/said";
  StandInBus bus(Manner::Bus, path);
  ASSERT_EQ(AskBus("unix:path=" + path, "", kWait), BusAnswer::Answered);
  std::string hex;
  for (const char c : std::to_string(getuid())) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    hex += two;
  }
  const std::string heard = bus.Heard();
  // A message's first bytes: little-endian, a method call, no flags, version 1.
  const std::string hello =
      std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\nBEGIN\r\n" + std::string("l\1\0\1", 4);
  EXPECT_EQ(heard.rfind(hello, 0), 0u) << heard;
  EXPECT_NE(heard.find("org.freedesktop.DBus"), std::string::npos);
}

// The address forms a client takes, tried in turn as a client tries them;
// a form not asked here (a bus a client starts itself, a host by name) is
// left to the client.
TEST(DesktopBus, AddressesAreReadAsAClientReadsThem) {
  const std::string dir = Folder();
  StandInBus bus(Manner::Bus, dir + "/a bus");
  StandInBus silent(Manner::Silent, dir + "/silent");
  StandInBus runtime(Manner::Silent, dir + "/bus");
  const std::string name = "vud-test-" + std::to_string(getpid());
  StandInBus hidden(Manner::Silent, name, true);
  StandInBus tcp(Manner::Silent, "", false, true);
  ASSERT_TRUE(bus.Ready() && silent.Ready() && runtime.Ready() && hidden.Ready() && tcp.Ready());
  const std::string port = std::to_string(tcp.Port());
  const std::pair<std::string, BusAnswer> cases[] = {
      {"unix:path=" + dir + "/a%20bus,guid=0123", BusAnswer::Answered},
      {"unix:path=" + dir + "/nothing", BusAnswer::Absent},
      {"unix:path=" + dir + "/nothing;unix:path=" + dir + "/silent", BusAnswer::Silent},
      {"unix:path=" + dir + "/a%20bus;unix:path=" + dir + "/silent", BusAnswer::Answered},
      {"unix:runtime=yes", BusAnswer::Silent},  // the folder given: dir
      {"unix:abstract=" + name, BusAnswer::Silent},
      {"tcp:host=127.0.0.1,port=" + port, BusAnswer::Silent},
      {"tcp:host=localhost,port=" + port + ",family=ipv4", BusAnswer::Silent},
      {"tcp:host=bus.example,port=" + port, BusAnswer::Unknown},
      {"autolaunch:", BusAnswer::Unknown},
      {"disabled:", BusAnswer::Unknown},
      // Refused by a client at once.
      {"", BusAnswer::Absent},
      {"unix", BusAnswer::Absent},
      {"unix:path", BusAnswer::Absent},
      {"unix:path=%zz", BusAnswer::Absent},
      {"unix:path=" + dir + "/silent;;", BusAnswer::Absent},
  };
  for (const auto& [address, answer] : cases)
    EXPECT_EQ(AskBus(address, dir, kWait), answer) << address;
}

// A listener whose backlog is full holds a client's connect: silent too.
TEST(DesktopBus, AFullBacklogIsSilent) {
  const std::string path = Folder() + "/full";
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un un{};
  un.sun_family = AF_UNIX;
  std::memcpy(un.sun_path, path.c_str(), path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&un), sizeof un), 0);
  ASSERT_EQ(listen(fd, 0), 0);
  // A backlog of 0 holds one connection: this one, never accepted.
  const int held = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  ASSERT_EQ(connect(held, reinterpret_cast<sockaddr*>(&un), sizeof un), 0);
  EXPECT_EQ(AskBus("unix:path=" + path, "", kWait), BusAnswer::Silent);
  close(held);
  close(fd);
}

// Saves a variable and puts it back.
class Variable {
 public:
  explicit Variable(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) was_ = v;
  }
  ~Variable() {
    if (was_)
      setenv(name_, was_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

// Without DBUS_SESSION_BUS_ADDRESS a client takes $XDG_RUNTIME_DIR/bus when
// that is a socket of the user's, escaping its path.
TEST(DesktopBus, TheSessionBusIsFoundWhereAClientFindsIt) {
  const Variable session("DBUS_SESSION_BUS_ADDRESS"), runtime("XDG_RUNTIME_DIR");
  const std::string dir = Folder() + "/run 100%";
  std::filesystem::create_directories(dir);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  EXPECT_EQ(plat::process::SessionBusAddress(), "") << "no socket there";
  std::ofstream(dir + "/bus") << "a file";
  EXPECT_EQ(plat::process::SessionBusAddress(), "") << "a file is no bus";
  std::filesystem::remove(dir + "/bus");
  StandInBus bus(Manner::Bus, dir + "/bus");
  ASSERT_TRUE(bus.Ready());
  const std::string address = plat::process::SessionBusAddress();
  EXPECT_EQ(address.find(' '), std::string::npos) << address;
  EXPECT_EQ(AskBus(address, "", kWait), BusAnswer::Answered) << address;
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(plat::process::SessionBusAddress(), "");
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/x", 1);
  EXPECT_EQ(plat::process::SessionBusAddress(), "unix:path=/x");
}

// Each bus that does not answer is turned off for the program and what it
// starts; one that answers, or is not there, stays as it is.
TEST(DesktopBus, ASilentBusIsTurnedOffTheOtherKept) {
  const Variable session("DBUS_SESSION_BUS_ADDRESS"), system("DBUS_SYSTEM_BUS_ADDRESS");
  const std::string dir = Folder();
  StandInBus bus(Manner::Bus, dir + "/answers");
  StandInBus silent(Manner::AuthOnly, dir + "/hangs");
  ASSERT_TRUE(bus.Ready() && silent.Ready());
  const struct {
    std::string session, system;
    bool session_off, system_off;
  } cases[] = {
      {"unix:path=" + dir + "/hangs", "unix:path=" + dir + "/answers", true, false},
      {"unix:path=" + dir + "/answers", "unix:path=" + dir + "/hangs", false, true},
      {"unix:path=" + dir + "/none", "unix:path=" + dir + "/hangs", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session + " / " + c.system);
    setenv("DBUS_SESSION_BUS_ADDRESS", c.session.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", c.system.c_str(), 1);
    plat::process::KeepOffSilentBuses(kWait);
    EXPECT_EQ(std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")),
              c.session_off ? "disabled:" : c.session);
    EXPECT_EQ(std::string(std::getenv("DBUS_SYSTEM_BUS_ADDRESS")),
              c.system_off ? "disabled:" : c.system);
  }
}

}  // namespace
