// Files and streams: regular files and the read-only embedded resources.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/front.h"

namespace plat {

namespace {

// Owns the FILE it is given and closes it on destruction; the readable and writeable flags decide
// which of Read and Write work, whatever mode the FILE was opened with.
class FileStream final : public TStream {
 public:
  FileStream(FILE* f, bool readable, bool writeable)
      : f_(f), readable_(readable), writeable_(writeable) {}
  ~FileStream() override { Close(); }

  size_t Read(void* buffer, size_t count) override {
    // A closed or write-only stream reads nothing without being marked failed; a short read only
    // marks failure when stdio reports an error, not at the end of the file.
    if (!f_ || !readable_) return 0;
    Switch(Mode::Reading);
    const size_t got = std::fread(buffer, 1, count, f_);
    if (got < count && std::ferror(f_)) failed_ = true;
    return got;
  }
  size_t Write(const void* buffer, size_t count) override {
    // Unlike Read, writing where writing is not allowed counts as a failure.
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
    // Bytes still in stdio's buffer are flushed first, so fstat's size includes them; without this
    // a file being written would report a smaller size, or 0.
    if (mode_ == Mode::Writing) std::fflush(f_);
    struct stat st;
    return fstat(fileno(f_), &st) == 0 ? st.st_size : 0;
  }
  bool Seek(int64_t pos) override {
    if (!f_ || pos < 0 || fseeko(f_, pos, SEEK_SET) != 0) return false;
    // fseeko already meets the C rule about switching between reading and writing, so the next
    // Switch needs no extra seek.
    mode_ = Mode::None;
    return true;
  }
  void Close() override {
    if (!f_) return;
    // failed_ is kept after the FILE is gone, so Failed() called after Close still reports a
    // failed flush or fclose. SavePixmapPNG relies on this.
    if (writeable_ && std::fflush(f_) != 0) failed_ = true;
    if (std::ferror(f_)) failed_ = true;
    if (std::fclose(f_) != 0) failed_ = true;
    // Nulling f_ makes the destructor's second Close do nothing.
    f_ = nullptr;
  }
  bool Failed() override { return failed_ || (f_ && std::ferror(f_)); }

 private:
  enum class Mode { None, Reading, Writing };
  // C streams need a seek between reading and writing.
  void Switch(Mode m) {
    // A seek by zero from the current position is enough to satisfy C's rule that an update stream
    // must be repositioned between input and output.
    if (mode_ != Mode::None && mode_ != m) fseeko(f_, 0, SEEK_CUR);
    mode_ = m;
  }
  FILE* f_;
  bool readable_, writeable_;
  bool failed_ = false;
  Mode mode_ = Mode::None;
};

// Reads a buffer it neither owns nor copies, such as an embedded resource; the buffer must outlive
// the stream.
class MemoryStream final : public TStream {
 public:
  MemoryStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(void* buffer, size_t count) override {
    // Seek keeps pos_ at or below size_, so this subtraction cannot wrap; at the end n is 0 and
    // nothing is copied.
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
    // Seeking to exactly size_, the end, is allowed; anything past it is refused.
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
  // With an embedded NUL, c_str() would name a shorter path than the string holds.
  if (path.empty() || path.find('\0') != std::string::npos) return -1;
  // O_NONBLOCK lets the open of a FIFO with no writer return at once, so the fstat check can
  // refuse it; 0666 matters only with O_CREAT and is reduced by the umask.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Once the file is known to be regular, blocking mode is restored for the reads and writes that
  // follow.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

StreamRef OpenFile(const std::string& path, int flags, const char* mode, bool readable,
                   bool writeable) {
  const int fd = OpenRegular(path, flags);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, mode);
  // fdopen failed, so the descriptor is still ours to close; on success the FILE owns it.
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

}  // namespace

int FileType(const std::string& path) {
  struct stat st;
  // stat follows symbolic links; 0 means missing or of another kind, 1 a regular file, 2 a
  // directory.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
  if (S_ISREG(st.st_mode)) return 1;
  if (S_ISDIR(st.st_mode)) return 2;
  return 0;
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool DeleteFile(const std::string& path) { return FileType(path) == 1 && ::unlink(path.c_str()) == 0; }

std::string CurrentDir() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    // The buffer doubles from 4096 while getcwd reports ERANGE; the last size tried is 2 MiB, and
    // after that the result is "".
    if (errno != ERANGE || buf.size() > (1u << 20)) return "";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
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
  // Resources are read-only, so any request to write one yields null.
  if (IsResourceUrl(path, &name)) return readable && !writeable ? OpenResource(name) : nullptr;
  if (readable && writeable) return OpenFile(path, O_RDWR, "r+b", true, true);
  if (readable) return OpenFile(path, O_RDONLY, "rb", true, false);
  // O_CREAT is not passed, so the file must already exist.
  if (writeable) return OpenFile(path, O_WRONLY, "wb", false, true);
  return nullptr;
}

std::vector<uint8_t> ReadAllBytes(const std::string& url, size_t max_bytes) {
  auto s = ReadStream(url);
  if (!s) return {};
  const int64_t size = s->Size();
  // An empty, unsized or oversized file gives an empty vector, the same as a failure to open.
  if (size <= 0 || static_cast<uint64_t>(size) > max_bytes) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // The vector shrinks to what was actually read, in case the file became shorter after Size().
  bytes.resize(s->Read(bytes.data(), bytes.size()));
  return bytes;
}

// ---------------------------------------------------------------- stream helpers

std::string TStream::ReadLine() {
  std::string line;
  uint8_t c;
  // LF or NUL ends a line and is dropped, and every CR is dropped; at the end of the stream the
  // result is whatever was collected so far.
  while (Read(&c, 1) == 1) {
    if (c == '\n' || c == 0) break;
    if (c != '\r') line.push_back(static_cast<char>(c));
  }
  return line;
}

void TStream::WriteLine(const std::string& line) {
  Write(line.data(), line.size());
  Write("\r\n", 2);
}

int32_t TStream::ReadInt() {
  // The bytes are little-endian, and any missing at the end stay 0: 01 02 then the end gives 513.
  uint8_t b[4] = {0, 0, 0, 0};
  Read(b, 4);
  return static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) |
                              (uint32_t{b[3]} << 24));
}

// bit_cast keeps the exact bits, so WriteFloat followed by ReadFloat round-trips NaNs and signed
// zeros too.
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
