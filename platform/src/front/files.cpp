// Files and streams: regular files and the read-only embedded resources.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "front/front.h"

namespace plat {

namespace {

class FileStream final : public TStream {
 public:
  FileStream(FILE* f, bool readable, bool writeable)
      : f_(f), readable_(readable), writeable_(writeable) {}
  ~FileStream() override { Close(); }

  size_t Read(void* buffer, size_t count) override {
    if (!f_ || !readable_) return 0;
    Switch(Mode::Reading);
    const size_t got = std::fread(buffer, 1, count, f_);
    if (got < count && std::ferror(f_)) failed_ = true;
    return got;
  }
  size_t Write(const void* buffer, size_t count) override {
    if (!f_ || !writeable_) {
      failed_ = true;
      return 0;
    }
    Switch(Mode::Writing);
    const size_t put = std::fwrite(buffer, 1, count, f_);
    if (put < count) failed_ = true;
    return put;
  }
  bool Eof() override { return !f_ || Pos() >= Size(); }
  int64_t Pos() override { return f_ ? ftello(f_) : 0; }
  int64_t Size() override {
    if (!f_) return 0;
    if (mode_ == Mode::Writing) std::fflush(f_);
    struct stat st;
    return fstat(fileno(f_), &st) == 0 ? st.st_size : 0;
  }
  bool Seek(int64_t pos) override {
    if (!f_ || pos < 0 || fseeko(f_, pos, SEEK_SET) != 0) return false;
    mode_ = Mode::None;
    return true;
  }
  void Close() override {
    if (!f_) return;
    if (writeable_ && std::fflush(f_) != 0) failed_ = true;
    if (std::ferror(f_)) failed_ = true;
    if (std::fclose(f_) != 0) failed_ = true;
    f_ = nullptr;
  }
  bool Failed() override { return failed_ || (f_ && std::ferror(f_)); }

 private:
  enum class Mode { None, Reading, Writing };
  // C streams need a seek between reading and writing.
  void Switch(Mode m) {
    if (mode_ != Mode::None && mode_ != m) fseeko(f_, 0, SEEK_CUR);
    mode_ = m;
  }
  FILE* f_;
  bool readable_, writeable_;
  bool failed_ = false;
  Mode mode_ = Mode::None;
};

class MemoryStream final : public TStream {
 public:
  MemoryStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(void* buffer, size_t count) override {
    const size_t n = std::min(count, size_ - pos_);
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return n;
  }
  size_t Write(const void*, size_t) override {
    failed_ = true;
    return 0;
  }
  bool Eof() override { return pos_ >= size_; }
  int64_t Pos() override { return static_cast<int64_t>(pos_); }
  int64_t Size() override { return static_cast<int64_t>(size_); }
  bool Seek(int64_t pos) override {
    if (pos < 0 || static_cast<uint64_t>(pos) > size_) return false;
    pos_ = static_cast<size_t>(pos);
    return true;
  }
  void Close() override {}
  bool Failed() override { return failed_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Opens only regular files; a FIFO or a device never blocks the game.
int OpenRegular(const std::string& path, int flags) {
  if (path.empty() || path.find('\0') != std::string::npos) return -1;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

StreamRef OpenFile(const std::string& path, int flags, const char* mode, bool readable,
                   bool writeable) {
  const int fd = OpenRegular(path, flags);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, mode);
  if (!f) {
    ::close(fd);
    return nullptr;
  }
  return std::make_shared<FileStream>(f, readable, writeable);
}

StreamRef OpenResource(const std::string& name) {
  const uint8_t* data;
  size_t size;
  if (!FindResource(name, data, size)) return nullptr;
  return std::make_shared<MemoryStream>(data, size);
}

// ---------------------------------------------------------------- whole-file writes

// A temporary file is "." + the target's name + this + six letters or digits,
// beside the target, and locked while its save runs.
constexpr char kTempMark[] = ".part-";
constexpr size_t kTempLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The file a path names behind its links, as an open for writing reaches it:
// a link to a name that does not exist yet gives that name. False for a loop,
// a chain too long or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string& out) {
  std::string p = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      out = p;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      out = p;
      return true;
    }
    char link[4096];
    const ssize_t n = ::readlink(p.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof link) return false;
    const size_t slash = p.rfind('/');
    if (link[0] == '/' || slash == std::string::npos)
      p.assign(link, static_cast<size_t>(n));
    else
      p = p.substr(0, slash + 1) + std::string(link, static_cast<size_t>(n));
  }
  errno = ELOOP;
  return false;
}

bool IsTempName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kTempLetters || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      });
}

// Removes the temporary files of earlier saves of the same target that were
// stopped before their end: only regular files of ours by name and owner that
// no running save holds locked.
void ClearLeftovers(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    if (!IsTempName(e->d_name, prefix)) continue;
    const std::string name = folder + e->d_name;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened, named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      ::unlink(name.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

std::string RandomLetters() {
  static uint64_t counter = 0;
  uint8_t bytes[kTempLetters];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    uint64_t v = static_cast<uint64_t>(t.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                 (++counter * 0x9E3779B97F4A7C15ull);
    for (uint8_t& b : bytes) {
      b = static_cast<uint8_t>(v);
      v = (v >> 8) | (v << 56);
    }
  }
  std::string s;
  for (uint8_t b : bytes) s.push_back(kLetters[b % (sizeof kLetters - 1)]);
  return s;
}

// A new locked temporary file of a name no other file has; -1 with errno set
// when none can be made.
int MakeTemp(const std::string& stem, std::string& temp) {
  for (int k = 0; k < 100; ++k) {
    temp = stem + RandomLetters();
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Another save may have taken it for a leftover between the open and the
    // lock; then it is gone or going, and another name is tried.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct stat opened, named;
    if ((locked || errno != EWOULDBLOCK) && ::fstat(fd, &opened) == 0 &&
        ::lstat(temp.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
      return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// On the disk before the rename, or a crash could leave an empty file.
bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// Copies the bytes [from, to) of `in` to the same place in `out`; false at
// the first failed read or write.
bool CopyRange(int in, int out, off_t from, off_t to) {
  if (from >= to) return true;
  std::vector<uint8_t> block(std::min<off_t>(to - from, 1 << 20));
  for (off_t at = from; at < to;) {
    const ssize_t got = ::pread(in, block.data(), std::min<off_t>(to - at, block.size()), at);
    if (got <= 0) return false;
    for (ssize_t put = 0; put < got;) {
      const ssize_t n = ::pwrite(out, block.data() + put, got - put, at + put);
      if (n <= 0) return false;
      put += n;
    }
    at += got;
  }
  return true;
}

// Where no file may be made beside the target, the target is overwritten
// itself. The new content is staged in memory first, and the old bytes are
// overwritten only once the disk has room for all the new ones: fallocate
// reserves it, or where the file system has none (NFSv3, many FUSE mounts),
// the part beyond the old end is written and synced first. A full disk then
// leaves the old content whole. The old bytes that get overwritten are kept
// in memory too and put back when a later write fails (a disk that needs new
// room to overwrite, an I/O error). A crash half-way still leaves a mix.
// Without a memory file it is written straight, as a plain write would.
bool WriteInPlace(const std::string& target,
                  const std::function<bool(const std::string& temp_path)>& write) {
  const int staged = ::memfd_create("vudivudover-save", MFD_CLOEXEC);
  const std::string staged_path = "/proc/self/fd/" + std::to_string(staged);
  if (staged < 0 || FileType(staged_path) != FILE_REGULAR) {
    if (staged >= 0) ::close(staged);
    return write(target) && FileType(target) == FILE_REGULAR && SyncFile(target);
  }
  struct stat st {
  }, old{};
  bool ok = write(staged_path) && ::fstat(staged, &st) == 0;
  // Read-write, for the old bytes to be kept.
  const int out = ok ? OpenRegular(target, O_RDWR) : -1;
  const int kept = out >= 0 ? ::memfd_create("vudivudover-old", MFD_CLOEXEC) : -1;
  ok = kept >= 0 && ::fstat(out, &old) == 0;
  const off_t size = st.st_size, old_size = ok ? old.st_size : 0;
  const off_t overlap = std::min(size, old_size);
  ok = ok && CopyRange(out, kept, 0, overlap);
  if (ok) {
    // Nothing of the old content is changed yet.
    bool tail_written = false;
    // fallocate itself, not glibc's stand-in for it, which writes a zero
    // byte into each block and syncs nothing, so a server's full disk would
    // show only after the old bytes are gone.
    if (size > 0 && ::fallocate(out, 0, 0, size) != 0) {
      tail_written = (errno == EOPNOTSUPP || errno == ENOSYS) &&
                     CopyRange(staged, out, old_size, size) && ::fdatasync(out) == 0;
      ok = tail_written;
    }
    if (ok) {
      ok = CopyRange(staged, out, 0, tail_written ? overlap : size) &&
           ::ftruncate(out, size) == 0 && ::fsync(out) == 0;
      if (!ok) CopyRange(kept, out, 0, overlap);
    }
    if (!ok && ::ftruncate(out, old_size) == 0) ::fsync(out);
  }
  if (out >= 0) ok = ::close(out) == 0 && ok;
  if (kept >= 0) ::close(kept);
  ::close(staged);
  return ok;
}

}  // namespace

int FileType(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return FILE_NONE;
  if (S_ISREG(st.st_mode)) return FILE_REGULAR;
  if (S_ISDIR(st.st_mode)) return FILE_FOLDER;
  return FILE_NONE;
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool DeleteFile(const std::string& path) {
  return FileType(path) == FILE_REGULAR && ::unlink(path.c_str()) == 0;
}

std::string CurrentDir() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE || buf.size() > (1u << 20)) return "";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Where the shells and the C library's tools look too. The entry's buffer
  // grows for a long entry, within a bound: a remote user database may
  // answer anything.
  constexpr size_t kMaxEntry = 1 << 20;
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  size_t size =
      hint > 0 && static_cast<size_t>(hint) < kMaxEntry ? static_cast<size_t>(hint) : 16384;
  for (int tries = 0; tries < 8; ++tries) {
    std::vector<char> buf(size);
    passwd entry{};
    passwd* found = nullptr;
    const int err = getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found);
    if (err == EINTR) continue;
    if (err == ERANGE && size < kMaxEntry) {
      size = std::min(size * 4, kMaxEntry);
      continue;
    }
    if (err != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/') return "";
    return found->pw_dir;
  }
  return "";
}

StreamRef ReadStream(const std::string& url) {
  std::string name;
  if (IsResourceUrl(url, &name)) return OpenResource(name);
  return OpenFile(url, O_RDONLY, "rb", true, false);
}

StreamRef WriteStream(const std::string& path) {
  if (IsResourceUrl(path)) return nullptr;
  return OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, "wb", false, true);
}

StreamRef OpenStream(const std::string& path, bool readable, bool writeable) {
  std::string name;
  if (IsResourceUrl(path, &name)) return readable && !writeable ? OpenResource(name) : nullptr;
  if (readable && writeable) return OpenFile(path, O_RDWR, "r+b", true, true);
  if (readable) return OpenFile(path, O_RDONLY, "rb", true, false);
  if (writeable) return OpenFile(path, O_WRONLY, "wb", false, true);
  return nullptr;
}

std::vector<uint8_t> ReadAllBytes(const std::string& url, size_t max_bytes) {
  auto s = ReadStream(url);
  if (!s) return {};
  const int64_t size = s->Size();
  if (size <= 0 || static_cast<uint64_t>(size) > max_bytes) return {};
  std::vector<uint8_t> bytes;
  try {
    detail::SoftAllocations soft;
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return {};  // a size the memory can't hold is refused like one too large
  }
  bytes.resize(s->Read(bytes.data(), bytes.size()));
  return bytes;
}

bool WriteFileWhole(const std::string& path,
                    const std::function<bool(const std::string& temp_path)>& write) {
  if (path.empty() || path.find('\0') != std::string::npos || IsResourceUrl(path)) return false;
  std::string target;
  if (!FollowLinks(path, target)) return false;
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // A file the user may not write keeps its content, as a plain write would.
  if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) return false;

  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string prefix(1, '.');
  prefix.append(target, folder.size()).append(kTempMark);
  ClearLeftovers(folder, prefix);
  std::string temp;
  const int fd = MakeTemp(folder + prefix, temp);
  if (fd < 0) {
    // A folder the user may not write: the file itself is replaced, as a
    // plain write would; a failure then is still reported.
    if (errno != EACCES && errno != EPERM && errno != EROFS && errno != ENAMETOOLONG) return false;
    return WriteInPlace(target, write);
  }
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  bool ok = write(temp) && FileType(temp) == FILE_REGULAR && SyncFile(temp);
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  ::close(fd);  // drops the lock only now, so no other save takes the file for a leftover
  return ok;
}

namespace {

// Renames in one step that never replaces a file of the new name; a plain
// rename where the file system can't do that, once nothing stands there.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// A file taken from `target` to `own` goes back. Where a newer file stands
// there by now, the one taken is out of date and goes.
void PutBack(const std::string& own, const std::string& target) {
  if (!RenameNoReplace(own, target) && errno == EEXIST) ::unlink(own.c_str());
}

}  // namespace

AsideResult MoveAside(const std::string& path, const std::string& suffix, std::string& moved,
                      const std::function<bool(TStream& file)>& same) {
  if (path.empty() || path.find('\0') != std::string::npos || IsResourceUrl(path))
    return AsideResult::NotThere;
  std::string target;
  struct stat st;
  if (!FollowLinks(path, target) || ::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return AsideResult::NotThere;
  moved = target + suffix;
  const int fd = OpenRegular(target, O_RDONLY | O_NOFOLLOW);
  struct stat opened {};
  FILE* f = fd >= 0 && ::fstat(fd, &opened) == 0 ? fdopen(fd, "rb") : nullptr;
  if (!f) {
    const bool gone = errno == ENOENT;
    if (fd >= 0) ::close(fd);
    return gone ? AsideResult::NotThere : AsideResult::Failed;
  }
  // Open until the end: the file read keeps its number.
  FileStream file(f, true, false);
  if (!same(file)) return AsideResult::NotThere;

  // Under a name of its own first: a rename straight to `moved` would put
  // whatever file stands at `target` by then in place of the one there.
  std::string own;
  bool taken = false;
  for (int k = 0; k < 100 && !taken; ++k) {
    own = moved + "-" + RandomLetters();
    taken = RenameNoReplace(target, own);
    if (!taken && errno != EEXIST) break;
  }
  if (!taken) return errno == ENOENT ? AsideResult::NotThere : AsideResult::Failed;
  struct stat named;
  if (::lstat(own.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino) {
    PutBack(own, target);
    return AsideResult::NotThere;
  }
  if (::rename(own.c_str(), moved.c_str()) != 0) {
    PutBack(own, target);
    return AsideResult::Failed;
  }
  return AsideResult::Moved;
}

// ---------------------------------------------------------------- stream helpers

void TStream::WriteLine(const std::string& line) {
  Write(line.data(), line.size());
  Write("\r\n", 2);
}

int32_t TStream::ReadInt() {
  uint8_t b[4] = {0, 0, 0, 0};
  Read(b, 4);
  return static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) |
                              (uint32_t{b[3]} << 24));
}

float TStream::ReadFloat() { return std::bit_cast<float>(ReadInt()); }

uint8_t TStream::ReadByte() {
  uint8_t b = 0;
  Read(&b, 1);
  return b;
}

void TStream::WriteInt(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  Write(b, 4);
}

void TStream::WriteFloat(float v) { WriteInt(std::bit_cast<int32_t>(v)); }

}  // namespace plat
