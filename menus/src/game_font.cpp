// The game's font, in a file of its own so that a program can link it
// without the window-size menu.
#include "core/globals.h"
#include "font/fenwix_font.h"
#include "medien/names.h"
#include "menus/menu.h"
#include "platform/platform.h"

void LoadGameFont() {
  Font = LoadBitmapFont(medien::etc::kBitmapfont, 92, 95, 48, charlist, 0, 0);
  plat::SetImageFont(Font);
}
