#include "display/font_preload.h"

#include <dlfcn.h>
#include <pthread.h>

namespace w16 {
namespace {

pthread_t g_thread;
bool g_running = false;
void (*g_fini)() = nullptr;

void* Load(void* init) {
  reinterpret_cast<int (*)()>(init)();
  return nullptr;
}

}  // namespace

bool PreloadFonts() {
  if (g_running) return true;
  // The same library the module links; it stays loaded for the module.
  // Bound at once, so that the thread does not bind as it goes while the
  // loader is busy with the toolkit.
  void* lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  void* init = dlsym(lib, "FcInit");
  g_fini = reinterpret_cast<void (*)()>(dlsym(lib, "FcFini"));
  g_running = init && pthread_create(&g_thread, nullptr, Load, init) == 0;
  return g_running;
}

void FontsPreloaded() {
  if (!g_running) return;
  g_running = false;
  pthread_join(g_thread, nullptr);
}

void DropPreloadedFonts() {
  bool loaded = g_running;
  FontsPreloaded();
  if (loaded && g_fini) g_fini();
}

}  // namespace w16
