// Runs the program's entry routine on the headless backend with a fresh set
// of globals, a chosen desktop and an optional settings file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/globals.h"
#include "platform/testing.h"
#include "test_home.h"

// The main menu as these tests see it: ProbeMenu, set before start-up, which
// then keeps it.
struct MenuProbe {
  int calls = 0;
  std::vector<int> flips;     // flip count at each call
  std::vector<uint8_t> keys;  // GetKey at each call
  std::function<void()> script;
};
MenuProbe& Menus();
int ProbeMenu();

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Install();
    ResetProgramGlobals();
    Menus() = MenuProbe{};
    MainMenuHook = ProbeMenu;
    std::filesystem::remove(SettingsPath());
    plat::test::SetDesktop(1024, 768);
  }

  static std::string SettingsPath() { return TestHome() + "/.VudivUdover.ini"; }

  static void WriteSettings(const std::string& bytes) {
    std::ofstream(SettingsPath(), std::ios::binary) << bytes;
  }
  static std::string ReadSettings() {
    std::ifstream in(SettingsPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The whole program until it ends through the platform's end.
  static void RunProgram() { EXPECT_THROW(VudivUdover(), plat::test::ProgramEnded); }

  // Start-up alone, then the end of the program (which writes the settings).
  static void StartAndEnd() {
    StartUp();
    EXPECT_THROW(plat::End(), plat::test::ProgramEnded);
  }

  static bool Embedded(const std::string& name) {
    const uint8_t* data;
    size_t size;
    return plat::FindResource(name, data, size);
  }
};
