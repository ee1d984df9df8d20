// SDL's events as the game's input.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/platform.h"
#include "sdl_window.h"

namespace {

// ASSERT inside a void helper returns only from this helper, so a failed push is reported but the
// test goes on.
void Push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event ev{};
  ev.type = type;
  ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  ev.key.repeat = repeat;
  ev.key.keysym.sym = sym;
  // The scancode is derived from the keycode, so the event carries both, as a real key press
  // would.
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  return ev;
}

SDL_Event Text(const char* utf8) {
  SDL_Event ev{};
  ev.type = SDL_TEXTINPUT;
  // SDL_strlcpy truncates to the event's buffer and always terminates the copy.
  SDL_strlcpy(ev.text.text, utf8, sizeof ev.text.text);
  return ev;
}

SDL_Event Button(Uint32 type, int button, int x, int y) {
  SDL_Event ev{};
  ev.type = type;
  ev.button.button = static_cast<Uint8>(button);
  ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  ev.button.x = x;
  ev.button.y = y;
  return ev;
}

SDL_Event Wheel(int y, bool flipped) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEWHEEL;
  ev.wheel.y = y;
  // Flipped reverses the sign, so the three wheel events in the mouse test sum to 1 + 2 - 1 = 2.
  ev.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return ev;
}

class SdlInput : public testing::Test {
 protected:
  // Events queued before this test are polled first, and only then are the keys, mouse and a
  // pending close request cleared, so nothing from an earlier test leaks in.
  void SetUp() override {
    if (InstallSdlOnce("VudivUdover input")) {
      ASSERT_TRUE(plat::Graphics(200, 150));
    }
    plat::PollSystem();
    plat::FlushKeys();
    plat::FlushMouse();
    plat::AppTerminate();
  }
};

TEST_F(SdlInput, KeysAndTypedCharacters) {
  // Expected typed codes: Escape gives 27 on the press and 27 on the repeat, the A key with its
  // text event gives one 'a', then Return 13, Backspace 8, Tab 9, and the two code points of the
  // text.
  Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
  Push(Key(SDL_KEYDOWN, SDLK_ESCAPE, true));  // a repeat types again, hits once
  Push(Key(SDL_KEYUP, SDLK_ESCAPE));
  Push(Key(SDL_KEYDOWN, SDLK_a));
  Push(Text("a"));
  Push(Key(SDL_KEYDOWN, SDLK_F1));  // types nothing
  Push(Key(SDL_KEYDOWN, SDLK_RETURN));
  Push(Key(SDL_KEYDOWN, SDLK_BACKSPACE));
  Push(Key(SDL_KEYDOWN, SDLK_TAB));
  Push(Text("\xC3\xA4\xD0\xB6"));  // a-umlaut, then a Cyrillic zhe
  Push(Key(SDL_KEYDOWN, SDLK_LCTRL));
  plat::PollSystem();
  EXPECT_EQ(plat::KeyHit(plat::KEY_ESCAPE), 1);
  EXPECT_FALSE(plat::KeyDown(plat::KEY_ESCAPE));
  EXPECT_EQ(plat::KeyHit('A'), 1);
  EXPECT_TRUE(plat::KeyDown('A'));
  EXPECT_EQ(plat::KeyHit(plat::KEY_F1), 1);
  EXPECT_TRUE(plat::KeyDown(plat::KEY_LCONTROL));
  std::vector<int> typed;
  while (int c = plat::GetChar()) typed.push_back(c);
  EXPECT_EQ(typed, (std::vector<int>{27, 27, 'a', 13, 8, 9, 0xE4, 0x436}));
}

TEST_F(SdlInput, MouseButtonsPositionAndWheel) {
  // The position follows the last button event, here (31, 41); right reads as button 2 and middle
  // as button 3.
  Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40));
  Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 31, 41));
  Push(Wheel(1, false));
  Push(Wheel(2, false));
  Push(Wheel(1, true));  // a flipped wheel turned the same way reads the other way
  plat::PollSystem();
  EXPECT_TRUE(plat::MouseDown(2));
  EXPECT_TRUE(plat::MouseDown(3));
  EXPECT_FALSE(plat::MouseDown(1));
  EXPECT_EQ(plat::MouseX(), 31);
  EXPECT_EQ(plat::MouseY(), 41);
  EXPECT_EQ(plat::MouseZ(), 2);
  Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 50, 60));
  Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 60));
  plat::PollSystem();
  EXPECT_FALSE(plat::MouseDown(2));
  EXPECT_TRUE(plat::MouseDown(1));
  EXPECT_EQ(plat::MouseX(), 50);
}

TEST_F(SdlInput, QuitAndWindowCloseAreCloseRequests) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  plat::PollSystem();
  // A close request reads true once and is then cleared.
  EXPECT_TRUE(plat::AppTerminate());
  EXPECT_FALSE(plat::AppTerminate());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(close);
  plat::PollSystem();
  EXPECT_TRUE(plat::AppTerminate());
}

}  // namespace
