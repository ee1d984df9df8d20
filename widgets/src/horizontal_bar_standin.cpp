// Stand-in until the slider is built: build as the slider's own, show keeps
// only the drawing state it promises to leave.
#include "app/globals.h"
#include "widgets/horizontal_bar.h"

std::shared_ptr<THorizontalBar> THorizontalBar::build(int32_t CentralX, int32_t CentralY,
                                                      int32_t Width, float MiniValue, float Value,
                                                      float MaxiValue, const std::string& knobPath,
                                                      const std::string& barPath, uint8_t Shape,
                                                      uint8_t KeyControl) {
  auto bar = std::make_shared<THorizontalBar>();
  bar->CentralX = CentralX;
  bar->CentralY = CentralY;
  bar->Width = Width;
  bar->MiniValue = MiniValue;
  bar->Value = Value;
  bar->MaxiValue = MaxiValue;
  bar->Shape = Shape;
  bar->KeyControl = KeyControl;
  // The knob sits at the value's fraction of Width about CentralX. For a range 0..10, value 5,
  // Width 200 and CentralX 400, it lands at 400.
  bar->ButtonCentralX =
      CentralX + Width * ((Value - MiniValue) / (MaxiValue - MiniValue) - 0.5f);
  bar->ButtonImage = plat::LoadImage(knobPath);
  // A centre handle is set only on a picture that loaded. The half sizes come from integer
  // division.
  if (bar->ButtonImage) plat::MidHandleImage(bar->ButtonImage);
  bar->BarImage = plat::LoadImage(barPath);
  if (bar->BarImage) plat::MidHandleImage(bar->BarImage);
  bar->HalfButtonWidth = plat::ImageWidth(bar->ButtonImage) / 2;
  bar->HalfButtonHeight = plat::ImageHeight(bar->ButtonImage) / 2;
  return bar;
}

// No input is read and nothing is drawn. Scale, colour and alpha are set to what the slider
// leaves, and -1 always reports no change.
float ShowHorizontalBar() {
  plat::SetScale(GlobalXScale, GlobalYSCale);
  plat::SetColor(255, 255, 255);
  plat::SetAlpha(GlobalAlpha);
  return -1.0f;
}
