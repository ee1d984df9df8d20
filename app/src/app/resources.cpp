// Both kResourceNames and the embedded files come from the one list of
// cmake/Medien.cmake.
#include <cstring>

#include "app/startup.h"
#include "platform/embedded.h"
#include "platform/platform.h"

void RegisterEmbeddedResources() {
  const auto files = plat::EmbeddedFiles();
  for (const char* name : kResourceNames) {
    for (const plat::EmbeddedFile& f : files) {
      if (f.name && std::strcmp(f.name, name) == 0) {
        plat::RegisterResource(name, f.data, f.size);
        break;
      }
    }
  }
}
