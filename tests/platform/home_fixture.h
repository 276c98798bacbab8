/*
 * Test base class that gives each test its own home folder, plus helpers that read and write whole
 * files in binary mode.
 */
#pragma once
// Points VELTRANE_HOME at a fresh temporary folder for the life of a test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace veltrane::testing {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/veltrane-test-XXXXXX";
    // mkdtemp fills in the X's in place and creates the folder readable only by its owner, so
    // pattern then names it.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    home_ = pattern;
    ::setenv("VELTRANE_HOME", pattern, 1);
  }
  void TearDown() override {
    ::unsetenv("VELTRANE_HOME");
    // The error_code overload keeps a failing removal from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::filesystem::path home_;
};

}  // namespace veltrane::testing
