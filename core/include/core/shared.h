// Small functions of the application core that several subsystems use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Degrees to radians; the game's angles are all in degrees.
inline constexpr double kRad = 3.14159265358979323846 / 180.0;

// Handle and origin 0, colour white, rotation 0, scale from the globals, alpha 1.
int32_t ResetAllGraphics();
// The window and its canvas scales are core's to write: GlobalXScale,
// GlobalYSCale, WindowWidth and WindowHeight. OpenGameWindow opens the
// window at width x height with these scales (start-up and the window-size
// menu); WindowWidth and WindowHeight are then what the window reports.
// False, with the scales as they were, when the window can't be opened.
bool OpenGameWindow(int32_t width, int32_t height, float xScale, float yScale);
// The intro lays its text out at twice the x scale on both axes; afterwards
// both scales are the x scale, so they are equal from its first frame on.
void AtTwiceTheScale(const std::function<void()>& layout);
// Sets BackgroundZoom so that Background covers the window; start-up and the
// window-size menu call it for each new window. A missing picture keeps the
// scale 1 rather than dividing by zero.
void FitBackground();
// Background over the whole window, its top-left corner at (0, 0); before
// the first fit, at its own size. Every frame loop begins with it.
void DrawBackground();
// The still picture each screen draws into (plat::StillPart): the board's,
// kept while a menu shows, is redrawn on its return only where it changed,
// and so is the main menu's under the window-size menu and the board. The
// intro's background begins the resumed board's; the menu's is drawn unseen
// in the intro's first frame.
enum ScreenPicture : int {
  kBoardPicture = 0,
  kMenuPicture = 1,
  kWindowSizePicture = 2,
  kIntroPicture = 3
};
// Acts on a close request or a held Escape (with the question); returns 1
// after "Cancel", 0 when Escape was not held; does not return when ending.
uint8_t ESCAPE_Control(const std::string& question);
// GetKey's next value: the low 8 bits of the next typed character, 0 for
// none. Escape's own character reads as none, so that Escape is acted on by
// ESCAPE_Control alone: a press too short to be seen held would otherwise
// leave it behind to end the intro or open the main menu.
uint8_t TakeKey();
// GetKey's only writers, which the loops, the fly-in and the dialogs call.
// NextKey takes TakeKey's value into GetKey and returns it; ClearKey sets it
// to 0 at a hand-over, so that a character never acts in the screen after
// the one that took it.
uint8_t NextKey();
void ClearKey();
// A random order of 0 .. n-1; re-seeds the shared generator from the clock.
std::vector<int32_t> CreatePermutation(int32_t n);
// Environment folders by kind ("Home", "Temp", "User", ...).
std::string Umgebung(const std::string& kind);

// ---------------------------------------------------------------- kept interface
// Part of the game's documented interface; nothing in the game calls it yet
// (the tests do).
// The German letters between Latin-1 and UTF-8: to UTF-8 for direction 0,
// else back (Mac Roman ones too); every other byte as given.
std::string ConvertUnixString(const std::string& text, uint8_t direction);
