#include "display/font_preload.h"

#include <dlfcn.h>
#include <pthread.h>

namespace w16 {
namespace {

pthread_t g_thread;
bool g_running = false;
int (*g_init)() = nullptr;  // set while the load is still to be done
void (*g_fini)() = nullptr;
bool g_loaded = false;
// Built at the first use, so that a run without a window does not.
FontCacheData& Cache() {
  static FontCacheData cache;
  return cache;
}
bool g_cache_holds = false;

void* Load(void* init) {
  reinterpret_cast<int (*)()>(init)();
  return nullptr;
}

}  // namespace

bool PreloadFonts() {
  if (g_running || g_init || g_loaded) return true;
  // The same library the module links; it stays loaded for the module.
  // Bound at once, so that the thread does not bind as it goes while the
  // loader is busy with the toolkit.
  void* lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  auto init = reinterpret_cast<int (*)()>(dlsym(lib, "FcInit"));
  g_fini = reinterpret_cast<void (*)()>(dlsym(lib, "FcFini"));
  if (!init) return false;
  std::string text;
  g_cache_holds = ReadFontCache(FontCachePath(), &text) && ParseFontCache(text, &Cache()) && StampsCurrent(Cache());
  if (g_cache_holds) {
    g_init = init;
    return true;
  }
  g_running = pthread_create(&g_thread, nullptr, Load, reinterpret_cast<void*>(init)) == 0;
  if (!g_running) g_init = init;
  return true;
}

void FontsPreloaded() {
  if (g_init) {
    auto init = g_init;
    g_init = nullptr;
    init();
    g_loaded = true;
    return;
  }
  if (!g_running) return;
  g_running = false;
  pthread_join(g_thread, nullptr);
  g_loaded = true;
}

void DropPreloadedFonts() {
  g_init = nullptr;
  FontsPreloaded();
  if (g_loaded && g_fini) g_fini();
  g_loaded = false;
  g_cache_holds = false;
}

const FontCacheData* PreloadedFontCache() { return g_cache_holds ? &Cache() : nullptr; }

}  // namespace w16
