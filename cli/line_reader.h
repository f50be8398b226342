// The lines of an input read in blocks, so that a file of any size is never
// held whole: only the block being split and the line being read.
//
// A line ends in LF; a CR before the LF (CRLF files) is dropped, and so is a
// UTF-8 byte-order mark at the very start. Lines are counted from 1.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace quorvel::cli {

// The input itself could not be read (a read error of the file or stream);
// the text says which.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LineReader {
 public:
  // Large enough that reading costs one system call per many thousand rows,
  // small enough to stay in the cache.
  static constexpr size_t default_block_size = 1 << 20;

  // Reads up to `size` bytes into `buffer`; 0 at the end. Throws ReadError.
  using Fill = std::function<size_t(char* buffer, size_t size)>;

  // `size_hint`: the input's size in bytes when known (a regular file), else
  // 0. `block_size`: the bytes asked of `fill` at first; a longer line grows
  // the block.
  LineReader(Fill fill, size_t size_hint, size_t block_size = default_block_size);
  // Text already in memory, split in place.
  explicit LineReader(std::string_view text);

  static LineReader of_file(std::FILE* file, const std::string& name);
  static LineReader of_stream(std::istream& in, const std::string& name);

  // The next line, valid until the next call; false at the end of the input.
  // Throws InputError for text that is UTF-16 (a byte-order mark FF FE or
  // FE FF at the start): its bytes are no CSV this reader can split.
  bool next(std::string_view& line);
  int line_number() const { return line_number_; }

  // For readers that take a line straight from the block: the bytes read
  // but not yet handed out (after the first line has been), and taking the
  // next line of them, `bytes` long with its LF.
  std::string_view unread() const { return {begin_, static_cast<size_t>(end_ - begin_)}; }
  void take_line(size_t bytes) {
    begin_ += bytes;
    consumed_ += bytes;
    ++line_number_;
  }

  // The input's size when known, else 0; bytes handed out so far.
  size_t size_hint() const { return size_hint_; }
  size_t consumed() const { return consumed_; }

 private:
  bool refill();
  void check_start();

  Fill fill_;
  size_t size_hint_ = 0;
  std::unique_ptr<char[]> storage_;
  size_t block_size_ = default_block_size;
  size_t capacity_ = 0;
  const char* begin_ = nullptr;  // unread bytes: [begin_, end_)
  const char* end_ = nullptr;
  bool at_end_ = false;
  int line_number_ = 0;
  size_t consumed_ = 0;
};

}  // namespace quorvel::cli
