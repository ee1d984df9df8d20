// Pictures the player chose decode on a thread of their own while the
// game's thread goes on with frames: a large arithmetic-coded JPEG takes
// seconds, and a window that shows no frame and reads no event for that long
// is one the desktop marks as not answering.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "front/front.h"

namespace plat {

namespace {

int g_beside = 0;  // TLoadBesideFrames alive, on the game's thread only

// A frame's wait ends this much before its beat, so that the frame is
// ready when it comes.
constexpr int64_t kEarlyMicros = 1000;

// One picture decoding on its own thread. The decoder looks at the stop
// between blocks and rows, so a stopped load ends within milliseconds.
class PictureJob {
 public:
  PictureJob(std::string url, std::function<PixmapRef(PixmapRef)> then)
      : url_(std::move(url)), then_(std::move(then)) {
    thread_ = std::thread([this] { Run(); });
  }
  // Also where an end unwinds through the wait (a test's): the thread never
  // outlives the job.
  ~PictureJob() {
    Stop();
    Join();
  }
  PictureJob(const PictureJob&) = delete;
  PictureJob& operator=(const PictureJob&) = delete;

  // Whether the decode has ended, waiting up to `us` microseconds for it.
  bool WaitFor(int64_t us) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::microseconds(std::max<int64_t>(us, 0)),
                        [this] { return done_; });
  }
  void Stop() { stop_.store(true, std::memory_order_relaxed); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  PixmapRef Take(detail::LoadRefusal& refusal) {
    Join();
    refusal = refusal_;
    return std::move(pixmap_);
  }

 private:
  void Run() {
    pthread_setname_np(pthread_self(), "vud-picture");
    detail::SetReadStop(&stop_);
    PixmapRef pixmap = detail::ReadPixmap(url_, then_);
    const detail::LoadRefusal refusal = detail::LastLoadRefusal();
    detail::SetReadStop(nullptr);
    {
      std::lock_guard<std::mutex> lock(mu_);
      pixmap_ = std::move(pixmap);
      refusal_ = refusal;
      done_ = true;
    }
    cv_.notify_all();
  }

  const std::string url_;
  const std::function<PixmapRef(PixmapRef)> then_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;  // under mu_, as the two below until the thread is joined
  PixmapRef pixmap_;
  detail::LoadRefusal refusal_;
  std::thread thread_;
};

// The decode on its own thread, with the frames meanwhile; nullopt where no
// thread could be started.
std::optional<PixmapRef> DecodeBeside(const std::string& url,
                                      const std::function<PixmapRef(PixmapRef)>& then,
                                      detail::LoadRefusal& refusal) {
  std::optional<PictureJob> job;
  try {
    job.emplace(url, then);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  detail::Backend& b = detail::Current();
  // The first frame comes at the frame rate's next beat, and not before a
  // frame's time: a picture that decodes in less shows none, also where the
  // frames are behind (at the start, after its loading).
  int64_t wait = std::max(detail::UntilNextFrame(), detail::FramePeriod());
  while (!job->WaitFor(wait - kEarlyMicros)) {
    b.RepeatShownAgain();
    Flip();
    if (detail::CloseRequested()) {
      job->Stop();
      job->Join();
      End();
    }
    wait = detail::UntilNextFrame();
  }
  return job->Take(refusal);
}

}  // namespace

TLoadBesideFrames::TLoadBesideFrames() {
  if (detail::OnGameThread()) ++g_beside;
}
TLoadBesideFrames::~TLoadBesideFrames() {
  if (detail::OnGameThread()) --g_beside;
}

bool detail::LoadingBesideFrames() { return g_beside > 0 && OnGameThread() && HasBackend(); }

PixmapRef detail::LoadBesideFrames(const std::string& url,
                                   const std::function<PixmapRef(PixmapRef)>& then) {
  Backend& b = Current();
  // Until the picture is there a close request ends the program, also one
  // that came before its load began.
  if (CloseRequested()) End();
  b.LoadBesideBegins();
  LoadRefusal refusal;
  std::optional<PixmapRef> pixmap;
  if (b.LoadsBesideFrames()) pixmap = DecodeBeside(url, then, refusal);
  if (!pixmap) {
    pixmap = ReadPixmap(url, then);
    refusal = LastLoadRefusal();
  }
  b.LoadBesideEnds();
  if (CloseRequested()) End();
  SetLastLoadRefusal(refusal);
  // The frames meanwhile repeated the window's picture; the new picture may
  // change what the next one shows, so it is drawn again.
  NoteArrival();
  return std::move(*pixmap);
}

}  // namespace plat
