// The game's one door to the machine: window, drawing, images, fonts, input,
// sound, files, dialogs, clock, random numbers and embedded resources.
// Everything here is plain C++; SDL, OpenGL and the codecs stay behind it.
//
// Two backends implement it: the real one (SDL2 + OpenGL, vud_platform_sdl)
// and a headless one for tests (vud_platform_test, see testing.h). A program
// links exactly one of them and installs it with SetGraphicsDriver before it
// opens a window, draws, reads input or plays sound; files, resources,
// pictures, fonts and random numbers work without it. The calls that only
// tests make (the drawing state's getters and more) are in testing.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace plat {

// ---------------------------------------------------------------- numbers
// ARGB as an integer: alpha 24-31, red 16-23, green 8-15, blue 0-7.
using Argb = uint32_t;

// ---------------------------------------------------------------- pixmaps
// Pixel formats (values as the game's data names them: format 5 is BGRA).
enum class PixFormat : int {
  I8 = 1,  // 8-bit grey
  A8 = 2,  // 8-bit alpha, white
  BGR888 = 3,
  RGB888 = 4,
  BGRA8888 = 5,
  RGBA8888 = 6,
};
int BytesPerPixel(PixFormat f);
bool HasAlpha(PixFormat f);

class TPixmap;
using PixmapRef = std::shared_ptr<TPixmap>;

// A picture in memory. Rows are aligned to 4 bytes. A view made by Window()
// shares the pixels of its parent.
class TPixmap {
 public:
  static PixmapRef Create(int width, int height, PixFormat format = PixFormat::RGBA8888);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return pitch_; }
  PixFormat Format() const { return format_; }
  uint8_t* Pixels() { return pixels_; }
  const uint8_t* Pixels() const { return pixels_; }

  // Out-of-range reads give 0 and writes do nothing. Formats without alpha
  // read alpha 255.
  Argb ReadPixel(int x, int y) const;
  void WritePixel(int x, int y, Argb argb);
  void ClearPixels(Argb argb);

  PixmapRef Copy() const;                                 // deep copy, same format
  PixmapRef Convert(PixFormat format) const;              // deep copy in another format
  PixmapRef Window(int x, int y, int width, int height);  // view, clipped to this pixmap

 private:
  TPixmap() = default;
  std::shared_ptr<uint8_t> storage_;
  uint8_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0, pitch_ = 0;
  PixFormat format_ = PixFormat::RGBA8888;
};

// Decodes JPEG, PNG, BMP or TGA from a file or an "incbin::" resource; the
// content decides the format, not the name. Pictures above kMaxDecodePixels,
// or with a side over kMaxDecodeSide, and damaged files give nullptr.
constexpr int64_t kMaxDecodePixels = 64LL * 1024 * 1024;
constexpr int64_t kMaxDecodeSide = 32768;
PixmapRef LoadPixmap(const std::string& url);
// The same, with `then` applied to the decoded picture (only to one that
// decoded) on the thread that decoded it, and its result returned: inside a
// TLoadBesideFrames that is a thread of its own, so `then` may touch nothing
// but the pixmap it is given. What it allocates is refused as the decode's
// memory is, and a nullptr from it refuses the picture.
PixmapRef LoadPixmap(const std::string& url, const std::function<PixmapRef(PixmapRef)>& then);
PixmapRef LoadPixmapFromMemory(const uint8_t* data, size_t size);
// Whether the last LoadPixmap or LoadPixmapFromMemory on this thread gave
// nothing because the memory could not hold the picture, not because of the
// file: a message can then say so.
bool LastLoadOutOfMemory();
// Whether it gave nothing because its header, sound otherwise, claims a
// picture over the size cap: refused for its size, not for what it holds.
bool LastLoadTooLarge();
// Around the load of a picture the player chose, which may take seconds:
// while one lives on the game's thread, LoadPixmap of a file (not of a
// resource) decodes it, with what `then` does to it, on a thread of its own,
// and the game's thread goes on with frames at the frame rate meanwhile.
// Each shows the frame drawn so far, or else the one the window shows; the
// system's events are taken in, and input waits in its queues until the
// picture is there. A close request that comes before it is there ends the
// program at once (End), without the picture. A backend whose clock is
// scripted (the tests') decodes on the game's thread, with no frames between.
class TLoadBesideFrames {
 public:
  TLoadBesideFrames();
  ~TLoadBesideFrames();
  TLoadBesideFrames(const TLoadBesideFrames&) = delete;
  TLoadBesideFrames& operator=(const TLoadBesideFrames&) = delete;
};
// PNG encoding at compression level 0..9; false when the file could not be written.
// An opaque picture is written without an alpha channel unless rgba is set.
bool SavePixmapPNG(const PixmapRef& pixmap, const std::string& path, int level = 5,
                   bool rgba = false);

// ---------------------------------------------------------------- images
// Image flags.
constexpr int MASKEDIMAGE = 1;
constexpr int FILTEREDIMAGE = 2;
constexpr int MIPMAPPEDIMAGE = 4;
constexpr int DYNAMICIMAGE = 8;
// Drawn turned or scaled, the image's outline blends into what lies beneath
// as its filtered inside does, also where its pixels are opaque up to its
// edge; drawn unturned on whole pixels it shows exactly as without it.
constexpr int SOFTEDGEIMAGE = 16;
constexpr int DEFAULT_FLAGS = -1;  // the driver's default: MASKEDIMAGE | FILTEREDIMAGE

class TImage;
using ImageRef = std::shared_ptr<TImage>;

// A drawable picture of one or more frames of equal size. Every frame keeps
// its CPU pixmap (RGBA8888, straight alpha); the backend mirrors it in video
// memory and re-uploads after UnlockImage.
class TImage {
 public:
  int width = 0, height = 0;  // frame size
  float handle_x = 0, handle_y = 0;
  int flags = 0;
  std::vector<PixmapRef> frames;

  // Backend bookkeeping: bumped on every unlock so the texture follows.
  uint64_t version = 1;
  std::shared_ptr<void> backend_data;
};

// Loading applies the mask colour in force to pictures without alpha.
ImageRef LoadImage(const std::string& url, int flags = DEFAULT_FLAGS);
ImageRef LoadImage(const PixmapRef& pixmap, int flags = DEFAULT_FLAGS);
// Frames cut in reading order; nullptr when the picture holds fewer than
// first + count cells. count 0 gives an image with no frames.
ImageRef LoadAnimImage(const std::string& url, int frame_width, int frame_height, int first,
                       int count, int flags = DEFAULT_FLAGS);
ImageRef LoadAnimImage(const PixmapRef& pixmap, int frame_width, int frame_height, int first,
                       int count, int flags = DEFAULT_FLAGS);
ImageRef CreateImage(int width, int height, int frame_count = 1, int flags = DEFAULT_FLAGS);
int ImageWidth(const ImageRef& image);   // 0 for nullptr
int ImageHeight(const ImageRef& image);  // 0 for nullptr
int ImageFrames(const ImageRef& image);
void MidHandleImage(const ImageRef& image);  // (width / 2, height / 2), halves kept
void SetImageHandle(const ImageRef& image, float x, float y);
PixmapRef LockImage(const ImageRef& image, int frame = 0);
void UnlockImage(const ImageRef& image, int frame = 0);
// Sends every frame of the image to the backend now (its textures), so that
// the first frame that draws it doesn't pay for that.
void PrepareImage(const ImageRef& image);
// Makes now what the backend's drawing would make on first use: an empty
// texture page for the next images, the still picture's targets at the
// window's size and the driver's code for each kind of draw. For start-up,
// between frames; it changes nothing that shows.
void PrepareDrawing();
// The same in parts, the next one each call: true while parts remain. A
// software rasteriser takes tens of milliseconds for each, so that a frame
// can take one and still come in time.
bool PrepareDrawingPart();

// Pixel-exact collision: each image placed by its handle at a whole-pixel
// position under its own rotation (degrees) and scale; a pixel is solid at
// alpha >= 128. Positions are window pixels (the origin does not apply).
// Leaves the drawing state as it was.
bool ImagesCollide(const ImageRef& a, int ax, int ay, int aframe, float arot, float asx, float asy,
                   const ImageRef& b, int bx, int by, int bframe, float brot, float bsx, float bsy);

// ---------------------------------------------------------------- fonts
// The drawing layer's font interface. Loaders form a chain asked newest first.
class TGlyph {
 public:
  virtual ~TGlyph() = default;
  virtual PixmapRef Pixels() = 0;
  virtual float Advance() = 0;
  virtual void GetRect(int& x, int& y, int& width, int& height) = 0;
};
using GlyphRef = std::shared_ptr<TGlyph>;

class TFont {
 public:
  virtual ~TFont() = default;
  virtual int Style() = 0;
  virtual int Height() = 0;
  virtual int CountGlyphs() = 0;
  virtual int CharToGlyph(int char_code) = 0;  // glyph index or -1
  virtual GlyphRef LoadGlyph(int index) = 0;
};
using FontRef = std::shared_ptr<TFont>;

class TFontLoader {
 public:
  virtual ~TFontLoader() = default;
  virtual FontRef LoadFont(const std::string& path, int size, int style) = 0;
};
using FontLoaderRef = std::shared_ptr<TFontLoader>;

constexpr int SMOOTHFONT = 4;
void AddFontLoader(const FontLoaderRef& loader);

// An image font: a font with a cache of glyph images made on first use.
class TImageFont {
 public:
  explicit TImageFont(FontRef src, int style);
  FontRef Source() const { return src_; }
  int Style() const { return style_; }
  int Height();
  int CountGlyphs();
  int CharToGlyph(int char_code);
  struct Glyph {
    bool loaded = false;
    ImageRef image;  // nullptr: draws nothing
    float advance = 0;
    int x = 0, y = 0, w = 0, h = 0;
  };
  const Glyph& GetGlyph(int index);  // loads on first use

 private:
  FontRef src_;
  int style_;
  std::vector<Glyph> cache_;
};
using ImageFontRef = std::shared_ptr<TImageFont>;

// Asks the loader chain; nullptr when no loader gives a font.
ImageFontRef LoadImageFont(const std::string& path, int size, int style = SMOOTHFONT);
// nullptr selects the built-in default font.
void SetImageFont(const ImageFontRef& font);

// ---------------------------------------------------------------- drawing state
enum class Blend : int { Mask = 1, Solid = 2, Alpha = 3, Light = 4, Shade = 5 };
constexpr Blend ALPHABLEND = Blend::Alpha;
constexpr Blend LIGHTBLEND = Blend::Light;  // additive: dst + src * a

struct DrawState {
  float scale_x = 1, scale_y = 1;
  float rotation = 0;  // degrees, clockwise on screen
  float alpha = 1;
  int red = 255, green = 255, blue = 255;
  float handle_x = 0, handle_y = 0;
  float origin_x = 0, origin_y = 0;
  float line_width = 1;
  Blend blend = Blend::Mask;
  int mask_red = 0, mask_green = 0, mask_blue = 0;
  int cls_red = 0, cls_green = 0, cls_blue = 0;
};
const DrawState& CurrentDrawState();

void SetScale(float sx, float sy);
void SetRotation(float degrees);
void SetAlpha(float alpha);
void SetColor(int red, int green, int blue);
void SetHandle(float x, float y);  // for rectangles, polygons and text
void SetOrigin(float x, float y);
void SetBlend(Blend blend);
void SetMaskColor(int red, int green, int blue);
void GetMaskColor(int& red, int& green, int& blue);
void SetClsColor(int red, int green, int blue);
void SetLineWidth(float width);

// ---------------------------------------------------------------- drawing
// Positions are window pixels; sizes of images, rectangles and text are
// multiplied by the scale, then turned about the handle.
void Cls();
void DrawImage(const ImageRef& image, float x, float y, int frame = 0);
void DrawRect(float x, float y, float width, float height);
void DrawLine(float x1, float y1, float x2, float y2);
// Vertices as x0, y0, x1, y1, ...; concave outlines fill correctly.
void DrawPoly(std::span<const float> xy);
void DrawText(const std::string& text, float x, float y);  // Latin-1 bytes
int TextWidth(const std::string& text);                    // unscaled font pixels
int TextHeight(const std::string& text);                   // unscaled font pixels

// Reading back what was drawn (the back buffer): top row first, alpha 255.
// (GrabImage, into an image's frame, is in testing.h.)
PixmapRef GrabPixmap(int x, int y, int width, int height);

// The window's still picture: what is drawn while a StillPart is open
// lands in a picture kept from frame to frame, redrawn only where the calls
// differ from those of the frame before, and the part's end puts that picture
// into the back buffer. The window shows the same as when drawn straight;
// whatever must see the drawing (a grab, an offscreen target) ends the part
// early. Where the driver lacks what the picture needs, the part is drawn
// straight.
// StillPart(picture) starts the frame's picture, which covers what was drawn
// before it. Each screen names its own (0 to kStillPictures - 1; others count
// as 0), which is kept while another screen shows: on its return it is
// redrawn only where it changed. Overlay(), right after another part with
// nothing drawn in between, starts a layer over that one's picture (an
// overlay, which changes where the picture beneath does not); otherwise it
// starts the frame's picture in that of the screen begun last.
// Ahead(picture) starts a screen's picture that the window does not show:
// drawn now (while the game loads anyway), so that the screen's first frame
// redraws only what differs. Empty (false), with nothing to draw, where no
// picture can be kept unseen.
// Parts never nest, and none is open at Flip: in debug builds and on the test
// backend a part begun inside another, or a Flip inside one, aborts.
constexpr int kStillPictures = 4;
class StillPart {
 public:
  explicit StillPart(int picture = 0);
  static StillPart Overlay();
  static StillPart Ahead(int picture);
  StillPart(StillPart&& other) noexcept;
  StillPart& operator=(StillPart&& other) noexcept;
  StillPart(const StillPart&) = delete;
  StillPart& operator=(const StillPart&) = delete;
  ~StillPart() { End(); }
  // Ends the part now; nothing once it has ended.
  void End();
  explicit operator bool() const { return open_; }
  // The part open now, or nullptr: for a callee that draws straight over
  // whatever part its caller began.
  static StillPart* Open();

 private:
  struct Empty {};
  explicit StillPart(Empty) {}
  bool open_ = false;
};

// ---------------------------------------------------------------- window
// Selects the backend the program was linked with (OpenGL in the game, the
// headless one in tests). Called once before the window opens.
void SetGraphicsDriver();
void SetAppTitle(const std::string& title);
// Opens the window (windowed, fixed size, the given refresh rate for the frame
// limiter). A second call re-creates it at the new size: every image is kept,
// the drawing state is reset except the mask colour, the clear colour is black.
bool Graphics(int width, int height, int depth = 0, int hertz = 60);
int GraphicsWidth();
int GraphicsHeight();
int DesktopWidth();
int DesktopHeight();
// Presents the frame, holds the frame rate and takes in pending events.
void Flip();
// For a screen whose frames change only with input: at the start of a frame,
// before anything is drawn in it. When the frames since the last input drew
// exactly what the window shows and nothing has come since (input, an
// image's new pixels, anything that made the window lose its picture), this
// frame takes that picture as it is and true is returned: the screen draws
// nothing and goes on to Flip. Otherwise false, and the frame is drawn.
bool RepeatFrame();

// ---------------------------------------------------------------- input
constexpr int KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_RETURN = 13, KEY_ESCAPE = 27, KEY_SPACE = 32;
constexpr int KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
constexpr int KEY_F1 = 112;
constexpr int KEY_LSHIFT = 160, KEY_RSHIFT = 161, KEY_LCONTROL = 162, KEY_RCONTROL = 163;
constexpr int KEY_LALT = 164, KEY_RALT = 165;
// Letters are 65..90, digits 48..57.

void PollSystem();           // takes in pending events
int KeyHit(int key);         // presses since the last call or flush
bool KeyDown(int key);       // held now
int GetChar();               // next typed character (its code point), 0 when none
void FlushKeys();            // press counts, held keys, typed characters
bool MouseDown(int button);  // 1 left, 2 right, 3 middle
int MouseX();
int MouseY();
int MouseZ();         // sum of wheel steps, away from the player positive
void FlushMouse();    // buttons, clicks, wheel sum
bool AppTerminate();  // close request; reading clears it

// ---------------------------------------------------------------- sound
class TSound;
class TChannel;
using SoundRef = std::shared_ptr<TSound>;
using ChannelRef = std::shared_ptr<TChannel>;
SoundRef LoadSound(const std::string& url);   // Ogg Vorbis; nullptr on failure
ChannelRef PlaySound(const SoundRef& sound);  // always a new channel; nullptr for nullptr
void StopChannel(const ChannelRef& channel);  // no-op for nullptr or a finished channel

// ---------------------------------------------------------------- files and streams
// What FileType finds at a path; a link counts as what it leads to.
constexpr int FILE_NONE = 0, FILE_REGULAR = 1, FILE_FOLDER = 2;
int FileType(const std::string& path);
std::string CurrentDir();
std::string GetEnv(const std::string& name);  // "" when unset
// The user's home folder: HOME as it is; where HOME is unset or empty, the
// real user's home folder in the user database, if that is an absolute
// path; else "".
std::string HomeFolder();

class TStream;
using StreamRef = std::shared_ptr<TStream>;
class TStream {
 public:
  virtual ~TStream() = default;
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual bool Eof() = 0;
  virtual int64_t Pos() = 0;
  virtual int64_t Size() = 0;
  virtual bool Seek(int64_t pos) = 0;
  virtual void Close() = 0;
  virtual bool Failed() = 0;  // a write or read error happened

  // A text line of Latin-1 bytes, written with CR LF.
  void WriteLine(const std::string& line);
  // Little-endian; bytes past the end read as 0.
  int32_t ReadInt();
  float ReadFloat();
  uint8_t ReadByte();
  void WriteInt(int32_t v);
  void WriteFloat(float v);
};
StreamRef ReadStream(const std::string& url);    // file or "incbin::" resource
StreamRef WriteStream(const std::string& path);  // creates or truncates
StreamRef OpenStream(const std::string& path, bool readable, bool writeable);  // must exist
// Empty when there is nothing to read or more than max_bytes.
std::vector<uint8_t> ReadAllBytes(const std::string& url, size_t max_bytes = SIZE_MAX);
// Writes a file whole or not at all: `write` fills a new temporary file beside
// the target (links are followed to the name they end at, which is created
// when it does not exist), which then takes the target's place in one step,
// with the target's permissions. Temporary files of earlier saves of the same
// target that were stopped half-way are removed. Where no temporary file may
// be made (a folder the user may not write, a name too long), `write` fills
// a file in memory, which then overwrites the target once the disk has room
// for all of it; a write failing after that puts the old bytes back (without
// memory files `write` fills the target itself, as a plain write would). False,
// with the target untouched, when the target is a folder or may not be
// written (in place: nor read), the links loop, `write` returns false, the
// disk is full, a write fails or the rename fails.
bool WriteFileWhole(const std::string& path,
                    const std::function<bool(const std::string& temp_path)>& write);
// Renames the file a path names (behind its links, as WriteFileWhole reaches
// it) to that name with `suffix` appended, in the same folder, in place of a
// file of the new name, but only when `same` accepts it: it is given the file
// to read right before the move. Another program may put a file in its place
// in between: the file is first taken to a name of its own, and only the one
// `same` read goes on; another one is put back. `moved` is the new name, also
// when nothing is moved.
enum class AsideResult {
  Moved,
  NotThere,  // no regular file there, or one that `same` refused: nothing moved
  Failed,    // a file that can't be read or moved stays where it is
};
AsideResult MoveAside(const std::string& path, const std::string& suffix, std::string& moved,
                      const std::function<bool(TStream& file)>& same);

// Text to number as the game's text files need it: leading blanks, a sign,
// "$" hexadecimal, "%" binary; stops at the first other character. Overflow
// wraps around modulo 2^32.
int32_t ParseInt(const std::string& text);
// Decimal text only (no hexadecimal, "inf" or "nan"), whatever the locale;
// beyond the float range an infinity.
float ParseFloat(const std::string& text);
std::string IntToText(int64_t value);
std::string FloatToText(float value);  // 9 significant digits, always a point

// ---------------------------------------------------------------- dialogs
// Modal. A close request closes an open dialog as though it was dismissed
// ("Cancel", no file) and stays pending for AppTerminate. Once a close
// request has come, read or not, no dialog opens: a question is answered
// "Cancel", a requester chooses nothing, and a message (also one that the
// close request closed) goes to standard error as one line. A box that
// can't be shown at all (no display takes it) says so on standard error
// with its text, and a question then takes the answer its caller names as
// the one that loses nothing; a box that stood and went away unanswered
// counts as dismissed.
enum class Unshown { Ok, Cancel };
void Notify(const std::string& text);
bool Confirm(const std::string& text, Unshown unshown);  // true for "OK"
// One line on standard error, "vudivudover: " before it; line breaks in the
// text become blanks.
void Report(const std::string& text);
// filter: "Description:ext,ext;" repeated. Returns an absolute path or "".
std::string RequestFile(const std::string& title, const std::string& filter, bool save,
                        const std::string& initial = "");

// ---------------------------------------------------------------- time, random, end
int32_t Millisecs();
void SeedRnd(int32_t seed);
int Rand(int a, int b);  // both bounds included, in either order
float RndFloat();        // [0, 1)

// The end of the program, wherever it comes from: End after a close request
// or the player's quit, the display lost (inside whichever X call found it
// gone), memory that ran out on the game's thread. What must be stored if
// the end comes now is one hook, `store`, set once there is a whole state to
// store (an end before leaves the stored files as they are; a later call
// replaces it); it runs first, then the end hooks in reverse order of
// registration (OnEnd, testing.h), each once. The process then exits with
// `status`.
void StoreAtEnd(std::function<void()> store);
[[noreturn]] void End(int status = 0);
// As when an allocation fails: "vudivudover: out of memory" on standard
// error, the end hooks, exit status 1.
[[noreturn]] void EndOutOfMemory();

// ---------------------------------------------------------------- embedded resources
void RegisterResource(const std::string& name, const uint8_t* data, size_t size);
bool FindResource(const std::string& name, const uint8_t*& data, size_t& size);
// Splits "kind::rest": true for kind "incbin" in any case, with rest = the name.
bool IsResourceUrl(const std::string& url, std::string* name = nullptr);

// ---------------------------------------------------------------- CPU raster
// Pixel-centre filling used by the headless backend and the offscreen target;
// exposed for code that wants masks without the GPU (RasterFillRect: testing.h).
void RasterFillPoly(TPixmap& target, std::span<const float> xy, Argb argb);

}  // namespace plat
