// Progressive JPEGs as photo editors and web exports write them, made by
// ImageMagick's convert from one of the game's motifs (VUD_PHOTO_SOURCE),
// scaled up with a little noise so that they code like a photograph
// (quality 90, ImageMagick's own scan script of about ten scans):
//   p444   5000 x 3500, colour at full resolution (2.8 MB)
//   p422   6000 x 4000, colour at half its width (3.0 MB)
//   pgrey  8000 x 6000, grey (5.3 MB)
//   pcmyk  5000 x 3500, CMYK (6.1 MB)
#pragma once

#include <string>
#include <vector>

#include "child_process.h"

namespace bench {

inline const std::vector<std::string>& PhotoNames() {
  static const std::vector<std::string> names = {"p444", "p422", "pgrey", "pcmyk"};
  return names;
}

inline bool IsPhoto(const std::string& name) {
  for (const std::string& n : PhotoNames())
    if (n == name) return true;
  return false;
}

// The photo `name` at `path`; false when convert is missing or failed.
inline bool WritePhoto(const std::string& name, const std::string& path) {
  const std::string convert = child::FindProgram("convert");
  if (convert.empty()) return false;
  std::vector<std::string> argv = {convert, VUD_PHOTO_SOURCE};
  if (name == "p444") argv.insert(argv.end(), {"-resize", "5000x3500!"});
  if (name == "p422") argv.insert(argv.end(), {"-resize", "6000x4000!"});
  if (name == "pgrey") argv.insert(argv.end(), {"-colorspace", "Gray", "-resize", "8000x6000!"});
  if (name == "pcmyk") argv.insert(argv.end(), {"-resize", "5000x3500!"});
  argv.insert(argv.end(), {"-attenuate", "0.1", "+noise", "Gaussian"});
  if (name == "p444") argv.insert(argv.end(), {"-sampling-factor", "1x1"});
  if (name == "p422") argv.insert(argv.end(), {"-sampling-factor", "2x1"});
  if (name == "pcmyk") argv.insert(argv.end(), {"-colorspace", "CMYK"});
  argv.insert(argv.end(), {"-quality", "90", "-interlace", "JPEG", path});
  return child::Run(argv, {}, 600) == 0;
}

}  // namespace bench
