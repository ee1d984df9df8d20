// The congratulations overlay that plays over the board once the puzzle is
// complete. The board holds it and has it draw itself every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/speed_control.h"
#include "platform/platform.h"

class TCongratulations {
 public:
  std::shared_ptr<TSpeedControl> SpeedControl;
  std::vector<int32_t> WaitSequence;
  plat::SoundRef Music;
  plat::ImageRef C_Background;  // handle at its centre

  // Already running: the music plays and the time counts from this call.
  static std::shared_ptr<TCongratulations> start();
  // One frame over what is drawn; after 9000 ms it draws nothing. The
  // caller sets rotation 0 first; alpha and scale are left as drawn.
  int32_t show();
};
