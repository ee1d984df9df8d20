// The program as start-up leaves it, on the headless backend, with helpers
// to make and play a puzzle, to take a snapshot of everything the readers
// may change, and to read and rewrite the files line by line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/globals.h"
#include "font/fenwix_font.h"
#include "menus/menu.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "puzzle/gitter_preview.h"
#include "puzzle/puzzle.h"
#include "storage/puzzle_file.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "test_home.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

// Everything of the board, the grid preview, the slider and the picture
// paths that a reader writes.
struct Snapshot {
  int32_t Summe, Spalten, Reihen, GSumme, GSpalten, GReihen;
  std::vector<int32_t> Reihenfolge, GReihenfolge;
  std::vector<std::vector<float>> x, y, X, Y, W, gx, gy;
  std::vector<std::string> Verbund;
  uint8_t fertig;
  plat::ImageRef Bild, PreviewImage;
  float Slider;
  std::vector<std::string> ImagePaths;
  bool operator==(const Snapshot&) const = default;

  static Snapshot Take() {
    const TPuzzle& p = *Puzzle;
    const TGitterPreview& g = *GitterPreview;
    return {p.Summe,
            p.Spalten,
            p.Reihen,
            g.Summe,
            g.Spalten,
            g.Reihen,
            *p.Reihenfolge,
            *g.Reihenfolge,
            p.x,
            p.y,
            p.Puzzleteil_X,
            p.Puzzleteil_Y,
            p.Puzzleteil_Drehwinkel,
            g.x,
            g.y,
            p.Verbund,
            p.fertig,
            p.Bild,
            ImagePreview->Image,
            HorizontalBar[0]->Value,
            MemoImagePath};
  }
};

inline const std::string kDamaged =
    "The added VUDIVUDOVER-datas of the selected\nPNG-image are damaged!\n"
    "The puzzle will not be opened!";

class StorageTest : public testing::Test {
 protected:
  static constexpr const char* kRose = "incbin::medien/Reihe1/Rose.jpg";
  static constexpr const char* kTag = "Added VudivUdover-Datas:";

  void SetUp() override { StartProgram(800, 600); }
  void TearDown() override { ResetProgramGlobals(); }

  static std::string Home(const std::string& name) { return TestHome() + "/" + name; }
  static std::string SettingsFile() { return Home(".VudivUdover.ini"); }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lines ended by CR LF; the text after the last CR LF is dropped.
  static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t a = 0;
    for (size_t e; (e = text.find("\r\n", a)) != std::string::npos; a = e + 2)
      out.push_back(text.substr(a, e - a));
    return out;
  }
  static std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
  }

  // The settings file's window size and state block as the game reads them;
  // false when they can't be read.
  static bool ReadSettingsFile(int32_t& w, int32_t& h, TPuzzleState& s) {
    plat::StreamRef in = plat::ReadStream(SettingsFile());
    if (!in || !ReadWindowSize(*in, w, h)) return false;
    TLineReader lines(*in);
    return ReadState(lines, TStateKind::SettingsFile, s);
  }

  // Puzzle files through the requester the dialogs script.
  static void Save(const std::string& name) {
    plat::test::ScriptRequestFile({Home(name)});
    SavePuzzle();
  }
  static uint8_t Open(std::vector<std::string> answers, std::vector<bool> ok = {}) {
    plat::test::ScriptRequestFile(std::move(answers));
    plat::test::ScriptConfirm(std::move(ok));
    return OpenPuzzle();
  }
  // The bytes up to the end of the PNG's end chunk.
  static size_t PngEnd(const std::string& bytes) {
    const size_t iend = bytes.find("IEND");
    return iend == std::string::npos ? bytes.size() : iend + 8;
  }

  // A fresh program on a dw x dh desktop, started on the settings file as it
  // stands; with pictures from files short of memory where asked.
  static void Restart(int dw, int dh, bool shortOfMemory = false) {
    plat::test::Install();
    plat::test::SetRaster(false);  // only the window tests look at pixels
    plat::test::SetPicturesShortOfMemory(shortOfMemory);
    ResetProgramGlobals();
    plat::test::SetDesktop(dw, dh);
    // Start-up adds the font module's loader once per process; every test
    // begins with a fresh platform.
    plat::AddFontLoader(std::make_shared<TFenwixFontLoader>());
    StartUp();
  }

  // A fresh program in a w x h window whose settings file holds that size
  // and then `rest`; a first run when rest is empty.
  static void StartProgram(int w, int h, const std::string& rest = "") {
    WriteFile(SettingsFile(), std::to_string(w) + "\r\n" + std::to_string(h) + "\r\n" + rest);
    Restart(2000, 1500);
    ASSERT_EQ(WindowWidth, w);
    ASSERT_NE(ImagePreview->Image, nullptr);
  }

  // A new puzzle of the slider's piece-count index k from the motif preview.
  static void CreatePuzzle(float k) {
    SetHorizontalBarValue(0, k);
    GridForMotif();
    CutPreviewMotif();
  }

  // Pieces moved and turned (one by a fraction without an exact decimal
  // form, one backwards), two compounds of which one was merged away; the
  // compound lies as play lays it out, around its first piece.
  static void Play() {
    TPuzzle& p = *Puzzle;
    float v = 0.1f;
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j) {
        p.Puzzleteil_X[i][j] = 100.5f + 37 * i + v;
        p.Puzzleteil_Y[i][j] = 40.25f + 29 * j;
        p.Puzzleteil_Drehwinkel[i][j] = -725.0f + 95 * i - 5 * j + v;
        v *= 1.37f;
      }
    p.Verbund = {"", ",0/0,1/0,0/1,"};
    p.Abgehandelter_Verbund = TPuzzle::PieceKey(0, 0);
    p.Verbund_positionieren(0, 0, 1);
    std::reverse(p.Reihenfolge->begin(), p.Reihenfolge->end());
  }

  // Flag 1 or 2: every piece joined into one compound beside a merged-away
  // entry, laid out as the completing join leaves it, and the flag set.
  static void SetFinished(uint8_t flag) {
    TPuzzle& p = *Puzzle;
    p.fertig = flag;
    if (flag == 0) return;
    std::string all = ",";
    for (int i = 0; i < p.Spalten; ++i)
      for (int j = 0; j < p.Reihen; ++j) all += TPuzzle::PieceKey(i, j).substr(1);
    p.Verbund = {all, ""};
    p.Abgehandelter_Verbund = TPuzzle::PieceKey(0, 0);
    p.Verbund_positionieren(0, 0, 0);
  }

  // Through the window-size menu: the slider's knob dragged to window x,
  // then OK.
  static void ChangeWindow(int x) {
    int step = 0;
    plat::test::OnFlip([&step, x](int) {
      const float sx = GlobalXScale, sy = GlobalYSCale;
      const int y = static_cast<int>(sy * 650.0f);
      switch (step++) {
        case 0:
          plat::test::MouseMove(static_cast<int>(sx * HorizontalBar[0]->ButtonCentralX), y);
          break;
        case 1: plat::test::MousePress(1); break;
        case 2: plat::test::MouseMove(x, y); break;
        case 3: plat::test::MouseRelease(1); break;
        case 4:
          plat::test::MouseMove(static_cast<int>(sx * 630.0f), static_cast<int>(sy * 810.0f));
          break;
        case 5: plat::test::MousePress(1); break;
        case 6: plat::test::MouseRelease(1); break;
        default: break;
      }
    });
    WindowSizeMenu();
    plat::test::OnFlip(nullptr);
  }

  // What every end of the program runs first (the end hooks run once per
  // process, so the tests call it themselves).
  static void AtEnd() { SaveIniFile(); }

  // The dialogs asked so far; a mark taken before an action, and what was
  // asked since then.
  static size_t Mark() { return plat::test::Dialogs().size(); }
  static std::vector<plat::test::Dialog> Since(size_t mark) {
    const auto& d = plat::test::Dialogs();
    return {d.begin() + static_cast<std::ptrdiff_t>(mark), d.end()};
  }
  static std::vector<std::string> Texts(plat::test::Dialog::Kind kind, size_t mark = 0) {
    std::vector<std::string> out;
    for (const auto& d : Since(mark))
      if (d.kind == kind) out.push_back(d.text);
    return out;
  }
  static std::vector<std::string> Notices(size_t mark = 0) {
    return Texts(plat::test::Dialog::Notify, mark);
  }
};
