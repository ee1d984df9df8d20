// The desktop's message buses (D-Bus). SDL's start connects to the session
// bus and the system bus and waits for their answer without end: a bus that
// takes the connection and never answers (a hung bus daemon, a socket left
// behind) would keep the window from ever opening. The game needs neither,
// so a bus that does not answer within a short wait is left out.
#pragma once

#include <cstdint>
#include <string>

namespace plat::process {

// How long a bus gets to answer.
constexpr uint32_t kBusWaitMs = 2000;

enum class BusAnswer {
  Answered,  // it answers: a client of it gets its answers
  Silent,    // it took the connection (or holds it back) and said nothing in time
  Absent,    // nothing takes the connection: a client fails at once
  Unknown,   // an address of a kind not asked here: left to the client
};

// Asks the bus at `address` (D-Bus's form: "unix:path=...;tcp:host=...,port=..."),
// as a client connects: the first entry that takes the connection is asked
// to authenticate and to register, and must answer both within `wait_ms`.
// "unix:runtime=yes" is `runtime_dir`/bus.
BusAnswer AskBus(const std::string& address, const std::string& runtime_dir, uint32_t wait_ms);

// The session bus's address as D-Bus's clients find it: DBUS_SESSION_BUS_ADDRESS,
// else $XDG_RUNTIME_DIR/bus when that is a socket of the user's, else ""
// (a client then tries to start a bus of its own).
std::string SessionBusAddress();
// DBUS_SYSTEM_BUS_ADDRESS, else the system's own socket.
std::string SystemBusAddress();

// Asks both buses at once, and a bus that does not answer within `wait_ms`
// is off for the program and everything it starts: its variable becomes
// "disabled:", an address D-Bus's clients refuse at once. A line on
// standard error says so. To be called before any thread starts.
void KeepOffSilentBuses(uint32_t wait_ms = kBusWaitMs);

}  // namespace plat::process
