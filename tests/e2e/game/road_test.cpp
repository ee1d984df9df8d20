// The main road of one puzzle, played on the real game from outside: the
// intro, the menu, the lake of series 2 with 4 pieces, the cut and fly-in,
// solving it by dragging, the completion, back to the menu and "SAVE &
// CLOSE". The game runs in an X server of its own with a fresh HOME; every
// step is checked on a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "board_vision.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "test_home.h"
#include "widgets/image_preview.h"
#include "x_session.h"

namespace {

using Uhr = std::chrono::steady_clock;

// The desktop 1024 x 768 gives the scale 0.64 and a 959 x 719 window; the
// motif is reduced to fit 767 x 575.
constexpr float kS = 0.64f;
constexpr int kW = 959, kH = 719;
constexpr int kMotivW = 766, kMotivH = 575;

int Px(int canvas) { return static_cast<int>(static_cast<double>(kS) * canvas); }
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Quelle(const std::string& name) { return std::string(VUD_SOURCE_DIR) + "/" + name; }

Bild AusPixmap(const plat::PixmapRef& pm) {
  std::string rgb;
  if (!pm) return {};
  for (int y = 0; y < pm->Height(); ++y)
    for (int x = 0; x < pm->Width(); ++x) {
      const plat::Argb a = pm->ReadPixel(x, y);
      rgb += {static_cast<char>(a >> 16), static_cast<char>(a >> 8), static_cast<char>(a)};
    }
  return Bild::AusRgb(rgb, pm->Width(), pm->Height());
}

// The motif as the game keeps it: shrunk by nearest neighbour to the window.
Bild Motiv(const std::string& datei) {
  return AusPixmap(ResizePixmapFast(plat::LoadPixmap(Quelle("medien/Reihe1/" + datei)), kMotivW,
                                    kMotivH, 5));
}

bool Gleich(const float* a, const float* b, float grenze) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < grenze;
}

// The share of points of a region (every `schritt` pixels) whose screen
// colour matches what `erwartet` gives for it.
template <class F>
float Anteil(const Bild& schirm, int x0, int y0, int x1, int y1, int schritt, F erwartet) {
  int ja = 0, alle = 0;
  for (int y = y0; y <= y1; y += schritt)
    for (int x = x0; x <= x1; x += schritt) {
      ++alle;
      ja += erwartet(x, y, schirm.Bei(x, y));
    }
  return alle ? static_cast<float>(ja) / alle : 0.0f;
}

class RoadTest : public testing::Test {
 protected:
  void SetUp() override {
    plat::test::Install();  // the decoders, for the expected pictures
    hintergrund_ = AusPixmap(plat::LoadPixmap(Quelle("medien/etc/Background.jpg")));
    teller_ = AusPixmap(plat::LoadPixmap(Quelle("medien/etc/Congratulationsbackground.png")));
    rose_ = Motiv("Rose.jpg");
    see_ = Motiv("Alpensee.jpg");
    ASSERT_GT(hintergrund_.w, 0);
    ASSERT_GT(see_.w, 0) << "the lake of series 2 is not there";
    ASSERT_TRUE(x_.Bereit()) << "Xvfb did not start";
    home_ = TestHome() + "/game-home";
    std::filesystem::create_directories(home_);
  }
  void TearDown() override {
    if (spiel_ > 0) XSitzung::Warte(spiel_, 0);  // kills it if it still runs
  }

  Bild Foto(const char* wozu) {
    Bild b = x_.Bildschirm(fenster_, kW, kH);
    EXPECT_GT(b.w, 0) << "no screenshot " << wozu;
    // VUD_E2E_SHOTS names a folder that keeps every screenshot (as PPM).
    if (const char* ordner = std::getenv("VUD_E2E_SHOTS"); ordner && b.w > 0) {
      char name[64];
      std::snprintf(name, sizeof name, "/%03d.ppm", ++fotos_);
      std::ofstream out(std::string(ordner) + name, std::ios::binary);
      out << "P6\n" << b.w << " " << b.h << "\n255\n";
      for (float v : b.rgb) out.put(static_cast<char>(v));
      std::printf("shot %d: %s\n", fotos_, wozu);
    }
    return b;
  }
  // A loaded machine can leave the game frames behind the pointer: the
  // board is read only once two screenshots in a row agree.
  Bild Ruhig(const char* wozu) {
    Bild vorher = Foto(wozu);
    for (int n = 0; n < 20; ++n) {
      // The plate bobs until it fades: the board is finished, nothing to wait for.
      if (vorher.w > 0 && ZeigtTeller(vorher) > 0.8f) return vorher;
      Pause(60);
      Bild jetzt = Foto(wozu);
      if (Gleichauf(vorher, jetzt)) return jetzt;
      vorher = std::move(jetzt);
    }
    return vorher;
  }
  // Screenshots until `gut` holds or `sekunden` have passed; the last one.
  template <class F>
  Bild Bis(const char* wozu, double sekunden, F gut) {
    const auto ende = Uhr::now() + std::chrono::duration<double>(sekunden);
    Bild b = Foto(wozu);
    while (!(b.w > 0 && gut(b)) && Uhr::now() < ende) {
      Pause(100);
      b = Foto(wozu);
    }
    return b;
  }
  static bool Gleichauf(const Bild& a, const Bild& b) {
    if (a.w == 0 || a.w != b.w || a.h != b.h) return false;
    for (size_t k = 0; k < a.rgb.size(); ++k)
      if (std::fabs(a.rgb[k] - b.rgb[k]) > 8) return false;
    return true;
  }

  // ---- the player's hands
  void Zeige(int x, int y) {
    x_.Xdotool({"mousemove", "--window", fenster_, std::to_string(x), std::to_string(y)});
  }
  void Taste(int button, bool runter) {
    x_.Xdotool({runter ? "mousedown" : "mouseup", std::to_string(button)});
  }
  // Held for a few frames: the game sees buttons as held at its frames.
  void Klick(int x, int y) {
    Zeige(x, y);
    Pause(80);
    Taste(1, true);
    Pause(100);
    Taste(1, false);
    Pause(80);
  }
  void Wegzeigen() { Zeige(700, 20); }  // over plain background, no widget hovered
  void Drehrad(int schritte) {
    if (schritte == 0) return;
    // Button 4 is the wheel away from the player (the position grows).
    x_.Xdotool({"click", "--repeat", std::to_string(std::abs(schritte)), "--delay", "40",
                schritte > 0 ? "4" : "5"});
  }

  // ---- what the screen should show
  bool IstHintergrund(int x, int y, const float* farbe) const {
    float e[3];
    hintergrund_.Mische((x + 0.5f) * hintergrund_.w / kW, (y + 0.5f) * hintergrund_.h / kH, e);
    return Gleich(farbe, e, 45);
  }
  // The motif preview: the picture shrunk into 400 x 400 canvas units around
  // (750, 410); cells of the grid overlay are tinted.
  float ZeigtVorschau(const Bild& schirm, const Bild& motiv) const {
    const float zoom = 400.0f / motiv.w, s = kS * zoom;
    const int mx = Px(750), my = Px(410);
    const Bild weich = motiv.Weich(1);
    return Anteil(schirm, mx - 120, my - 88, mx + 120, my + 88, 12, [&](int x, int y, const float* f) {
      float e[3];
      weich.Mische((x + 0.5f - mx) / s + motiv.w / 2.0f, (y + 0.5f - my) / s + motiv.h / 2.0f, e);
      const float t[3] = {0.8f * e[0] + 40, 0.8f * e[1] + 51, 0.8f * e[2] + 51};
      return Gleich(f, e, 60) || Gleich(f, t, 60);
    });
  }
  // The place of the tens digit of the piece-count text, which ends at
  // canvas x 640 and stands on y 220.
  float ZehnerLeer(const Bild& schirm) const {
    return Anteil(schirm, Px(576), Px(140), Px(598), Px(200), 2,
                  [&](int x, int y, const float* f) { return IstHintergrund(x, y, f); });
  }
  // The congratulations plate, twice the window scale, centred at
  // (0.485, 0.505) of the window; its lower band, below the word.
  float ZeigtTeller(const Bild& schirm) const {
    const float s = 2 * kS, cx = 0.485f * kW, cy = 0.505f * kH;
    int ja = 0, alle = 0;
    for (int py = 106; py <= 126; py += 4)
      for (int px = 60; px <= 380; px += 8) {
        const float x = cx + (px + 0.5f - teller_.w / 2.0f) * s, y = cy + (py + 0.5f - teller_.h / 2.0f) * s;
        float e[3];
        teller_.Mische(px + 0.5f, py + 0.5f, e);
        ++alle;
        ja += Gleich(schirm.Bei(x, y), e, 60);
      }
    return static_cast<float>(ja) / alle;
  }

  // ---- solving
  // The pieces as last seen. Those in `gruppe_` lie joined to the anchor
  // (or were dropped where they join it) and are followed as one body, so
  // that loose pieces on top of the compound do not hide it.
  bool Verbunden(int k) const {
    return std::find(gruppe_.begin(), gruppe_.end(), k) != gruppe_.end();
  }
  // Finds every piece again after piece `bewegt` was turned or dropped
  // where `erwartet` says.
  void Verfolge(const Bild& schirm, int bewegt, const Lage& erwartet) {
    // When a piece is not seen (covered by loose pieces), it lies where it
    // was put: where it was dropped if it was moved, else where it was.
    auto sonst = [](const Lage& vermutet, Lage neu) {
      if (neu.treffer >= 0.3f) return neu;
      neu = vermutet;
      neu.treffer = 0;
      return neu;
    };
    std::array<Lage, 4> neu = lagen_;
    if (!gruppe_.empty()) {
      // A dropped piece stays where it was let go; the compound it joins
      // jumps to it.
      Lage dort = lagen_[anker_];
      if (bewegt == anker_) dort = erwartet;
      else if (Verbunden(bewegt)) dort = Board::Neben(erwartet, lagen_[anker_]);
      neu[anker_] = sonst(dort, brett_->Verfolgen(schirm, {lagen_[anker_], dort}, gruppe_,
                                                  Verbunden(bewegt)));
      for (int k : gruppe_) neu[k] = Board::Neben(neu[anker_], lagen_[k]);
    }
    for (int k = 0; k < 4; ++k) {
      if (Verbunden(k)) continue;
      std::vector<Lage> v = {lagen_[k]};
      if (k == bewegt) v.push_back(erwartet);
      // Moved without knowing which: any loose piece may lie there now.
      if (bewegt < 0) {
        Lage hier = lagen_[k];
        hier.x = erwartet.x;
        hier.y = erwartet.y;
        hier.winkel = erwartet.winkel;
        v.push_back(hier);
      }
      // A wheel turn or a drop runs the snap test: a neighbour may have
      // jumped to the piece that was handled.
      for (int a = 0; a < 4; ++a)
        if (a != k) v.push_back(Board::Neben(lagen_[a], lagen_[k]));
      const bool gesucht = k == bewegt || bewegt < 0;
      neu[k] = sonst(k == bewegt ? erwartet : lagen_[k], brett_->Verfolgen(schirm, v, {}, gesucht));
    }
    lagen_ = neu;
  }
  static float Rest(float w) {  // the angle's distance from upright
    const float r = std::fmod(std::fmod(w, 360.0f) + 360.0f, 360.0f);
    return std::min(r, 360.0f - r);
  }
  std::vector<Lage> Lose(int ausser) const {
    std::vector<Lage> v;
    for (int a = 0; a < 4; ++a)
      if (a != ausser && !(Verbunden(a) && Verbunden(ausser))) v.push_back(lagen_[a]);
    return v;
  }
  std::string Zustand() const {
    std::string s;
    char zeile[160];
    for (const Lage& l : lagen_) {
      std::snprintf(zeile, sizeof zeile, "%d/%d at (%.1f, %.1f) %.1f deg box (%.1f, %.1f) %.2f; ",
                    l.i, l.j, l.x, l.y, l.winkel, l.mx, l.my, l.treffer);
      s += zeile;
    }
    return s;
  }
  // A point that shows piece k on top, away from the pieces it is not
  // joined to.
  void Griff(const Bild& schirm, int k, int& x, int& y) {
    float gx, gy;
    ASSERT_TRUE(brett_->Griffpunkt(schirm, lagen_[k], Lose(k), gx, gy))
        << "piece " << k << " hidden; " << Zustand();
    x = static_cast<int>(gx);
    y = static_cast<int>(gy);
  }
  // Turns the piece upright with the wheel while it is hovered: every
  // step turns by 5 degrees onto a multiple of 5. At most 45 degrees at a
  // time, so the piece stays under the resting pointer.
  void Aufrichten(int k) {
    for (int versuch = 0; versuch < 10 && Rest(lagen_[k].winkel) > 2.5f; ++versuch) {
      int x, y;
      Griff(Ruhig("before turning"), k, x, y);
      if (HasFailure()) return;
      Zeige(x, y);
      Pause(100);
      const float w = std::fmod(std::fmod(lagen_[k].winkel, 360.0f) + 360.0f, 360.0f);
      // A wheel position that grows turns the piece counter-clockwise.
      const int schritte = w <= 180 ? std::max(1, static_cast<int>(w / 5))
                                    : -static_cast<int>(std::ceil((360 - w) / 5));
      const int jetzt = std::clamp(schritte, -9, 9);
      Drehrad(jetzt);
      Pause(150);
      Lage erwartet = lagen_[k];
      erwartet.winkel = w - 5.0f * jetzt;
      Verfolge(Ruhig("after turning"), k, erwartet);
    }
    EXPECT_LE(Rest(lagen_[k].winkel), 2.5f) << "piece " << k << " not upright";
  }
  // Drags piece `halte`, gripped at (x0, y0), so that its box centre
  // lands on `ziel`, which brings piece `neu` beside the compound: either
  // `neu` is held, or a piece of the compound is held and `neu` jumps to
  // it; `neu` -1 moves the compound only. True when `neu` is seen where it
  // belongs.
  bool Ziehe(int halte, int x0, int y0, const Lage& ziel, int neu) {
    const int dx = static_cast<int>(std::lround(ziel.x - lagen_[halte].x));
    const int dy = static_cast<int>(std::lround(ziel.y - lagen_[halte].y));
    Zeige(x0, y0);
    Pause(100);
    Taste(1, true);
    Pause(80);
    for (int n = 1; n <= 4; ++n) {
      Zeige(x0 + dx * n / 4, y0 + dy * n / 4);
      Pause(50);
    }
    Pause(80);
    Taste(1, false);
    Pause(200);
    const Bild schirm = Ruhig("after dragging");
    if (neu < 0) {  // the compound moved, no piece to join
      Verfolge(schirm, halte, ziel);
      return true;
    }
    // Near its place only: joined, the piece may lie under loose ones.
    const Lage soll = halte == neu ? ziel : Board::Neben(ziel, lagen_[neu]);
    const Lage da = brett_->Verfolgen(schirm, {soll}, {}, false);
    const bool angekommen =
        da.treffer >= 0.25f && std::hypot(da.x - soll.x, da.y - soll.y) < 25;
    if (angekommen) gruppe_.push_back(neu);
    Verfolge(schirm, halte, ziel);
    return angekommen;
  }
  // A press and release on the piece without moving it: the release runs
  // the snap test for it and everything joined to it.
  void Antippen(int k) {
    int x, y;
    Griff(Ruhig("before a tap"), k, x, y);
    if (HasFailure()) return;
    Klick(x, y);
    Pause(100);
  }
  bool WartetAufTeller(double sekunden, Bild& schirm) {
    auto teller = [&](const Bild& b) { return ZeigtTeller(b) > 0.8f; };
    schirm = Bis("for the congratulations", sekunden, teller);
    return schirm.w > 0 && teller(schirm);
  }

  XSitzung x_;
  std::array<Lage, 4> lagen_;
  std::vector<int> gruppe_;
  int anker_ = -1;
  int fotos_ = 0;
  pid_t spiel_ = -1;
  std::string fenster_, home_;
  Bild hintergrund_, teller_, rose_, see_;
  std::unique_ptr<Board> brett_;
};

TEST_F(RoadTest, FromTheMenuToASolvedPuzzleAndSaveAndClose) {
  const auto start = Uhr::now();
  spiel_ = x_.Starte({VUD_GAME}, home_);
  ASSERT_GT(spiel_, 0);
  fenster_ = x_.Ausgabe({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible",
                         "--name", "^VudivUdover$"}, 25);
  fenster_ = fenster_.substr(0, fenster_.find('\n'));
  ASSERT_FALSE(fenster_.empty()) << "no game window";

  // The intro: its lines over the background.
  Wegzeigen();
  Pause(300);
  Bild schirm = Foto("of the intro");
  EXPECT_GT(Anteil(schirm, 0, 0, kW - 1, kH - 1, 16,
                   [&](int x, int y, const float* f) { return IstHintergrund(x, y, f); }),
            0.7f);

  // A character ends it; the menu shows the rose with 24 pieces.
  x_.Xdotool({"key", "a"});
  schirm = Bis("of the menu", 10, [&](const Bild& b) { return ZeigtVorschau(b, rose_) > 0.75f; });
  EXPECT_GT(ZeigtVorschau(schirm, rose_), 0.75f) << "the rose is not in the preview";
  EXPECT_LT(ZehnerLeer(schirm), 0.9f) << "no two-digit piece count";

  // The third motif of the right bar, series 2: the lake.
  {
    const int whole = Px(928);
    Klick(Px(1494) - 20, Px(563) - whole / 2 + static_cast<int>(2.5 * whole / 16));
  }
  Wegzeigen();
  schirm = Bis("with the lake chosen", 10,
               [&](const Bild& b) { return ZeigtVorschau(b, see_) > 0.75f; });
  EXPECT_GT(ZeigtVorschau(schirm, see_), 0.75f) << "the lake is not in the preview";
  EXPECT_LT(ZeigtVorschau(schirm, rose_), 0.5f);

  // The slider's knob (value 7.5 of 23.999) dragged to its left end: 4 pieces.
  {
    const int kx = Px(675), ky = Px(650);
    Zeige(kx, ky);
    Pause(100);
    Taste(1, true);
    Pause(80);
    for (int x = kx - 40; x >= kx - 200; x -= 40) {
      Zeige(x, ky);
      Pause(40);
    }
    Pause(80);
    Taste(1, false);
  }
  Wegzeigen();
  schirm = Bis("with 4 pieces", 5, [&](const Bild& b) { return ZehnerLeer(b) > 0.97f; });
  EXPECT_GT(ZehnerLeer(schirm), 0.97f) << "the count still has two digits";
  EXPECT_LT(Anteil(schirm, Px(600), Px(140), Px(638), Px(200), 2,
                   [&](int x, int y, const float* f) { return IstHintergrund(x, y, f); }),
            0.9f)
      << "no digit at the count's place";
  EXPECT_GT(ZeigtVorschau(schirm, see_), 0.75f);

  // A click on the preview cuts the lake and flies the pieces in.
  Klick(Px(750), Px(410));
  // On a first run the help opens after the fly-in and darkens the board;
  // F1 closes it.
  auto hell = [&](const Bild& b) {
    return Anteil(b, 0, 0, kW - 1, kH - 1, 16,
                  [&](int x, int y, const float* f) { return IstHintergrund(x, y, f); });
  };
  Pause(1500);
  schirm = Bis("with the help", 10, [&](const Bild& b) { return hell(b) < 0.2f; });
  EXPECT_LT(hell(schirm), 0.2f) << "no help over the board";
  x_.Xdotool({"key", "F1"});
  Pause(300);
  schirm = Ruhig("after the fly-in");
  brett_ = std::make_unique<Board>(see_);
  lagen_ = brett_->Erkennen(schirm, kW, kH);
  for (const Lage& l : lagen_) {
    std::printf("piece %d/%d at (%.1f, %.1f), %.1f degrees, box centre (%.1f, %.1f), %.2f\n", l.i,
                l.j, l.x, l.y, l.winkel, l.mx, l.my, l.treffer);
    EXPECT_GT(l.treffer, 0.3f) << "piece " << l.i << "/" << l.j << " not found";
  }
  if (HasFailure()) return;

  // Every piece upright, one after the other.
  for (int k = 0; k < 4; ++k) {
    Aufrichten(k);
    if (HasFailure()) return;
  }

  // The compound grows from piece 0: each time a piece beside it is held
  // and dropped where it fits, or, where that place lies beyond the window,
  // a piece of the compound is held and dropped beside it (only the held
  // piece's centre must stay inside the window). A piece hidden under a
  // loose one waits for another turn.
  anker_ = 0;
  gruppe_ = {0};
  auto innen = [](const Lage& z) { return z.x > 10 && z.x < kW - 10 && z.y > 10 && z.y < kH - 10; };
  // The game lets a compound reach beyond the window as long as the held
  // piece's centre stays inside, but a piece out of sight can't be followed:
  // the whole compound must stay in view.
  auto imBlick = [&](int h, const Lage& z) {
    if (!innen(z)) return false;
    if (!Verbunden(h)) return true;
    for (int g : gruppe_) {
      const Lage m = Board::Neben(z, lagen_[g]);
      if (m.x < 30 || m.x > kW - 30 || m.y < 30 || m.y > kH - 30) return false;
    }
    return true;
  };
  // The last join may come sooner than the pieces are seen to lie together
  // (the growing plate covers them): the plate ends the solving.
  bool fertig = false;
  for (int versuch = 0; versuch < 12 && gruppe_.size() < 4; ++versuch) {
    const Bild jetzt = Ruhig("choosing the next piece");
    if (ZeigtTeller(jetzt) > 0.8f) {
      schirm = jetzt;
      fertig = true;
      break;
    }
    int halte = -1, neu = -1, gx = 0, gy = 0;
    Lage ziel;
    for (int n = 0; n < 4 && halte < 0; ++n) {
      if (Verbunden(n)) continue;
      bool nachbar = false;
      for (int g : gruppe_) nachbar = nachbar || std::abs(g / 2 - n / 2) + std::abs(g % 2 - n % 2) == 1;
      if (!nachbar) continue;
      std::vector<std::pair<int, Lage>> wege = {{n, Board::Neben(lagen_[anker_], lagen_[n])}};
      for (int g : gruppe_) wege.push_back({g, Board::Neben(lagen_[n], lagen_[g])});
      for (const auto& [h, z] : wege) {
        float fx, fy;
        if (halte < 0 && imBlick(h, z) && brett_->Griffpunkt(jetzt, lagen_[h], Lose(h), fx, fy)) {
          halte = h;
          neu = n;
          ziel = z;
          gx = static_cast<int>(fx);
          gy = static_cast<int>(fy);
        }
      }
    }
    // Where every way leads beyond the window, the compound moves to where
    // the solved picture lies, centred in the window; from there every
    // piece's place is inside.
    for (int g : gruppe_) {
      float fx, fy;
      if (halte < 0 && brett_->Griffpunkt(jetzt, lagen_[g], Lose(g), fx, fy)) {
        halte = g;
        ziel = lagen_[g];
        ziel.x = (kW - kMotivW) * 0.5f + lagen_[g].mx;
        ziel.y = (kH - kMotivH) * 0.5f + lagen_[g].my;
        ziel.winkel = lagen_[anker_].winkel;
        gx = static_cast<int>(fx);
        gy = static_cast<int>(fy);
      }
    }
    ASSERT_GE(halte, 0) << "no piece to take; " << Zustand();
    Ziehe(halte, gx, gy, ziel, neu);
  }
  ASSERT_TRUE(fertig || gruppe_.size() == 4u)
      << "not every piece brought to the compound; " << Zustand();
  // The last join starts the congratulations; a piece that lies in place
  // without having joined joins when it is tapped.
  // The plate grows in with an overshoot and rests at its size from 3 s.
  fertig = fertig || WartetAufTeller(5.0, schirm);
  for (int runde = 0; runde < 2 && !fertig; ++runde) {
    for (int k = 0; k < 4 && !fertig; ++k) {
      Antippen(k);
      if (HasFailure()) return;
      fertig = WartetAufTeller(3.5, schirm);
    }
  }
  ASSERT_TRUE(fertig) << "no congratulations; " << Zustand();
  // The picture is whole: the four pieces in one body, beside the plate.
  EXPECT_GT(brett_->HitTest(schirm, lagen_[anker_], {0, 1, 2, 3}), 0.6f);

  // A character opens the menu again, with the lake and 4 pieces.
  Wegzeigen();
  x_.Xdotool({"key", "m"});
  Pause(700);
  schirm = Foto("of the menu after the game");
  EXPECT_GT(ZeigtVorschau(schirm, see_), 0.75f);
  EXPECT_GT(ZehnerLeer(schirm), 0.97f);

  // "SAVE & CLOSE", the last command: the game ends and writes its settings.
  {
    const int whole = Px(945);
    Klick(Px(750) - whole / 2 + static_cast<int>(8.5 * whole / 9), Px(900) - 3);
  }
  EXPECT_EQ(XSitzung::Warte(spiel_, 15), 0);
  spiel_ = -1;
  std::ifstream ini(home_ + "/.VudivUdover.ini", std::ios::binary);
  std::string breite, hoehe;
  std::getline(ini, breite);
  std::getline(ini, hoehe);
  EXPECT_EQ(breite, "959\r");
  EXPECT_EQ(hoehe, "719\r");
  std::printf("the road took %.1f s\n",
              std::chrono::duration<double>(Uhr::now() - start).count());
}

}  // namespace
