/*
 * Draws the main menu's scene in a fixed order: table, motif icon bars, command bar, motif
 * preview, grid preview, slider and piece count. DrawMenuScene runs each widget's show and passes
 * its answer straight to the caller's reaction. DrawMenuPicture calls only the widgets' draw forms
 * and stops after `parts` parts. Both leave the scale at the window's.
 */
#include "storage/menu_scene.h"

#include <string>

#include "core/globals.h"
#include "platform/platform.h"
#include "puzzle/gitter_preview.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"
#include "widgets/mac_dock.h"

void DrawMenuTable(const TMenuLayout& layout) {
  plat::SetScale(2 * GlobalXScale, 2 * GlobalYSCale);
  plat::DrawImage(MenuTable, layout.TableX * GlobalXScale, layout.TableY * GlobalYSCale);
  // The widgets drawn after the table expect the window's own scale.
  plat::SetScale(GlobalXScale, GlobalYSCale);
}

namespace {

// The number ends at the layout's x whatever its number of digits.
void DrawPieceCount(const TMenuLayout& layout) {
  plat::SetScale(GlobalXScale, GlobalYSCale);
  const std::string n = plat::IntToText(GitterPreview->Summe);
  const int32_t w = plat::TextWidth(n);
  // Right-aligned: with CountRight 640 and a text width of 36, the number starts at 604, scaled by
  // GlobalXScale, and " PIECES" follows it.
  plat::DrawText(n + " PIECES", GlobalXScale * static_cast<float>(layout.CountRight - w),
                 GlobalYSCale * 220.0f);
}

}  // namespace

bool DrawMenuScene(const TMenuLayout& layout, const TMenuReactions& reactions) {
  DrawMenuTable(layout);
  const int32_t left = MacDockImitat_Vertikal_Left->show(layout.LeftBarX, layout.LeftBarY);
  // -1 tells the MotifBars reaction that there is no right bar.
  const int32_t right = layout.RightBar ? MacDockImitat_Vertikal_Right->show(1494, 563) : -1;
  if (reactions.MotifBars) reactions.MotifBars(left, right);
  const int32_t command = MacDockImitat_Horizontal->show(750, 900);
  if (reactions.CommandBar) reactions.CommandBar(command);

  const uint8_t clicked = ImagePreview->Show();
  // A Preview reaction that returns true skips the grid preview, the slider and the count for this
  // frame.
  if (reactions.Preview && reactions.Preview(clicked)) return false;
  GitterPreview->Show();
  const float changed = ShowHorizontalBar();
  if (reactions.Slider) reactions.Slider(changed);
  DrawPieceCount(layout);
  return true;
}

void DrawMenuPicture(const TMenuLayout& layout, int32_t parts) {
  DrawMenuTable(layout);
  // The parts count from 1, the table alone, so each test adds one part.
  if (parts >= 2) MacDockImitat_Vertikal_Left->Draw(layout.LeftBarX, layout.LeftBarY);
  if (parts >= 3 && layout.RightBar) MacDockImitat_Vertikal_Right->Draw(1494, 563);
  if (parts >= 4) MacDockImitat_Horizontal->Draw(750, 900);
  if (parts >= 5) ImagePreview->Draw();
  if (parts >= 6) GitterPreview->Show();  // draws only
  if (parts >= 7) DrawHorizontalBar();
  if (parts >= 8) DrawPieceCount(layout);
}
