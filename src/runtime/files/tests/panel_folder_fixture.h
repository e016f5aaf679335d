#pragma once
// A fresh panel folder with its Standard and Parameter folders and one picture, removed after
// the test: the fixture of the tests of a panel folder in every layer that works on one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/tests/test_folders.h"

namespace orlenta::runtime {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = disk_test::madeTemporaryFolder("orlenta-panel");
    std::filesystem::create_directories(root / "Standard");
    std::filesystem::create_directories(root / "Parameter");
    std::ofstream(root / "Standard" / "Empty_1280.gif") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  std::filesystem::path root;
};

}  // namespace orlenta::runtime
