// Runs the whole program in this process on the headless display with the
// simulated clock and a profile directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "w16headless.h"
#include "w16test.h"

namespace harness {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh platform and program, as a new process would have, keeping the
  // profile directory.
  void Restart();
  // Runs WinMain with this command line; returns its exit code.
  int Run(const std::string& command_line = "");
  w16headless::Screen& screen() { return w16headless::Headless(); }
  const std::string& profile_dir() const { return profile_dir_; }
  // The settings file's text ("" when there is none), and writing it.
  std::string ReadSettings() const;
  void WriteSettings(const std::string& text) const;

 private:
  std::string profile_dir_;
};

// The program's module-level state, as at load.
void ResetProgramState();

}  // namespace harness
