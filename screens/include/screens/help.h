// The help overlay, toggled with F1 and by the menu's help command: three
// sentences about the mouse, word by word, over a dark backdrop, with its
// music; after 18 s it removes itself. It reads no input.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/speed_control.h"
#include "platform/platform.h"
#include "screens/text_line.h"

class THelp {
 public:
  // Lines 0-20: one word each of the three sentences; line 21 the closing line.
  std::vector<std::shared_ptr<TTextLine>> TextLine = std::vector<std::shared_ptr<TTextLine>>(22);
  std::vector<float> X = std::vector<float>(22, 0.0f);  // each line's x at rest, window pixels
  std::shared_ptr<TSpeedControl> SpeedControl;          // Duration is the help's time
  float Zoom = 0;
  plat::SoundRef Music;
  plat::ChannelRef Kanal;                                        // the channel the music plays on
  std::vector<int32_t> MovingWayX = std::vector<int32_t>(9, 0);  // shake of words 0-8, pixels
  std::vector<int32_t> MovingWayY = std::vector<int32_t>(9, 0);
  std::vector<int32_t> Duration =
      std::vector<int32_t>(12, 0);  // quarter periods of the motions, ms

  // A new running overlay with its music playing; the caller stores it in Help.
  static std::shared_ptr<THelp> start();
  // One frame at the caller's scale; at the end of its run it sets
  // IniFileFound to kHelpSeen and Help to Null, and this object stays alive
  // until the call has returned.
  int32_t show();
};

// Stops the help music and drops the running help, if any.
int32_t DeleteTHelp();
