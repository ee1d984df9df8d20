// Test entry: every test process gets its own temporary HOME so that no test
// ever reads or writes the player's real settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_home.h"

namespace {
std::string g_home;
}

// A test program that shows message boxes runs as the box when started again
// as one (platform/process.h): defined where the program links the SDL
// backend's boxes, null elsewhere.
namespace plat {
[[noreturn, gnu::weak]] void ShowBoxProcess(int argc, char** argv);
}

const std::string& TestHome() { return g_home; }

int main(int argc, char** argv) {
  if (plat::ShowBoxProcess && argc >= 1 && std::string(argv[0]) == "vudivudover-box")
    plat::ShowBoxProcess(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  char tmpl[] = "/tmp/vud-test-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) return 2;
  g_home = dir;
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    std::string sub = g_home + "/" + var;
    std::filesystem::create_directories(sub);
    setenv(var, sub.c_str(), 1);
  }
  std::filesystem::create_directories(g_home + "/mesa");
  setenv("MESA_SHADER_CACHE_DIR", (g_home + "/mesa").c_str(), 1);
  setenv("HOME", g_home.c_str(), 1);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(g_home, ec);
  return rc;
}
