// What start-up prepares for the screens after the intro. On a software
// rasteriser each of these costs tens of milliseconds: done before the intro
// they kept its first frame waiting for most of a second, done in one frame
// they would make it late. So the intro's first frame waits for none of it,
// and each later intro frame takes one step: a send after its present, or,
// once they are done, a part of a picture drawn ahead inside it.
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "core/globals.h"
#include "core/program_reset.h"
#include "core/shared.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "puzzle/puzzle.h"
#include "screens/congratulations.h"
#include "storage/menu_scene.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/mac_dock.h"
#include "widgets/progress_bar.h"

namespace {

struct Preparation {
  // Pictures to the driver and what drawing makes on first use, in order.
  std::deque<std::function<void()>> sends;
  // The pictures of screens shown later, decoded once for every visit.
  std::vector<plat::ImageRef> later;
  // Parts of the menu's picture drawn ahead so far, then the window-size
  // menu's table; done once both are, or when no picture is kept unseen.
  int32_t menu_parts = 0;
  bool ahead_done = false;
  // Set by the last send: the frame after it draws nothing ahead, which
  // would come on top of that send's time.
  bool after_send = false;
};

Preparation& Prep() {
  static Preparation p;
  return p;
}

// One part a frame: each takes a software rasteriser tens of milliseconds.
void PrepareDrawingPart() {
  if (plat::PrepareDrawingPart()) Prep().sends.push_front(PrepareDrawingPart);
}

void Send(std::initializer_list<plat::ImageRef> images) {
  for (const plat::ImageRef& image : images) plat::PrepareImage(image);
}

// One more part of a screen's picture, unseen; false where none is kept.
bool DrawAhead(int picture, const std::function<void()>& draw) {
  plat::StillPart part = plat::StillPart::Ahead(picture);
  if (!part) return false;
  DrawBackground();
  draw();
  part.End();
  ResetAllGraphics();
  return true;
}

}  // namespace

// The menu's picture grows by one part a frame, each redrawn where it lies,
// so no frame draws most of the window; then the window-size menu's table.
void DrawAheadStep() {
  Preparation& p = Prep();
  if (!p.sends.empty() || p.ahead_done || std::exchange(p.after_send, false)) return;
  if (p.menu_parts < kMenuPictureParts) {
    const int32_t parts = ++p.menu_parts;
    if (!DrawAhead(kMenuPicture, [parts] { DrawMenuPicture(kMenuLayout, parts); }))
      p.ahead_done = true;
    return;
  }
  DrawAhead(kWindowSizePicture, [] { DrawMenuTable(kMenuLayout); });
  p.ahead_done = true;
}

void PlanPreparation() {
  OnProgramReset([] { Prep() = Preparation{}; });
  Preparation& p = Prep();
  p = Preparation{};
  // On the game's thread: decoding reads the mask colour, which start-up sets.
  p.sends.push_back([] {
    Prep().later = LoadWindowSizePictures();
    Prep().later.push_back(TCongratulations::Plate());
  });
  // The menu's pictures, a few a frame.
  p.sends.push_back([] { Send({MenuTable, MacDockImitat_Vertikal_Left->Image}); });
  p.sends.push_back([] { Send({MacDockImitat_Vertikal_Right->Image}); });
  p.sends.push_back([] {
    Send({MacDockImitat_Horizontal->Image, MacDockImitat_Horizontal->Titels});
  });
  p.sends.push_back([] {
    Send({HorizontalBar[0]->ButtonImage, HorizontalBar[0]->BarImage, ImagePreview->Image});
  });
  // Those of the cut's progress frames, the window-size menu and the
  // congratulations: sent in their first frames, they would make them late.
  p.sends.push_back([] {
    if (Puzzle->ProgressBar)
      Send({Puzzle->ProgressBar->BarImage, Puzzle->ProgressBar->StripeImage});
  });
  p.sends.push_back([] {
    for (const plat::ImageRef& image : Prep().later) plat::PrepareImage(image);
  });
  // A texture page for the pieces, the still pictures' targets and the
  // driver's code for each kind of draw.
  p.sends.push_back(PrepareDrawingPart);
}

void PrepareStep() {
  Preparation& p = Prep();
  if (p.sends.empty()) return;
  const std::function<void()> send = std::move(p.sends.front());
  p.sends.pop_front();
  send();
  p.after_send = true;
}

void FinishPreparation() {
  Preparation& p = Prep();
  while (!p.sends.empty()) PrepareStep();
  // A picture drawn ahead only in part is left so: the screen's first frame
  // draws what it lacks.
  p.ahead_done = true;
}
