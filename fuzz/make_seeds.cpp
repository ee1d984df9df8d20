// Writes the seeds that the game itself makes (settings files, puzzle files,
// state blocks, a PNG) into the corpus folders: make_seeds FUZZ_CORPUS_DIR.
// The hand-made seeds and the reproducers beside them are not touched.
#include <fstream>
#include <iostream>
#include <iterator>

#include "program.h"
#include "storage/puzzle_file.h"

namespace {

std::string g_out;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Put(const std::string& name, const std::string& bytes) {
  std::ofstream(g_out + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

// A new puzzle of slider index k, pieces moved, one compound laid out as
// play lays it out.
void Play(float k) {
  NewPuzzle(k);
  TPuzzle& p = *Puzzle;
  for (int i = 0; i < p.Spalten; ++i)
    for (int j = 0; j < p.Reihen; ++j) {
      p.Puzzleteil_X[i][j] = 40.5f + 31 * i;
      p.Puzzleteil_Y[i][j] = 30.25f + 23 * j;
      p.Puzzleteil_Drehwinkel[i][j] = -95.0f + 45 * i + 0.1f * j;
    }
  p.Verbund = {",0/0,1/0,"};
  p.Abgehandelter_Verbund = TPuzzle::PieceKey(0, 0);
  p.Verbund_positionieren(0, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seeds FUZZ_CORPUS_DIR\n";
    return 2;
  }
  g_out = argv[1];
  const std::string small = "400\r\n300\r\n";

  StartWithSettings(&small);
  SaveIniFile();
  Put("settings/first_run.ini", Slurp(FuzzSettingsPath()));
  std::string block;
  WriteState(block, TStateKind::SettingsFile);
  Put("state/settings_first_run.txt", block);

  StartWithSettings(&small);
  Play(0.0f);
  SaveIniFile();
  const std::string played = Slurp(FuzzSettingsPath());
  Put("settings/puzzle_2x2.ini", played);
  block.clear();
  WriteState(block, TStateKind::SettingsFile);
  Put("state/settings_2x2.txt", block);
  block.clear();
  WriteState(block, TStateKind::PuzzleFile);
  Put("state/puzzle_2x2.txt", block);
  plat::test::ScriptRequestFile({FuzzHome() + "p"});
  SavePuzzle();
  Put("puzzle/puzzle_2x2.png", Slurp(FuzzHome() + "p.png"));

  Play(2.0f);
  plat::test::ScriptRequestFile({FuzzHome() + "q"});
  SavePuzzle();
  Put("puzzle/puzzle_3x3.png", Slurp(FuzzHome() + "q.png"));

  // A first window-size line of 100 KB, the rest a usable file.
  const std::string rest = played.substr(played.find("\r\n", played.find("\r\n") + 2) + 2);
  Put("settings/long_first_line.ini",
      "400" + std::string(100000, ' ') + played.substr(played.find("\r\n")));
  // The size as a hand edit may leave it, and one below the smallest window
  // the game offers (the window of a tiny screen): both resume the puzzle.
  Put("settings/hand_edited_size.ini", " 400px\r\n300.5\r\n" + rest);
  Put("settings/tiny_screen.ini", "375\r\n281\r\n" + rest);

  auto pm = plat::TPixmap::Create(12, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x)
      pm->WritePixel(x, y, (0x80000000u * (x & 1)) | (0x7F00FF00u + 999u * x * y));
  for (bool rgba : {false, true}) {
    plat::SavePixmapPNG(pm, FuzzHome() + "s.png", 5, rgba);
    Put(rgba ? "png/rgba.png" : "png/rgb.png", Slurp(FuzzHome() + "s.png"));
  }
  return 0;
}
