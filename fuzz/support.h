// What every fuzz target shares: a temporary HOME for the run, files written
// from the input, and checks that stop the run with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// The temporary home folder (with a trailing "/"), made at the first call
// and removed when the process ends; HOME and the XDG folders point into it.
const std::string& FuzzHome();
// Writes the bytes as the file home + name and returns its path.
std::string FuzzFile(const std::string& name, const uint8_t* data, size_t size);

[[noreturn]] void FuzzFail(const char* what, const char* where, int line);
#define FUZZ_CHECK(cond) ((cond) ? (void)0 : FuzzFail(#cond, __FILE__, __LINE__))

// An accepted picture: a size within the decoders' caps and every byte of
// every row there to read (a short buffer shows under the sanitizers).
void CheckPixmap(const plat::PixmapRef& pm);
