// The main menu's screen over the background: the menu table, the motif icon
// bars, the command icon bar, the motif and grid previews, the piece-count
// slider and the piece count. The menu draws it every frame, the intro fades
// it in and the window-size menu shows its table; it lives here, below the
// menus, because a save leaves it in the back buffer for the menu's next
// presentation.
#pragma once

#include <cstdint>
#include <functional>

// Where the scene puts the parts whose places differ between its callers, in
// canvas units. The right motif icon bar, when shown, stands at (1494, 563).
struct TMenuLayout {
  float TableX, TableY;        // the menu table's top-left corner
  int32_t LeftBarX, LeftBarY;  // the left motif icon bar
  bool RightBar;               // whether the right motif icon bar is drawn
  int32_t CountRight;          // where the number of the piece count ends
};

// The menu's own frames.
inline constexpr TMenuLayout kMenuLayout{111.0f, 495.0f, 6, 563, true, 640};

// What a caller does with the widgets' answers in the middle of the scene.
// Each runs right after its widget has drawn, so what it changes already
// shows in the rest of the frame; an empty one drops the answer.
struct TMenuReactions {
  std::function<void(int32_t left, int32_t right)> MotifBars;
  std::function<void(int32_t frame)> CommandBar;
  std::function<bool(uint8_t clicked)> Preview;  // true ends the scene there
  std::function<void(float changed)> Slider;
};

// The menu table, drawn at twice the window's scale; leaves the scale
// (GlobalXScale, GlobalYSCale).
void DrawMenuTable(const TMenuLayout& layout);

// The whole scene from the table on, under the alpha in force; false when a
// reaction ended it early.
bool DrawMenuScene(const TMenuLayout& layout, const TMenuReactions& reactions = {});
// The same scene with every widget drawn as it stands, none of them run: no
// mouse or key is read and no animation or state steps, so that a picture
// drawn ahead leaves the screen that later shows it as it would be without.
// Only its first `parts` parts (the table, the left, the right and the
// command bar, the motif preview, its grid, the slider, the count): a
// picture drawn ahead over several frames grows by one part in each, and
// each is redrawn only where that part lies.
constexpr int32_t kMenuPictureParts = 8;
void DrawMenuPicture(const TMenuLayout& layout, int32_t parts = kMenuPictureParts);
