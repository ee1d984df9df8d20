/*
 * Turns Mesa's shader disk cache off when its folder's file system is nearly full: the folder is
 * resolved from the environment or the password database, its nearest existing ancestor is asked
 * for free bytes, and below kShaderCacheRoom the disable variable is set.
 */
#include "shader_cache.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace plat::process {

namespace {

// An empty variable counts as unset, so an empty MESA_SHADER_CACHE_DIR falls through to the next
// rule.
const char* Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

std::string UserHome() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  const char* home = Set("HOME");
  return home ? home : "";
}

}  // namespace

std::string ShaderCacheFolder() {
  if (const char* dir = Set("MESA_SHADER_CACHE_DIR")) return dir;
  if (const char* dir = Set("MESA_GLSL_CACHE_DIR")) return dir;
  if (const char* dir = Set("XDG_CACHE_HOME")) return dir;
  const std::string home = UserHome();
  return home.empty() ? "" : home + "/.cache";
}

uint64_t FreeRoomUnder(const std::string& folder) {
  std::string path = folder;
  for (;;) {
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) == 0)
      return static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
    // Not there yet: Mesa would make it in its parent.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") return UINT64_MAX;
    // One folder up per pass: "/a/b", then "/a", then "/"; a slash at index 0 keeps the root.
    path.resize(slash == 0 ? 1 : slash);
  }
}

bool KeepShaderCacheOffAFullDisk() {
  // Any value set for either name, even an empty one, is left as the user's.
  if (std::getenv("MESA_SHADER_CACHE_DISABLE") || std::getenv("MESA_GLSL_CACHE_DISABLE"))
    return false;
  const std::string folder = ShaderCacheFolder();
  if (folder.empty() || FreeRoomUnder(folder) >= kShaderCacheRoom) return false;
  return setenv("MESA_SHADER_CACHE_DISABLE", "true", 0) == 0;
}

}  // namespace plat::process
