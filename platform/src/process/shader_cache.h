// Mesa's shader cache on a file system without room: it maps its index file
// into memory, and the first write to a page the disk has no room for ends
// the process with SIGBUS, on a thread of the driver, before the window
// shows. The game then starts without the disk cache.
#pragma once

#include <cstdint>
#include <string>

namespace plat::process {

// Less free room than this under the cache's folder counts as full.
constexpr uint64_t kShaderCacheRoom = 16u << 20;

// The folder Mesa keeps its cache in, by Mesa's own rule: MESA_SHADER_CACHE_DIR
// (or the older MESA_GLSL_CACHE_DIR), else XDG_CACHE_HOME, else the user's
// home folder from the password database (HOME without one) and ".cache".
std::string ShaderCacheFolder();

// The free bytes of the file system that holds `folder`, or of its nearest
// parent that exists; UINT64_MAX when nothing could be asked.
uint64_t FreeRoomUnder(const std::string& folder);

// Sets MESA_SHADER_CACHE_DISABLE when the cache's folder has little room,
// unless the user set it (or its older name). To be called before any thread
// starts, which might read the environment. True when it turned the cache off.
bool KeepShaderCacheOffAFullDisk();

}  // namespace plat::process
