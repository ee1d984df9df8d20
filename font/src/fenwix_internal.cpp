/*
 * Path and picture helpers shared by the font loaders. They case-fold and check a font path, find
 * its extension, derive the metrics path beside it, and cut glyph rectangles from a loaded sheet.
 * The path helpers share one file-name start, so a dot in a folder name never counts.
 */
#include "fenwix_internal.h"

#include <algorithm>
#include <cctype>

namespace fenwix {
namespace {

// Start of the file name: after the last slash (either kind).
size_t FileNameStart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

size_t ExtensionDot(const std::string& path) {
  size_t dot = path.rfind('.');
  // Example: "a.b/font" has its dot at 1, before the name start 4, so it has no extension;
  // "dir/x.png" gives 5.
  if (dot == std::string::npos || dot < FileNameStart(path)) return std::string::npos;
  return dot;
}

}  // namespace

std::string CheckFontFile(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Only a leading "incbin::" names a resource; whether it exists shows
  // when it is opened.
  if (lower.rfind("incbin::", 0) == 0) return lower;
  std::string local = path;
  // Only the existence check sees slashes; the returned lower-case path keeps any backslashes.
  std::replace(local.begin(), local.end(), '\\', '/');
  if (local.empty() || plat::FileType(local) == plat::FILE_NONE) return "failed";
  return lower;
}

std::string GetFileExtension(const std::string& path) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return "failed";
  return path.substr(dot);
}

std::string MetricsPath(const std::string& path, const std::string& ext) {
  size_t dot = ExtensionDot(path);
  // Example: "fonts/a.png" with ".suc" cuts at 7, giving "fonts/a.suc"; "fonts/a" cuts at the name
  // start 6, giving "fonts/.suc".
  size_t cut = dot != std::string::npos ? dot : FileNameStart(path);
  return path.substr(0, cut) + ext;
}

plat::PixmapRef LoadSheet(const std::string& path, int32_t imageFlags) {
  plat::ImageRef image = plat::LoadImage(path, imageFlags);
  if (!image || image->frames.empty() || !image->frames[0]) return nullptr;
  return image->frames[0];
}

plat::PixmapRef CopyRect(const plat::PixmapRef& sheet, int64_t x, int64_t y, int64_t width,
                         int64_t height) {
  if (!sheet || x < 0 || y < 0 || width <= 0 || height <= 0) return nullptr;
  // Bounds are compared in 64 bits before narrowing to int.
  if (x + width > sheet->Width() || y + height > sheet->Height()) return nullptr;
  return sheet
      ->Window(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
               static_cast<int>(height))
      ->Copy();
}

}  // namespace fenwix
