// The settings file's path, and the settings as the end hook stores them:
// the hold that keeps them at the last whole state while the board is
// rebuilt, a stored puzzle kept for a later start, the window size start-up
// read, whether this start refused the file and what that file held, and
// the piece count parked while the window-size menu borrows the slider.
// Apart from settings.cpp so that tests which stand in for the settings file
// still have them.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/program_reset.h"
#include "core/shared.h"
#include "core/tunables.h"
#include "kept_puzzle.h"
#include "platform/platform.h"
#include "puzzle/puzzle.h"
#include "storage/rescale.h"
#include "storage/settings.h"
#include "storage/state_text.h"
#include "widgets/horizontal_bar.h"
#include "widgets/image_preview.h"

std::string SettingsPath() { return Umgebung("Home") + ".VudivUdover.ini"; }

void OpenSettingsFile() {
  const std::string path = SettingsPath();
  file = plat::FileType(path) == plat::FILE_REGULAR ? plat::ReadStream(path) : nullptr;
}

namespace {

struct TWindowSize {
  int32_t width, height;
};

struct TKeptPuzzle {
  TPuzzleState state;
  TWindowSize window;
};

// A size and a hash of the bytes: a file that another program wrote, or one
// edited since, differs in one of them. Only the first 16 MiB are read, so
// that a huge file costs a bounded time; its size still counts.
struct TFileBytes {
  int64_t size = -1;
  uint64_t read = 0;
  uint64_t hash = 0;
  bool operator==(const TFileBytes&) const = default;
};

// What the settings carry from their reading at start-up to their writing.
struct TSettingsRecord {
  std::optional<TWindowSize> stored_window;
  std::optional<TKeptPuzzle> kept;
  int holds = 0;
  std::optional<std::string> held;
  bool refused = false;
  std::optional<TFileBytes> read_at_start;
  std::optional<float> parked;
};
TSettingsRecord record;

TSettingsRecord& Record() {
  OnProgramReset([] { record = {}; });
  return record;
}

// The menu's grid preview belongs to its picture as this window shows it.
// Stored beside a puzzle kept for a smaller window, it is scaled to that
// picture as the kept window shows it, by the rule of a window-size change,
// so that the whole file fits the window it names; by the windows' ratio
// where that rule has no sizes to go by or leaves it beyond that window.
void FitPreviewTo(TPuzzleState& s, TWindowSize to) {
  if (to.width >= WindowWidth && to.height >= WindowHeight) return;
  auto scaled = [&s](float f) {
    TPuzzleState t = s;
    RescaleField(t.gx, f);
    RescaleField(t.gy, f);
    return t;
  };
  const int32_t GW = static_cast<int32_t>(ValueAt(s.gx, s.GSpalten, 0));
  const int32_t GH = static_cast<int32_t>(ValueAt(s.gy, 0, s.GReihen));
  int32_t IW = ImagePreview ? ImagePreview->OriginalImageWidth : 0;
  int32_t IH = ImagePreview ? ImagePreview->OriginalImageHeight : 0;
  if (GW >= 1 && GH >= 1 && IW >= 1 && IH >= 1) {
    ReducedSize(IW, IH, static_cast<int32_t>(0.8f * to.width),
                static_cast<int32_t>(0.8f * to.height));
    TPuzzleState t =
        scaled(PuzzleRescaleFactor(to.width, to.height, WindowWidth, WindowHeight, GW, GH, IW, IH));
    if (StateInWindow(t, to.width, to.height)) {
      s = std::move(t);
      return;
    }
  }
  s = scaled(static_cast<float>(std::min(static_cast<double>(to.width) / WindowWidth,
                                         static_cast<double>(to.height) / WindowHeight)));
}

std::string LiveSettings() {
  TPuzzleState s = LiveState();
  TWindowSize window{WindowWidth, WindowHeight};
  // The kept puzzle's poses belong to the window it was stored for.
  const std::optional<TKeptPuzzle>& kept = Record().kept;
  if (kept && !(Puzzle && Puzzle->Bild)) {
    TakePuzzle(s, kept->state);
    window = kept->window;
    FitPreviewTo(s, window);
  }
  std::string text;
  AppendLine(text, plat::IntToText(window.width));
  AppendLine(text, plat::IntToText(window.height));
  WriteState(text, s, TStateKind::SettingsFile);
  return text;
}

std::optional<TFileBytes> BytesOf(plat::TStream& in) {
  constexpr uint64_t kMaxRead = uint64_t{16} << 20;
  if (!in.Seek(0)) return std::nullopt;
  TFileBytes b;
  b.size = in.Size();
  b.hash = 0xcbf29ce484222325ull;  // FNV-1a
  std::vector<uint8_t> block(64 << 10);
  while (b.read < kMaxRead) {
    const size_t n = in.Read(block.data(), std::min<uint64_t>(block.size(), kMaxRead - b.read));
    if (n == 0) break;
    for (size_t k = 0; k < n; ++k) b.hash = (b.hash ^ block[k]) * 0x100000001b3ull;
    b.read += n;
  }
  if (in.Failed()) return std::nullopt;
  return b;
}

}  // namespace

bool ReadSettingsWindowSize(int32_t& width, int32_t& height) {
  TSettingsRecord& r = Record();
  r.stored_window.reset();
  r.refused = false;
  r.read_at_start.reset();
  if (!file) return false;
  if (!ReadWindowSize(*file, width, height)) {
    // An empty file holds nothing to keep.
    r.refused = file->Size() > 0;
    NoteSettingsRead(*file);
    file->Close();
    file.reset();
    return false;
  }
  r.stored_window = TWindowSize{width, height};
  return true;
}

bool TakeStoredWindowSize(int32_t& width, int32_t& height) {
  std::optional<TWindowSize>& stored = Record().stored_window;
  if (!stored) return false;
  width = stored->width;
  height = stored->height;
  stored.reset();
  return true;
}

void KeepPuzzle(const TPuzzleState& s, int32_t width, int32_t height) {
  Record().kept = TKeptPuzzle{s, {width, height}};
}
void DropKeptPuzzle() { Record().kept.reset(); }

void MarkSettingsRefused(bool r) { Record().refused = r; }
bool SettingsRefused() { return Record().refused; }

void NoteSettingsRead(plat::TStream& in) { Record().read_at_start = BytesOf(in); }
bool SameSettingsAsRead(plat::TStream& in) {
  const std::optional<TFileBytes> now = BytesOf(in);
  const std::optional<TFileBytes>& read = Record().read_at_start;
  return read && now && *now == *read;
}

TSettingsHold::TSettingsHold() {
  TSettingsRecord& r = Record();
  if (r.holds++ == 0) r.held = LiveSettings();
}

TSettingsHold::~TSettingsHold() {
  TSettingsRecord& r = Record();
  if (--r.holds == 0) r.held.reset();
}

std::string SettingsToStore() {
  const std::optional<std::string>& held = Record().held;
  return held ? *held : LiveSettings();
}

void ParkPieceCountValue(float value) { Record().parked = value; }
void ReleasePieceCountValue() { Record().parked.reset(); }

float SliderValueToStore() {
  if (const std::optional<float>& parked = Record().parked) return *parked;
  if (!HorizontalBar.empty() && HorizontalBar[0]) return HorizontalBar[0]->Value;
  return kSliderStart;
}
