/*
 * Copies one open file to another and expands it when it is in SZDD format. LzCopy reads up to 14
 * header bytes through LzReader. If a full header carries the magic, ExpandSzdd decodes the rest.
 * Otherwise the bytes already read are written out and the remainder is copied as it is. LzReader
 * and LzWriter buffer in 64 KiB chunks. The writer counts every byte it accepts; that count is
 * both the success result and the limit the decoder checks against the declared size. Failures are
 * the negative kLz codes.
 */
#include "platform/kit/lz_copy.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kit/dll_call.h"
#include "platform/os/file.h"

namespace xb::kit {
namespace {

constexpr std::size_t kLzChunk = 64 * 1024;
constexpr unsigned char kSzddMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr std::size_t kSzddHeader = 14;
constexpr unsigned kSzddRing = 4096;
// Writing starts at ring position 4080.
constexpr unsigned kSzddRingStart = kSzddRing - 16;

// Reads a file from its position in chunks.
class LzReader {
 public:
  explicit LzReader(os::File& file) : file_(file), buffer_(kLzChunk) {}
  // The next byte; false at the end or on a read failure (failed() tells which).
  bool Next(unsigned char& byte) {
    // The buffer is refilled only once it has been used up; a failed or empty read leaves size_ at
    // 0, so Next answers false.
    if (at_ == size_ && !Fill()) return false;
    byte = buffer_[at_++];
    return true;
  }
  bool failed() const { return failed_; }

 private:
  bool Fill() {
    auto n = file_.Read(buffer_.data(), buffer_.size());
    if (!n.ok()) failed_ = true;
    at_ = 0;
    size_ = n.ok() ? *n : 0;
    // A read of zero bytes is the end of the file.
    return size_ > 0;
  }
  os::File& file_;
  std::vector<unsigned char> buffer_;
  std::size_t at_ = 0, size_ = 0;
  bool failed_ = false;
};

// Writes a file at its position through a chunk buffer.
class LzWriter {
 public:
  explicit LzWriter(os::File& file) : file_(file) { buffer_.reserve(kLzChunk); }
  bool Put(unsigned char byte) {
    buffer_.push_back(static_cast<char>(byte));
    ++written_;
    // A full chunk is written at once, and its result becomes Put's result.
    return buffer_.size() < kLzChunk || Flush();
  }
  bool Flush() {
    // The buffer is cleared even when the write fails, so a later Flush does not write the same
    // bytes again.
    const bool ok = buffer_.empty() || file_.Write(buffer_).ok();
    buffer_.clear();
    return ok;
  }
  int64_t written() const { return written_; }

 private:
  os::File& file_;
  std::string buffer_;
  int64_t written_ = 0;
};

// Answers the byte count on success, kLzRead for damaged or short data and kLzWrite when the
// target fails.
int64_t ExpandSzdd(LzReader& in, LzWriter& out, uint32_t expanded_size) {
  std::array<unsigned char, kSzddRing> ring;
  // Blanks ensure that a reference to ring positions not yet written yields spaces.
  ring.fill(' ');
  unsigned at = kSzddRingStart;
  auto emit = [&](unsigned char byte) {
    ring[at] = byte;
    at = (at + 1) % kSzddRing;
    return out.Put(byte);
  };
  unsigned char flags = 0;
  while (in.Next(flags)) {
    for (int bit = 0; bit < 8; ++bit) {
      unsigned char b0 = 0;
      if (!in.Next(b0)) break;  // the last group may have fewer items than flags
      // A set bit marks a literal byte; a clear bit marks a two-byte reference.
      if (flags & (1u << bit)) {
        // A literal beyond the declared size means the data is damaged.
        if (out.written() >= expanded_size) return kLzRead;
        if (!emit(b0)) return kLzWrite;
        continue;
      }
      unsigned char b1 = 0;
      if (!in.Next(b1)) return kLzRead;
      // Example: b0 = 0x10 and b1 = 0x23 give position 0x10 | 0x200 = 528 and length 3 + 3 = 6.
      unsigned from = b0 | ((b1 & 0xF0u) << 4);
      const unsigned length = (b1 & 0x0Fu) + 3;
      // The whole reference must fit within the declared size before any of it is written.
      if (out.written() + length > expanded_size) return kLzRead;
      for (unsigned i = 0; i < length; ++i) {
        // emit writes into the ring while this loop reads from it, so a reference can copy bytes
        // it has just produced. For example, from = at - 1 with length 5 repeats the last byte
        // five times.
        if (!emit(ring[from])) return kLzWrite;
        from = (from + 1) % kSzddRing;
      }
    }
  }
  // The input must end cleanly with exactly the declared number of bytes written.
  if (in.failed() || out.written() != expanded_size) return kLzRead;
  return out.Flush() ? out.written() : kLzWrite;
}

}  // namespace

int64_t LzCopy(os::File& source, os::File& target) {
  LzReader in(source);
  LzWriter out(target);
  // The header, or as much of the file as there is when it is shorter.
  std::array<unsigned char, kSzddHeader> head{};
  std::size_t have = 0;
  while (have < head.size() && in.Next(head[have])) ++have;
  if (in.failed()) return kLzRead;
  // A short file or a different signature is copied verbatim.
  if (have == kSzddHeader && std::memcmp(head.data(), kSzddMagic, sizeof kSzddMagic) == 0) {
    // Byte 8 holds the method; byte 9 is skipped.
    if (head[8] != 'A') return kLzUnknownAlg;
    // Little-endian: bytes 00 10 00 00 give 4096.
    const uint32_t size = head[10] | (head[11] << 8) | (head[12] << 16) |
                          (static_cast<uint32_t>(head[13]) << 24);
    return ExpandSzdd(in, out, size);
  }
  // The header bytes have already been consumed from the source, so they are written out first.
  for (std::size_t i = 0; i < have; ++i) {
    if (!out.Put(head[i])) return kLzWrite;
  }
  unsigned char byte = 0;
  while (in.Next(byte)) {
    if (!out.Put(byte)) return kLzWrite;
  }
  if (in.failed()) return kLzRead;
  return out.Flush() ? out.written() : kLzWrite;
}

void RegisterLzFunctions(FunctionTable& table) {
  table.Register("LZCOPYFILE", [](Args a) {
    // When both handles are bad, the source is checked first, so the answer is kLzBadInHandle.
    os::File* source = FileOfHandle(static_cast<int>(a[0].AsNumber(0)));
    os::File* target = FileOfHandle(static_cast<int>(a[1].AsNumber(0)));
    if (source == nullptr) return Value::Int(kLzBadInHandle);
    if (target == nullptr) return Value::Int(kLzBadOutHandle);
    return Value::Int(LzCopy(*source, *target));
  });
}

}  // namespace xb::kit
