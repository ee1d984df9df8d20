// The module's initialisation; the only test that calls it, since it runs
// once per process.
#include "font_fixture.h"

using namespace fonttest;

TEST(InitBmpFont, AddsOneLoaderOnlyOnce) {
  plat::test::Install();
  InitBmpFont();
  InitBmpFont();
  auto strip = SavePng(BuildStrip(10, 8, {{Cols(2, 5, 1, 6)}}), "init.png");
  EXPECT_NE(LoadBitmapFont(strip, 10, 8, 4, "A", 0, 0), nullptr);
  // A second loader in the chain would show the message twice.
  EXPECT_EQ(LoadBitmapFont(TempPath("absent.png"), 10, 8, 4, "A", 0, 0), nullptr);
  int messages = 0;
  for (const auto& d : plat::test::Dialogs()) messages += d.kind == plat::test::Dialog::Notify;
  EXPECT_EQ(messages, 1);
}
