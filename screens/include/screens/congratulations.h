// The congratulations overlay that plays over the board once the puzzle is
// complete: the golden word on its plate grows in, bobs, and fades out by
// 9 s. The board holds it and has it draw itself every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/speed_control.h"
#include "platform/platform.h"
#include "screens/text_line.h"

class TCongratulations {
 public:
  std::shared_ptr<TTextLine> TextLine;  // "CONGRATULATIONS" in gold
  std::shared_ptr<TSpeedControl> SpeedControl;
  std::vector<int32_t> WaitSequence;  // each letter's lag behind the common wave, ms
  plat::SoundRef Music;
  plat::ImageRef C_Background;  // the plate, handle at its centre

  // Already running: the music plays and the time counts from this call.
  static std::shared_ptr<TCongratulations> start();
  // The plate, decoded at the first call and shared by every start after
  // it: decoded in the first frame it would make that frame late.
  static plat::ImageRef Plate();
  // One frame over what is drawn; after 9000 ms it draws nothing. The
  // caller sets rotation 0 first; alpha and scale are left as drawn.
  int32_t show();
  // Whether show draws nothing any more: its 9000 ms are over, or it never
  // started.
  bool Over() const;
};
