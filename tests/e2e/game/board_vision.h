// Finding the pieces of a 2 x 2 puzzle in screenshots of the game's window,
// knowing only the motif's reduced picture: each piece shows a corner of the
// picture, and the part of it nearest the picture's corner is always inside
// the piece, however the grid was jittered.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A picture as float channels, for sampling and blurring.
struct Bild {
  int w = 0, h = 0;
  std::vector<float> rgb;  // 3 per pixel, rows top first

  static Bild AusRgb(const std::string& bytes, int w, int h);  // 8-bit RGB rows
  bool Innen(float x, float y) const { return x >= 0 && y >= 0 && x < w - 0.5f && y < h - 0.5f; }
  const float* Bei(float x, float y) const {  // nearest pixel; x, y inside
    return &rgb[(static_cast<size_t>(y + 0.5f) * w + static_cast<size_t>(x + 0.5f)) * 3];
  }
  // Bilinear between pixel centres (pixel k spans k .. k + 1), edges held.
  void Mische(float x, float y, float out[3]) const;
  // The mean of each channel over a box of (2r + 1)^2 pixels around every pixel.
  Bild Weich(int r) const;
};

// Where a piece lies: its box centre on screen and its angle, with the box
// centre in picture pixels (which fixes where its neighbours belong).
struct Lage {
  int i = 0, j = 0;          // column and row in the grid
  float x = 0, y = 0;        // window pixels
  float winkel = 0;          // degrees, clockwise
  float mx = 0, my = 0;      // picture pixels
  float treffer = 0;         // share of the samples whose colours agree, 0 .. 1
};

class Board {
 public:
  explicit Board(Bild motiv);

  // The four pieces right after the fly-in: each box centre is the centre
  // of a start cell (the window split 2 x 2); finds which piece lies where,
  // its angle and its box.
  std::array<Lage, 4> Erkennen(const Bild& schirm, int fensterW, int fensterH) const;
  // A piece near where it was expected (any of the guesses), position and
  // angle refined; the guesses' box in picture pixels is kept. `mit` names
  // pieces (2i + j) that lie joined to it and move with it. A piece that is
  // not near any guess is looked for in the whole window, unless !weit.
  Lage Verfolgen(const Bild& schirm, const std::vector<Lage>& vermutungen,
                 const std::vector<int>& mit = {}, bool weit = true) const;

  // Where the piece must lie, at its angle, to fit `an` as in the picture.
  static Lage Neben(const Lage& an, const Lage& teil);
  // A point of the piece that shows it on top of whatever else lies there,
  // well inside it and as near its box centre as may be (a piece turned
  // under a resting pointer must stay under it), where none of the `andere`
  // would show the same; false when none is found.
  bool Griffpunkt(const Bild& schirm, const Lage& l, const std::vector<Lage>& andere, float& x,
                  float& y) const;
  // The share of samples of the always-inside parts of the piece and of
  // those joined to it that show them.
  float HitTest(const Bild& schirm, const Lage& l, const std::vector<int>& mit) const;

  int W() const { return motiv_.w; }
  int H() const { return motiv_.h; }

 private:
  struct Probe {
    float mx, my;        // picture pixels
    const float* farbe;  // in the softened motif
  };
  // Samples of the always-inside rectangle of piece (i, j) and of the
  // pieces `mit`, `schritt` apart.
  std::vector<Probe> Proben(int i, int j, const std::vector<int>& mit, int schritt,
                            const Bild& motiv) const;
  float Bewerten(const Bild& schirm, const std::vector<Probe>& p, float x, float y, float winkel,
                 float mx, float my, float* fehler = nullptr) const;
  Lage Verfeinern(const Bild& schirm, Lage l, bool box, const std::vector<int>& mit) const;
  // The piece anywhere in the window; `weich` is the screen softened by 3.
  Lage Suchen(const Bild& schirm, const Bild& weich, Lage l, const std::vector<int>& mit) const;
  // `start` moved by up to n steps of `schritt` pixels and nw degrees each
  // way; `best` becomes any pose that scores higher than it.
  void Umschauen(const Bild& weich, const std::vector<Probe>& p, const Lage& start, int n,
                 float schritt, int nw, Lage& best) const;
  // How well the patch around picture point (mx, my) of piece l matches
  // the screen (mean colour distance), and how much pattern it has.
  void Flecken(const Bild& weich, const Lage& l, float mx, float my, float& fehler,
               float& streu) const;

  Bild motiv_, weich_, fein_;
};
