// The program's entry routine: start-up, the intro and the main loop.
#pragma once

#include <cstdint>
#include <memory>

#include "medien/names.h"  // kResourceNames

class TIntro;

// Registers every resource of kResourceNames that the build embedded.
void RegisterEmbeddedResources();

// A window size with the canvas scales that go with it.
struct WindowChoice {
  int32_t Width = 0;
  int32_t Height = 0;
  float XScale = 0.0f;
  float YScale = 0.0f;
};
// The window that fits the desktop when no stored size is accepted.
WindowChoice DesktopWindow(int32_t desktopWidth, int32_t desktopHeight);
// Whether a stored size may open on this desktop; fills `out` when it may.
bool AcceptStoredWindow(int32_t width, int32_t height, int32_t desktopWidth, int32_t desktopHeight,
                        WindowChoice& out);

// Start-up: everything up to the intro's first frame; returns the running intro.
std::shared_ptr<TIntro> StartUp();
// What the screens after the intro need prepared (pictures sent to the
// driver, what drawing makes on first use, the menu's picture drawn unseen)
// is not waited for by the intro's first frame: StartUp plans it, each later
// intro frame takes a step, a send after its present (PrepareStep) or, once
// they are done, a part drawn ahead inside it (DrawAheadStep, where the menu
// follows), and the hand-off finishes what is left of the sends. A program
// that runs no intro calls FinishPreparation itself.
void PlanPreparation();
void PrepareStep();
void DrawAheadStep();
void FinishPreparation();
// The intro's two phases and the hand-off to the fly-in or the main menu.
void RunIntro(std::shared_ptr<TIntro> intro);
// The outermost frame loop; the program ends inside it.
[[noreturn]] void MainLoop();
// The entry routine: StartUp, RunIntro, MainLoop.
[[noreturn]] void VudivUdover();
