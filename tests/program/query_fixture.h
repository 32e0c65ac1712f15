// The fixture of the whole-query scenarios: the program on the headless
// display, the RFC 868 test server on loopback with a fixed answer, and the
// services and hosts files that point at it.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "rfc868fixture.h"

namespace queryfixture {

// The server's fixed answer: 1700000000 (Tue Nov 14 22:13:20 2023 UTC) less
// 90 seconds, so the simulated clock, which starts at 1700000000, is 90
// seconds ahead of it.
inline constexpr int64_t kClockStart = 1700000000;
inline constexpr uint32_t kServerValue = static_cast<uint32_t>(kClockStart - 90 + 2208988800LL);
inline const char* const kServerTime = "Tue Nov 14 22:11:50 2023 GMT";

class QueryTest : public harness::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    old_tz_ = getenv("TZ") ? getenv("TZ") : "";
    had_tz_ = getenv("TZ") != nullptr;
    setenv("TZ", "GMT0", 1);
  }
  void TearDown() override {
    server_.reset();
    unsetenv("CLOCKWELL_SERVICES");
    unsetenv("CLOCKWELL_HOSTS");
    if (had_tz_) setenv("TZ", old_tz_.c_str(), 1);
    else unsetenv("TZ");
    ProgramTest::TearDown();
  }

  // Starts the server and points the "time" service at it.
  void Serve(rfc868::Options options = {}) {
    if (!options.fixed) {
      options.fixed = true;
      options.value = kServerValue;
    }
    options.lifetime_ms = 600000;
    server_ = std::make_unique<rfc868::Server>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    std::string services = profile_dir() + "/services";
    std::ofstream(services) << "time " << server_->tcp_port() << "/tcp\ntime " << server_->udp_port() << "/udp\n";
    setenv("CLOCKWELL_SERVICES", services.c_str(), 1);
    std::string hosts = profile_dir() + "/hosts";
    std::ofstream(hosts) << "127.0.0.1 timehost\n127.0.0.1 twohomes\n127.0.0.3 twohomes\n"
                         << "127.0.0.3 walker\n127.0.0.1 walker\n::1 mixed\n127.0.0.1 mixed\n"
                         << "127.0.0.3 dead\n127.0.0.4 dead\n";
    setenv("CLOCKWELL_HOSTS", hosts.c_str(), 1);
  }

  // The settings file with these lines and the host to query.
  void Settings(const std::string& lines, const char* host = "127.0.0.1") {
    WriteSettings(std::string("[Pellaro]\nTimeServer=") + host + "\n" + lines);
  }

  // The rows of the log as the view shows them, without trailing empties.
  std::vector<std::string> Log() {
    auto rows = screen().Rows();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  const w16headless::BoxRecord* LastBox() { return screen().Boxes().empty() ? nullptr : &screen().Boxes().back(); }

  std::unique_ptr<rfc868::Server> server_;
  std::string old_tz_;
  bool had_tz_ = false;
};

}  // namespace queryfixture
