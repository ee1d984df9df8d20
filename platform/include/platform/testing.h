// The headless backend: no window, drawing recorded (and rasterised on the
// CPU for grabs), clock, random numbers, input and dialog answers scripted.
// Only tests include this header; they link vud_platform_test. It also
// declares the platform calls that only tests, benches and fuzzers make.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {

// ---------------------------------------------------------------- calls only tests make
// Defined in the platform with the rest of platform.h, in either backend;
// no game code calls them.
ImageFontRef GetImageFont();  // the built-in default when none is set
void GetScale(float& sx, float& sy);
float GetRotation();
float GetAlpha();
void GetColor(int& red, int& green, int& blue);
void GetHandle(float& x, float& y);
void GetOrigin(float& x, float& y);
Blend GetBlend();
float GetLineWidth();
// The back buffer at (x, y), the frame's size, into the image's frame.
void GrabImage(const ImageRef& image, int x, int y, int frame = 0);
const std::string& AppTitle();
int MouseHit(int button);  // clicks since the last call or flush
bool ChannelPlaying(const ChannelRef& channel);
double SoundLength(const SoundRef& sound);            // seconds
const std::string& SoundName(const SoundRef& sound);  // the url it was loaded from
int64_t FileSize(const std::string& path);            // -1 when there is none
bool DeleteFile(const std::string& path);
void Delay(int ms);
int32_t RndSeed();
double Rnd(double a = 1, double b = 0);  // [min, max)
// Adds an end hook (see StoreAtEnd).
void OnEnd(std::function<void()> hook);
// Pixel-centre filling, as RasterFillPoly's.
void RasterFillRect(TPixmap& target, float x, float y, float width, float height, Argb argb);

}  // namespace plat

namespace plat::test {

// Selects the headless backend and puts every platform state back to what a
// fresh program has (drawing state, input, clock 0, hooks, dialogs, title,
// fonts, recorded calls). Registered resources are kept.
void Install();

// ---------------------------------------------------------------- drawing record
struct DrawCall {
  enum Kind { Cls, Image, Glyph, Rect, Line, Poly, Text, Grab, Flip } kind;
  ImageRef image;  // Image, Glyph
  int frame = 0;
  float x = 0, y = 0, w = 0, h = 0;  // position; size for Rect and Grab
  std::vector<float> xy;             // Poly, Line (x1, y1, x2, y2)
  std::string text;                  // Text
  // Image, Glyph, Rect: the corners as placed in window pixels, x and y of
  // top-left, top-right, bottom-right, bottom-left of the unturned shape.
  std::array<float, 8> corners{};
  DrawState state;  // the drawing state in force
};
std::vector<DrawCall>& Calls();
void ClearCalls();
// Calls of one kind since the last clear, in order.
std::vector<DrawCall> CallsOf(DrawCall::Kind kind);
// The last recorded draw of the image since the last clear; nullptr when
// there is none.
const DrawCall* LastDrawOf(const ImageRef& image);
int FlipCount();
// The flips that slept until input came, as a still screen's do.
int WaitCount();

// The CPU back buffer (window size, RGBA8888). Rectangles, polygons, lines
// and images are rasterised into it (images nearest-neighbour), so grabs work.
PixmapRef BackBuffer();
// Rasterising costs time in long frame loops; a test that never looks at
// pixels may switch it off (calls are recorded either way). Default on.
void SetRaster(bool on);
// While on, StillPart::Ahead takes the part, as where the window keeps
// pictures unseen: what is drawn in it is neither recorded nor rasterised.
// Default off (no picture is kept ahead); Install turns it off.
void KeepPicturesAhead(bool on);

// ---------------------------------------------------------------- window
void SetDesktop(int width, int height);  // default 1280 x 1024

// ---------------------------------------------------------------- clock
void SetTime(int32_t ms);
void AdvanceTime(int32_t ms);
// Every Flip advances the clock by this much (default 16; 0 to freeze time).
void SetFrameTime(int32_t ms);

// ---------------------------------------------------------------- random numbers
// Without a script the generator is the real seeded one. With a script, each
// Rand(a, b) returns the next scripted value (which must lie within the
// bounds) and each RndFloat the next scripted float; an exhausted script falls
// back to the seeded generator.
void ScriptRand(std::vector<int> values);
void ScriptRndFloat(std::vector<float> values);
struct RandCall {
  int lo, hi;  // bounds as given
  int result;
  bool is_float;
  float fresult;
};
const std::vector<RandCall>& RandLog();
const std::vector<int32_t>& SeedLog();  // every SeedRnd value in order

// ---------------------------------------------------------------- input
// Events reach the input state at the next query or Flip, as from the system.
void KeyPress(int key, int typed_char = 0);  // down; typed_char 0 queues nothing
void KeyRelease(int key);
// The system's key repeat while a key is held: types typed_char again (when
// not 0) but is no new press.
void KeyRepeat(int key, int typed_char = 0);
void TypeChar(int ch);  // one typed character without a key
void MouseMove(int x, int y);
void MousePress(int button);
void MouseRelease(int button);
void Wheel(int steps);  // positive: away from the player
void RequestClose();
// Called after each Flip has presented, with the number of the flip (1 for the
// first); the place to script what the player does frame by frame.
void OnFlip(std::function<void(int flip)> script);
// A program stuck in a loop: after this many flips Flip throws StuckLoop.
void SetFlipLimit(int flips);  // default 100000
struct StuckLoop {};

// ---------------------------------------------------------------- dialogs
// Answers in order; without a script Confirm answers true and RequestFile "".
void ScriptConfirm(std::vector<bool> answers);
void ScriptRequestFile(std::vector<std::string> paths);
// The n-th dialog from now (1: the next) gets a close request while it is
// open (the desktop's logout, the window's close button): it is recorded
// and closed as though dismissed, the close request pending.
void CloseDuringDialog(int n = 1);
// The n-th picture from now that loads beside the frames (TLoadBesideFrames)
// gets a close request while it decodes.
void CloseDuringLoad(int n = 1);
// While on, no message or confirmation box can be shown (no display takes
// it): each is still recorded, and a question takes the answer its caller
// names for that. Install turns it off.
void SetBoxesUnshown(bool on);
struct Dialog {
  enum Kind { Notify, Confirm, RequestFile } kind;
  std::string text;    // message or requester title
  std::string title;   // the application title in force
  std::string filter;  // RequestFile
  bool save = false;
};
const std::vector<Dialog>& Dialogs();

// ---------------------------------------------------------------- sound
struct PlayedSound {
  SoundRef sound;
  ChannelRef channel;
  bool stopped = false;
};
const std::vector<PlayedSound>& PlayedSounds();

// ---------------------------------------------------------------- pictures
// While on, every LoadPixmap of a file (with `resources`, also of an
// embedded resource) that opens gives nothing, with LastLoadOutOfMemory()
// true, as when the memory can't hold the picture. Install turns it off.
void SetPicturesShortOfMemory(bool on, bool resources = false);

// ---------------------------------------------------------------- end
// End() runs the hooks and then throws this instead of leaving the process.
struct ProgramEnded {};

}  // namespace plat::test
