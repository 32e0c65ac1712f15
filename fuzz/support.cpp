// What the targets share: reporting a broken property, the isolation of the
// process from the real clock and the network, and a scratch directory.
#include <errno.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "fuzz/targets.h"
#include "w16test.h"

namespace fuzz {
namespace {

BrokenHandler g_broken = nullptr;
bool g_net_isolated = false;

std::string Errno(const char* what) { return std::string(what) + ": " + strerror(errno); }

// Takes CAP_SYS_TIME out of every set of this thread and out of the bounding
// set, so neither this process nor anything it starts can set the clock.
// Threads started later inherit the sets.
void DropClockCapability() {
  prctl(PR_CAPBSET_DROP, CAP_SYS_TIME, 0, 0, 0);  // fails without CAP_SETPCAP: nothing to drop then
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, caps) != 0) return;
  const unsigned bit = 1u << (CAP_SYS_TIME % 32);
  caps[CAP_SYS_TIME / 32].effective &= ~bit;
  caps[CAP_SYS_TIME / 32].permitted &= ~bit;
  caps[CAP_SYS_TIME / 32].inheritable &= ~bit;
  syscall(SYS_capset, &header, caps);
}

bool WriteFile(const char* path, const std::string& text) {
  FILE* f = std::fopen(path, "w");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// A network namespace of our own with its loopback up: as root directly,
// otherwise inside a user namespace where we are root.
bool EnterNetworkNamespace(std::string* why) {
  if (unshare(CLONE_NEWNET) != 0) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
      *why = Errno("unshare(CLONE_NEWNET)");
      return false;
    }
    WriteFile("/proc/self/setgroups", "deny");
    WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  }
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    *why = Errno("socket");
    return false;
  }
  ifreq ifr;
  memset(&ifr, 0, sizeof ifr);
  strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  if (up) {
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    up = ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  }
  if (!up) *why = Errno("bringing up lo");
  close(s);
  return up;
}

}  // namespace

void Broken(const std::string& what) {
  if (g_broken) g_broken(what);
  std::fprintf(stderr, "==fuzz== property broken: %s\n", what.c_str());
  std::fflush(stderr);
  abort();
}

void SetBrokenHandler(BrokenHandler handler) { g_broken = handler; }

bool Isolate(bool network, std::string* why) {
  setenv("CLOCKWELL_CLOCK", "simulated", 1);
  setenv("CLOCKWELL_DISPLAY", "headless", 1);
  // Nothing here may reach the system's databases or the user's profile.
  unsetenv("CLOCKWELL_SERVICES");
  unsetenv("CLOCKWELL_HOSTS");
  setenv("CLOCKWELL_PROFILE_DIR", ScratchDir().c_str(), 1);
  w16test::UseSimulatedClock(kClockStart);
  bool ok = true;
  if (network && !g_net_isolated) {
    ok = EnterNetworkNamespace(why);
    g_net_isolated = ok;
  }
  DropClockCapability();
  return ok;
}

bool NetworkIsolated() { return g_net_isolated; }

const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    if (const char* t = getenv("TMPDIR"); t && *t) base = t;
    std::string tmpl = base + "/clockwell-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      abort();
    }
    static std::string remove_at_exit;
    remove_at_exit = tmpl;
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(remove_at_exit, ec);
    });
    return tmpl;
  }();
  return dir;
}

}  // namespace fuzz
