// Message boxes in a process of their own (the game's executable as a box,
// box.h) and the file requester through zenity: helper programs started
// afresh with an argument vector (never a shell).
#pragma once

#include <SDL_video.h>

#include <functional>
#include <string>
#include <vector>

#include "backend.h"

namespace plat::sdl {

// A box's text as it is shown: a line longer than kBoxLineMax bytes (a long
// path) loses its middle, and so does a text of more than kBoxLinesMax lines.
constexpr size_t kBoxLineMax = 120;
constexpr size_t kBoxLinesMax = 24;
std::string BoxText(const std::string& text);

// While a box stands, `stop` is asked every few milliseconds; true closes the
// box as though dismissed. A box that can't be shown at all (its process
// finds no display that takes it, or can't start) says so on standard error
// with its text.
void ShowNotify(SDL_Window* parent, const std::string& title, const std::string& text,
                const std::function<bool()>& stop);
// Ok or Cancel as answered; Cancel for a stop, and for a box that does not
// show within a few seconds or whose process ends without an answer (one
// that stood and was killed); Unshown for a box that can't be shown at all.
detail::BoxAnswer ShowConfirm(SDL_Window* parent, const std::string& title, const std::string& text,
                              const std::function<bool()>& stop);

// The arguments after "zenity" for a requester. filter: "Description:ext,ext;"
// repeated; a type matches under each of its usual endings (jpg also as
// jpeg, jpe and jfif; bmp as dib), in any case.
std::vector<std::string> ZenityArgs(const std::string& title, const std::string& filter, bool save,
                                    const std::string& initial);

struct ProgramResult {
  bool started = false;
  int status = -1;  // exit status, -1 when killed by a signal
  std::string out;  // standard output
};
// Runs a program found on PATH and collects its output, calling idle every
// few milliseconds meanwhile (to keep the window answering); when idle
// returns true the program is killed (status -1).
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::function<bool()>& idle);

// The path zenity printed, without one trailing newline; "" for a cancel, a
// failure or no zenity at all.
std::string PathFromZenity(const ProgramResult& r);

// The file requester (zenity) titled `title`, or `app_title` without one;
// `stop` as for a box. Where zenity can't start, a box says so. The path
// chosen, "" for none.
std::string ShowFileRequester(SDL_Window* parent, const std::string& app_title,
                              const std::string& title, const std::string& filter, bool save,
                              const std::string& initial, const std::function<bool()>& stop);

}  // namespace plat::sdl
