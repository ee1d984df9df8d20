// Helpers of the font module's loaders (internal; the tests include it too).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace fenwix {

// "failed" when the path is neither an "incbin::" resource nor an existing
// file or folder (backslashes read as slashes); else the path in lower case.
std::string CheckFontFile(const std::string& path);
// The file name's extension from its last "." on, case kept; "failed" when
// the file name has none. Dots in folder names do not count.
std::string GetFileExtension(const std::string& path);
// The path with its file name's extension replaced by ext (".suc", ".dat");
// a file name without one is replaced by ext alone.
std::string MetricsPath(const std::string& path, const std::string& ext);

// The picture as one masked RGBA8888 pixmap (the mask colour in force
// applies to pictures without alpha), or nullptr when it does not decode.
plat::PixmapRef LoadSheet(const std::string& path, int32_t imageFlags);
// A copy of the rectangle, or nullptr unless it lies wholly inside the sheet
// and has a positive size.
plat::PixmapRef CopyRect(const plat::PixmapRef& sheet, int64_t x, int64_t y, int64_t width,
                         int64_t height);

}  // namespace fenwix
