// Every platform test starts from a fresh headless platform.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"
#include "test_home.h"

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::test::Install(); }
};

// The bytes of a file under tests/unit/platform/data.
inline std::vector<uint8_t> DataFile(const std::string& name) {
  return plat::ReadAllBytes(std::string(VUD_SOURCE_DIR) + "/tests/unit/platform/data/" + name);
}
