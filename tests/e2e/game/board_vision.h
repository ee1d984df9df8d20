// Finding the pieces of a 2 x 2 puzzle in screenshots of the game's window,
// knowing only the motif's reduced picture: each piece shows a corner of the
// picture, and the part of it nearest the picture's corner is always inside
// the piece, however the grid was jittered.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr float kDegree = 3.14159265358979f / 180.0f;  // radians

// A picture as float channels, for sampling and blurring.
struct FloatImage {
  int w = 0, h = 0;
  std::vector<float> rgb;  // 3 per pixel, rows top first

  static FloatImage FromRgb(const std::string& bytes, int w, int h);  // 8-bit RGB rows
  bool Contains(float x, float y) const { return x >= 0 && y >= 0 && x < w - 0.5f && y < h - 0.5f; }
  const float* At(float x, float y) const {  // nearest pixel; x, y inside
    return &rgb[(static_cast<size_t>(y + 0.5f) * w + static_cast<size_t>(x + 0.5f)) * 3];
  }
  // Bilinear between pixel centres (pixel k spans k .. k + 1), edges held.
  void Bilinear(float x, float y, float out[3]) const;
  // The mean of each channel over a box of (2r + 1)^2 pixels around every pixel.
  FloatImage Blurred(int r) const;
};

// Where a piece lies: its box centre on screen and its angle, with the box
// centre in picture pixels (which fixes where its neighbours belong).
struct Pose {
  int i = 0, j = 0;      // column and row in the grid
  float x = 0, y = 0;    // window pixels
  float angle = 0;       // degrees, clockwise
  float mx = 0, my = 0;  // picture pixels
  float match = 0;       // share of the samples whose colours agree, 0 .. 1
};

class Board {
 public:
  explicit Board(FloatImage motif);

  // The four pieces right after the fly-in: each box centre is the centre
  // of a start cell (the window split 2 x 2); finds which piece lies where,
  // its angle and its box.
  std::array<Pose, 4> Recognise(const FloatImage& shot, int windowW, int windowH) const;
  // Piece (i, j) with its box centre at (x, y): its angle and box.
  Pose AtCentre(const FloatImage& shot, int i, int j, float x, float y) const;
  // A piece near where it was expected (any of the guesses), position and
  // angle refined; the guesses' box in picture pixels is kept. `joined` names
  // pieces (2i + j) that lie joined to it and move with it. A piece that is
  // not near any guess is looked for in the whole window, unless !wide.
  Pose Track(const FloatImage& shot, const std::vector<Pose>& guesses,
             const std::vector<int>& joined = {}, bool wide = true) const;

  // Where the piece must lie, at its angle, to fit `anchor` as in the picture.
  static Pose Beside(const Pose& anchor, const Pose& piece);
  // A point of the piece that shows it on top of whatever else lies there,
  // well inside it and as near its box centre as may be (a piece turned
  // under a resting pointer must stay under it), where none of the `others`
  // would show the same; false when none is found.
  bool GripPoint(const FloatImage& shot, const Pose& l, const std::vector<Pose>& others, float& x,
                 float& y) const;
  // The share of samples of the always-inside parts of the piece and of
  // those joined to it that show them.
  float HitTest(const FloatImage& shot, const Pose& l, const std::vector<int>& joined) const;

  int W() const { return motif_.w; }
  int H() const { return motif_.h; }

 private:
  struct Probe {
    float mx, my;         // picture pixels
    const float* colour;  // in the softened motif
  };
  // Samples of the always-inside rectangle of piece (i, j) and of the
  // pieces `joined`, `step` apart.
  std::vector<Probe> Samples(int i, int j, const std::vector<int>& joined, int step,
                             const FloatImage& motif) const;
  float Score(const FloatImage& shot, const std::vector<Probe>& p, float x, float y, float angle,
              float mx, float my, float* error = nullptr) const;
  Pose BestAt(const FloatImage& soft, int i, int j, float x, float y) const;
  Pose Refine(const FloatImage& shot, Pose l, bool box, const std::vector<int>& joined) const;
  // The piece anywhere in the window; `soft` is the screen softened by 3.
  Pose Search(const FloatImage& shot, const FloatImage& soft, Pose l,
              const std::vector<int>& joined) const;
  // `start` moved by up to n steps of `step` pixels and `turns` degrees each
  // way; `best` becomes any pose that scores higher than it.
  void LookAround(const FloatImage& soft, const std::vector<Probe>& p, const Pose& start, int n,
                  float step, int turns, Pose& best) const;
  // How well the patch around picture point (mx, my) of piece l matches
  // the screen (mean colour distance), and how much pattern it has.
  void Patch(const FloatImage& soft, const Pose& l, float mx, float my, float& error,
             float& spread) const;

  // The last screenshot softened by 1 and by 3.
  struct Softened {
    const float* data = nullptr;
    size_t size = 0;
    double sum = 0;
    FloatImage image;
  };
  const FloatImage& Soft(const FloatImage& shot, int r) const;

  FloatImage motif_, soft_, fine_;
  mutable Softened fine_shot_, soft_shot_;
};
