// Stand-in until the help overlay is built: music, timer and the 18-second
// run, without the text.
#include "app/globals.h"
#include "screens/help.h"

std::shared_ptr<THelp> THelp::start() {
  auto help = std::make_shared<THelp>();
  help->SpeedControl = std::make_shared<TSpeedControl>();
  help->Music = plat::LoadSound("incbin::medien/Sounds/HelpMusic.ogg");
  help->Kanal = plat::PlaySound(help->Music);
  help->SpeedControl->Start();
  return help;
}

int32_t THelp::show() {
  SpeedControl->UpdateTime();
  if (SpeedControl->Duration > 18000) {
    IniFileFound = 1;
    Help.reset();  // may release this object: touch nothing after it
  }
  return 0;
}

int32_t DeleteTHelp() {
  if (Help) {
    plat::StopChannel(Help->Kanal);
    Help.reset();
  }
  return 0;
}
