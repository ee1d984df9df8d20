// Where the bytes of a picture file come from, in order: memory or a stream.
// Every codec reads through it, so that a file and the same bytes in memory
// decode alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace plat::detail {

class Source {
 public:
  virtual ~Source() = default;
  // Up to `want` bytes at p, valid until the next call; 0 at the end.
  virtual size_t Next(size_t want, const uint8_t*& p) = 0;
  // Passes over n bytes; false when the file has fewer.
  virtual bool Skip(uint64_t n) = 0;
  // Where the next byte comes from, and a way back (or on) to such a place:
  // to read ahead and then give the same bytes again.
  virtual uint64_t Pos() = 0;
  virtual bool Seek(uint64_t pos) = 0;
  // How many bytes there are from the start.
  virtual uint64_t Size() = 0;

  bool Exact(uint8_t* to, size_t n) {
    while (n > 0) {
      const uint8_t* p;
      const size_t got = Next(n, p);
      if (got == 0) return false;
      std::memcpy(to, p, got);
      to += got, n -= got;
    }
    return true;
  }
};

class MemorySource final : public Source {
 public:
  MemorySource(const uint8_t* d, size_t n) : data_(d), size_(n) {}
  size_t Next(size_t want, const uint8_t*& p) override {
    const size_t n = std::min(want, size_ - pos_);
    p = data_ + pos_;
    pos_ += n;
    return n;
  }
  bool Skip(uint64_t n) override {
    if (n > size_ - pos_) return false;
    pos_ += n;
    return true;
  }
  uint64_t Pos() override { return pos_; }
  bool Seek(uint64_t pos) override {
    if (pos > size_) return false;
    pos_ = size_t(pos);
    return true;
  }
  uint64_t Size() override { return size_; }

 private:
  const uint8_t* data_;
  size_t size_, pos_ = 0;
};

// Reads into `block`, at most its size at a time.
class StreamSource final : public Source {
 public:
  StreamSource(TStream& s, std::vector<uint8_t>& block) : stream_(s), block_(block) {}
  size_t Next(size_t want, const uint8_t*& p) override {
    p = block_.data();
    return stream_.Read(block_.data(), std::min(want, block_.size()));
  }
  bool Skip(uint64_t n) override {
    const int64_t at = stream_.Pos();
    if (n > uint64_t(std::max<int64_t>(stream_.Size() - at, 0))) return false;
    return stream_.Seek(at + int64_t(n));
  }
  uint64_t Pos() override { return uint64_t(std::max<int64_t>(stream_.Pos(), 0)); }
  bool Seek(uint64_t pos) override { return pos <= Size() && stream_.Seek(int64_t(pos)); }
  uint64_t Size() override { return uint64_t(std::max<int64_t>(stream_.Size(), 0)); }

 private:
  TStream& stream_;
  std::vector<uint8_t>& block_;
};

// A block for a StreamSource; false, with the load marked as refused for
// memory, when the memory can't give it.
bool MakeBlock(std::vector<uint8_t>& block, size_t bytes);

}  // namespace plat::detail
