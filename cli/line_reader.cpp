/*
 * Splits input into lines through one growable block. next() looks for an LF in the unread bytes
 * [begin_, end_); when there is none, refill() moves those bytes to the front of the block, asks
 * fill_ for more, and the search starts again. Text already in memory starts with at_end_ set, so
 * refill() returns at once and the lines are views of the caller's text, which must outlive the
 * reader.
 */
#include "cli/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <string>
#include <sys/stat.h>

#include "cli/csv.h"

namespace quorvel::cli {
LineReader::LineReader(Fill fill, size_t size_hint, size_t block_size)
    : fill_(std::move(fill)), size_hint_(size_hint), block_size_(std::max<size_t>(block_size, 1)) {}

LineReader::LineReader(std::string_view text)
    : size_hint_(text.size()), begin_(text.data()), end_(text.data() + text.size()), at_end_(true) {}

LineReader LineReader::of_file(std::FILE* file, const std::string& name) {
  struct stat status {};
  size_t size = 0;
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode))
    size = static_cast<size_t>(status.st_size);
  // The reader keeps the bare pointer and never closes the file, so it must stay open while lines
  // are read.
  return LineReader(
      [file, name](char* buffer, size_t size) {
        const size_t got = std::fread(buffer, 1, size, file);
        if (got == 0 && std::ferror(file))
          throw ReadError("cannot read " + name + ": " + std::strerror(errno));
        return got;
      },
      size);
}

LineReader LineReader::of_stream(std::istream& in, const std::string& name) {
  return LineReader(
      [&in, name](char* buffer, size_t size) {
        std::streamsize got = 0;
        try {
          got = in.rdbuf() ? in.rdbuf()->sgetn(buffer, static_cast<std::streamsize>(size)) : 0;
        } catch (const std::exception&) {
          throw ReadError("cannot read " + name);
        }
        if (in.bad()) throw ReadError("cannot read " + name);
        return static_cast<size_t>(got);
      },
      0);
}

// Moves the unread bytes to the front of the block and reads more behind
// them; a line longer than the block doubles it. False when nothing came.
bool LineReader::refill() {
  if (at_end_) return false;
  const size_t kept = static_cast<size_t>(end_ - begin_);
  // Keeps at least half the block free for each fill. With a block of 8, 5 unread bytes move to a
  // new block of 16, while 4 only move to the front.
  if (!storage_ || kept * 2 > capacity_) {
    const size_t capacity = std::max(block_size_, capacity_ * 2);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (kept) std::memcpy(grown.get(), begin_, kept);
    storage_ = std::move(grown);
    capacity_ = capacity;
  } else if (kept) {
    std::memmove(storage_.get(), begin_, kept);
  }
  begin_ = storage_.get();
  end_ = begin_ + kept;
  size_t got = 0;
  while (got == 0) {
    got = fill_(storage_.get() + kept, capacity_ - kept);
    if (got == 0) {
      // The kept bytes stay in [begin_, end_), so next() can still hand them out as a last line
      // without LF.
      at_end_ = true;
      return false;
    }
  }
  end_ += got;
  return true;
}

void LineReader::check_start() {
  // Enough bytes for the marks below, unless the input is shorter.
  while (end_ - begin_ < 3 && refill()) {
  }
  const std::string_view start(begin_, static_cast<size_t>(end_ - begin_));
  for (const std::string_view mark : {std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF")})
    if (start.substr(0, 2) == mark)
      throw InputError(1, 0,
                       std::string("the input is UTF-16 text (byte-order mark ") +
                           (mark[0] == '\xFF' ? "FF FE" : "FE FF") +
                           "); save it as CSV in UTF-8 or convert it, e.g. with iconv -f UTF-16");
  if (start.substr(0, 3) == "\xEF\xBB\xBF") {
    begin_ += 3;
    // The mark counts as consumed, so that consumed() stays comparable with size_hint().
    consumed_ += 3;
  }
}

bool LineReader::next(std::string_view& line) {
  if (line_number_ == 0) check_start();
  for (;;) {
    const size_t available = static_cast<size_t>(end_ - begin_);
    const void* newline = available ? std::memchr(begin_, '\n', available) : nullptr;
    // After a successful refill the condition is false and the loop searches again. Once input
    // ends, leftover bytes form a line: "a\nb" gives "a" and "b", but "a\n" gives only "a".
    if (newline || (!refill() && begin_ != end_)) {
      const char* stop = newline ? static_cast<const char*>(newline) : end_;
      line = std::string_view(begin_, static_cast<size_t>(stop - begin_));
      begin_ = newline ? stop + 1 : stop;
      // Counted before the CR is dropped: "1,2\r\n" adds 5.
      consumed_ += line.size() + (newline ? 1 : 0);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_number_;
      return true;
    }
    if (begin_ == end_ && at_end_) return false;
  }
}

}  // namespace quorvel::cli
