#include <gtest/gtest.h>

#include "app/startup.h"
#include "core/globals.h"
#include "program_fixture.h"
#include "puzzle/puzzle.h"
#include "screens/credits.h"
#include "screens/help.h"
#include "screens/intro.h"

MenuProbe& Menus() {
  static MenuProbe probe;
  return probe;
}

// The main menu as these tests put it into MainMenuHook: records when it
// opens and plays a script.
int ProbeMenu() {
  MenuProbe& m = Menus();
  ++m.calls;
  m.flips.push_back(plat::test::FlipCount());
  m.keys.push_back(GetKey);
  plat::FlushKeys();
  plat::FlushMouse();
  if (m.script) m.script();
  return 0;
}

namespace {

using namespace plat::test;

class LoopTest : public ProgramTest {
 protected:
  // Flips after the menu has opened the first time (the hand-off).
  static int FlipsAfterHandOff() { return FlipCount() - Menus().flips.front(); }
};

TEST_F(LoopTest, CharacterTypedDuringStartUpEndsTheIntroBeforeItsFirstFrame) {
  WriteSettings("1000\r\n600\r\n");
  SetDesktop(1920, 1200);
  TypeChar('k');
  Menus().script = [] {
    EXPECT_EQ(GlobalYSCale, 0.53333336f);  // never made equal to the x scale
    EXPECT_EQ(GlobalAlpha, 1.0f);
    RequestClose();
  };
  RunProgram();
  ASSERT_EQ(Menus().calls, 1);
  EXPECT_EQ(Menus().flips[0], 1);  // only start-up's own frame
  EXPECT_EQ(Menus().keys[0], 'k');
  EXPECT_EQ(GetKey, 0);  // cleared when the menu returned
}

TEST_F(LoopTest, HeldLeftOrRightButtonEndsTheIntroAtTheNextTest) {
  for (int button : {1, 2}) {
    SetUp();
    OnFlip([button](int flip) {
      if (flip == 4) MousePress(button);
    });
    Menus().script = [] { RequestClose(); };
    RunProgram();
    ASSERT_EQ(Menus().calls, 1) << button;
    EXPECT_EQ(Menus().flips[0], 4) << button;
    EXPECT_EQ(GlobalYSCale, GlobalXScale);
  }
}

TEST_F(LoopTest, MiddleButtonAndSilentKeysDoNotEndTheIntro) {
  SetFrameTime(1000);
  OnFlip([](int flip) {
    if (flip == 3) MousePress(3);
    if (flip == 4) KeyPress(plat::KEY_F1);
    if (flip == 5) KeyPress(plat::KEY_LSHIFT);
    if (flip == 6) KeyPress(plat::KEY_RIGHT);
  });
  Menus().script = [] {
    EXPECT_EQ(GlobalAlpha, 1.0f);
    RequestClose();
  };
  RunProgram();
  ASSERT_EQ(Menus().calls, 1);
  // 10000 ms at 1000 ms a frame: the intro ran its full time, 11 frames
  // (the last test reads t = 10000).
  EXPECT_EQ(Menus().flips[0], 1 + 11);
}

TEST_F(LoopTest, MenuFadesInDuringTheLeavingPhaseOnly) {
  SetFrameTime(500);
  Menus().script = [] { RequestClose(); };
  RunProgram();
  std::vector<float> alphas;
  for (const DrawCall& c : CallsOf(DrawCall::Text))
    if (c.text.size() > 7 && c.text.substr(c.text.size() - 7) == " PIECES") {
      EXPECT_EQ(c.state.scale_x, GlobalXScale);  // the scene keeps the window scale
      alphas.push_back(c.state.alpha);
    }
  // t as the test before each leaving frame read it: 7000, 7500, ..., 9500.
  std::vector<float> expected;
  for (int t = 7000; t < 10000; t += 500) {
    const float q = (t - 7000) / 3000.0f;
    expected.push_back(static_cast<float>(static_cast<double>(q) * q));
  }
  EXPECT_EQ(alphas, expected);
  EXPECT_EQ(GlobalAlpha, 1.0f);
}

TEST_F(LoopTest, InputInTheLeavingPhaseStillLeavesFullAlpha) {
  SetFrameTime(1000);
  OnFlip([](int flip) {
    if (flip == 10) TypeChar('z');  // after the first leaving frame
  });
  Menus().script = [] {
    EXPECT_EQ(GlobalAlpha, 1.0f);
    RequestClose();
  };
  RunProgram();
  ASSERT_EQ(Menus().calls, 1);
  EXPECT_EQ(Menus().flips[0], 11);  // the character is taken at the next frame's start
  EXPECT_EQ(Menus().keys[0], 'z');
}

TEST_F(LoopTest, EscapeDuringTheIntroAsksAndCancelLetsItRunOn) {
  SetFrameTime(1000);
  ScriptConfirm({false});
  OnFlip([](int flip) {
    if (flip == 3) KeyPress(plat::KEY_ESCAPE, 27);
  });
  Menus().script = [] { RequestClose(); };
  RunProgram();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, "Do you really want to end the program?");
  EXPECT_EQ(Dialogs()[0].title, "VudivUdover");
  ASSERT_EQ(Menus().calls, 1);
  EXPECT_EQ(Menus().flips[0], 12);  // the intro ran to its 10 seconds
  EXPECT_EQ(Menus().keys[0], 0);    // the Escape's character did not end it
}

// A press and release that land between two frames, as remote desktops and
// automation send them: not held at any test, so nothing asks, and the
// character it typed must not act as a typed one either.
TEST_F(LoopTest, AnEscapeNeverSeenHeldAsksNothingAndItsCharacterDoesNothing) {
  auto tap = [] {
    KeyPress(plat::KEY_ESCAPE, 27);
    KeyRelease(plat::KEY_ESCAPE);
  };
  struct Case {
    const char* when;
    int flip;       // the tap after this flip, 0: during start-up
    bool in_menu;   // 'm' ends the intro at once, the tap comes in the main loop
    int menu_flip;  // when the one menu opens
  } const cases[] = {
      {"start-up", 0, false, 12},
      {"intro", 3, false, 12},
      {"main loop", 4, true, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    SetFrameTime(1000);
    if (c.in_menu) TypeChar('m');
    if (c.flip == 0) tap();
    OnFlip([&](int flip) {
      if (flip == c.flip) tap();
      if (flip == 16) RequestClose();
    });
    Menus().script = [&] {
      if (!c.in_menu) RequestClose();
    };
    RunProgram();
    EXPECT_TRUE(Dialogs().empty()) << c.when;
    ASSERT_EQ(Menus().calls, 1) << c.when;
    EXPECT_EQ(Menus().flips[0], c.menu_flip) << c.when;
    if (c.in_menu) {
      EXPECT_EQ(FlipCount(), 16) << c.when;
    }
  }
}

TEST_F(LoopTest, EscapeAnsweredOkEndsTheIntroWithTheSettingsWritten) {
  ScriptConfirm({true});
  OnFlip([](int flip) {
    if (flip == 5) KeyPress(plat::KEY_ESCAPE, 27);
  });
  RunProgram();
  EXPECT_EQ(Menus().calls, 0);
  EXPECT_EQ(FlipCount(), 5);
  EXPECT_EQ(ReadSettings().rfind("959\r\n719\r\n", 0), 0u);
}

TEST_F(LoopTest, CharacterInTheMainLoopOpensTheMenuNextFrame) {
  TypeChar('m');  // ends the intro at once
  OnFlip([](int flip) {
    if (flip == 4) TypeChar('x');
  });
  Menus().script = [] {
    if (Menus().calls == 2) RequestClose();
  };
  RunProgram();
  ASSERT_EQ(Menus().calls, 2);
  EXPECT_EQ(Menus().flips[1], 5);
  EXPECT_EQ(Menus().keys[1], 'x');
}

TEST_F(LoopTest, F1BeatsATypedCharacterAndTogglesTheHelp) {
  TypeChar('m');
  OnFlip([](int flip) {
    if (flip == 3) TypeChar('x');           // taken into GetKey at the end of frame 3
    if (flip == 4) KeyPress(plat::KEY_F1);  // frame 4: the help wins, 'x' is lost
    if (flip == 5) {
      EXPECT_NE(Help, nullptr);
    }
    if (flip == 6) {
      KeyRelease(plat::KEY_F1);
      KeyPress(plat::KEY_F1);  // frame 6: the help goes
    }
    if (flip == 8) RequestClose();
  });
  RunProgram();
  EXPECT_EQ(Menus().calls, 1);
  EXPECT_EQ(Help, nullptr);
  EXPECT_EQ(IniFileFound, 1);  // set by opening, kept by closing
}

TEST_F(LoopTest, F1RemovesTheCreditsAndTheHelpIsDrawnFirst) {
  TypeChar('m');
  Menus().script = [] { Credits = std::make_shared<TCredits>(); };
  OnFlip([](int flip) {
    if (flip == 3) KeyPress(plat::KEY_F1);
    if (flip == 4) {
      EXPECT_EQ(Credits, nullptr);
      EXPECT_NE(Help, nullptr);
      RequestClose();
    }
  });
  RunProgram();
  EXPECT_EQ(IniFileFound, 1);
}

TEST_F(LoopTest, EscapeCancelInTheMainLoopOpensNothing) {
  TypeChar('m');
  ScriptConfirm({false});
  OnFlip([](int flip) {
    if (flip == 3) KeyPress(plat::KEY_ESCAPE, 27);
    if (flip == 6) RequestClose();
  });
  RunProgram();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, "Do you really want to close?");
  EXPECT_EQ(Menus().calls, 1);
  EXPECT_EQ(FlipCount(), 6);
}

TEST_F(LoopTest, CloseRequestEndsAtOnceAfterTheEndHook) {
  TypeChar('m');
  int flipsAtEnd = -1;
  std::string settingsAtEnd;
  // Registered before the settings writer, so it runs after it.
  plat::OnEnd([&] {
    flipsAtEnd = FlipCount();
    settingsAtEnd = ReadSettings();
  });
  OnFlip([](int flip) {
    if (flip == 4) {
      RequestClose();
      KeyPress(plat::KEY_ESCAPE, 27);  // no question when a close is pending
      TypeChar('y');                   // and no menu
    }
  });
  RunProgram();
  EXPECT_EQ(FlipCount(), 4);
  EXPECT_EQ(flipsAtEnd, 4);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(Menus().calls, 1);
  EXPECT_EQ(settingsAtEnd.rfind("959\r\n719\r\n", 0), 0u);
}

// A save that fails at the end (HOME a regular file) reports on standard
// error when a close request ended the program, also one that came while a
// box was open; after Escape and "OK" it shows its box.
TEST_F(LoopTest, FailedSaveAtTheEndReportsWithoutWaitingAfterACloseRequest) {
  const std::string message =
      "vudivudover: The ini-file with your personal configuration couldn't be saved.\n";
  struct Way {
    const char* name;
    bool escape_ok;       // Escape answered "OK"
    int close_in_dialog;  // the dialog a close request closes, 0 for none
    std::vector<Dialog::Kind> shown;
    bool on_stderr;
  };
  const Way ways[] = {
      {"close request", false, 0, {}, true},
      {"close request with the question open", false, 1, {Dialog::Confirm}, true},
      {"Escape and OK", true, 0, {Dialog::Confirm, Dialog::Notify}, false},
      {"close request with the message open", true, 2, {Dialog::Confirm, Dialog::Notify}, true},
  };
  const std::string home = TestHome() + "/home-is-a-file";
  std::ofstream(home) << "x";
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    SetUp();
    setenv("HOME", home.c_str(), 1);
    TypeChar('m');
    if (w.escape_ok) ScriptConfirm({true});
    if (w.close_in_dialog) CloseDuringDialog(w.close_in_dialog);
    OnFlip([&](int flip) {
      if (flip != 4) return;
      if (w.escape_ok || w.close_in_dialog)
        KeyPress(plat::KEY_ESCAPE, 27);
      else
        RequestClose();
    });
    testing::internal::CaptureStderr();
    RunProgram();
    const std::string err = testing::internal::GetCapturedStderr();
    setenv("HOME", TestHome().c_str(), 1);
    std::vector<Dialog::Kind> shown;
    for (const Dialog& d : Dialogs()) shown.push_back(d.kind);
    EXPECT_EQ(shown, w.shown);
    EXPECT_EQ(err.find(message) != std::string::npos, w.on_stderr) << err;
  }
}

int PiecesTexts() {
  int n = 0;
  for (const DrawCall& c : CallsOf(DrawCall::Text))
    n += c.text.find(" PIECES") != std::string::npos;
  return n;
}

TEST_F(LoopTest, StoredUnfinishedPuzzleResumesWithoutTheMenu) {
  SetFrameTime(1000);
  std::shared_ptr<TIntro> intro = StartUp();
  IniFileFound = 1;  // as if the settings had rebuilt a puzzle
  Puzzle->fertig = 0;
  OnFlip([](int flip) {
    if (flip == 11) {  // the last intro frame
      KeyPress(plat::KEY_LSHIFT);
      MousePress(3);
    }
  });
  RunIntro(intro);
  EXPECT_EQ(Menus().calls, 0);
  EXPECT_EQ(FlipCount(), 12);
  EXPECT_EQ(PiecesTexts(), 0);  // no menu scene behind the leaving text
  EXPECT_EQ(GlobalAlpha, 1.0f);
  // Keys are discarded before the fly-in, the mouse is not.
  EXPECT_EQ(plat::KeyHit(plat::KEY_LSHIFT), 0);
  EXPECT_TRUE(plat::MouseDown(3));
}

TEST_F(LoopTest, StoredCompletePuzzleFadesTheMenuInAndOpensIt) {
  SetFrameTime(1000);
  std::shared_ptr<TIntro> intro = StartUp();
  IniFileFound = 1;
  Puzzle->fertig = 2;
  RunIntro(intro);
  EXPECT_EQ(Menus().calls, 1);
  EXPECT_EQ(PiecesTexts(), 3);  // the leaving frames at t = 7000, 8000, 9000
}

TEST_F(LoopTest, MainLoopFrameDrawsTheBackgroundThenTheBoardInWindowPixels) {
  TypeChar('m');
  OnFlip([](int flip) {
    if (flip == 2) ClearCalls();
    if (flip == 3) RequestClose();
  });
  RunProgram();
  const std::vector<DrawCall>& calls = Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().kind, DrawCall::Flip);
  if (Embedded("medien/etc/Background.jpg")) {
    EXPECT_EQ(calls.front().kind, DrawCall::Image);
    EXPECT_EQ(calls.front().image, Background);
    EXPECT_EQ(calls.front().state.scale_x, BackgroundZoom[0]);
    EXPECT_EQ(calls.front().state.alpha, 1.0f);
  }
  EXPECT_EQ(plat::CurrentDrawState().rotation, 0.0f);
}

}  // namespace
