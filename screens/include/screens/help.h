// The help overlay, toggled with F1 and by the menu's help command.
#pragma once

#include <cstdint>
#include <memory>

#include "app/speed_control.h"
#include "platform/platform.h"

class THelp {
 public:
  std::shared_ptr<TSpeedControl> SpeedControl;
  plat::SoundRef Music;
  plat::ChannelRef Kanal;  // the channel the music plays on

  // A new running overlay; the caller stores it in Help.
  static std::shared_ptr<THelp> start();
  // One frame; at the end of its run it sets IniFileFound to 1 and Help to Null.
  int32_t show();
};

// Stops the help music and drops the running help, if any.
int32_t DeleteTHelp();
