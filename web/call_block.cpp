/*
 * Decodes the script's byte block into a CallView without copying cells or texts: a reader takes
 * the leading int32 fields in order, and the offsets among them become pointers into the block.
 * The block must therefore outlive the view and stay unchanged. Counts, extents, cell codes and
 * text indices are checked before the view is returned, so code reading it can index by them
 * without testing again.
 */
#include "web/call_block.h"

#include <cstring>

namespace quorvel::web {
namespace {

class BlockReader {
 public:
  explicit BlockReader(std::span<const std::byte> block) : block_(block) {}

  bool next_int(int32_t& value) {
    if (position_ + 4 > block_.size()) return false;
    std::memcpy(&value, block_.data() + position_, 4);
    position_ += 4;
    return true;
  }

  // `count` items of `size` bytes at `offset`, aligned to `alignment`.
  template <class Item>
  const Item* items_at(int32_t offset, uint64_t count) const {
    // No items give null without failing, and the offset is then not looked at; a caller tells
    // this null from a refused one by ok().
    if (count == 0) return nullptr;
    if (offset < 0 || offset % alignof(Item) != 0) return invalid<Item>();
    const uint64_t end = static_cast<uint64_t>(offset) + count * sizeof(Item);
    if (end > block_.size()) return invalid<Item>();
    const std::byte* start = block_.data() + offset;
    if (reinterpret_cast<uintptr_t>(start) % alignof(Item) != 0) return invalid<Item>();
    return reinterpret_cast<const Item*>(start);
  }
  bool ok() const { return ok_; }

 private:
  template <class Item>
  const Item* invalid() const {
    // The failure sticks, so a caller can ask for several tables and test ok() once after them.
    ok_ = false;
    return nullptr;
  }

  std::span<const std::byte> block_;
  size_t position_ = 0;
  mutable bool ok_ = true;
};

bool read_argument(BlockReader& reader, ArgumentView& argument) {
  int32_t field[6];
  for (int32_t& value : field)
    if (!reader.next_int(value)) return false;
  const auto [rows, columns, copied_rows, copied_columns, kinds, values] = field;
  // All six fields are consumed by now, so an omitted argument still leaves the reader at the next
  // one.
  if (rows == -1) {
    argument = ArgumentView{};
    return true;
  }
  if (rows < 0 || columns < 0 || copied_rows < 0 || copied_columns < 0 || copied_rows > rows ||
      copied_columns > columns)
    return false;
  const uint64_t cells = static_cast<uint64_t>(copied_rows) * static_cast<uint64_t>(copied_columns);
  argument = {false, rows, columns, copied_rows, copied_columns, reader.items_at<uint8_t>(kinds, cells),
              reader.items_at<double>(values, cells)};
  if (!reader.ok()) return false;
  for (uint64_t i = 0; i < cells; ++i)
    if (argument.kinds[i] > static_cast<uint8_t>(CellCode::DataValue)) return false;
  return true;
}

bool texts_fit(const TextsView& texts, uint64_t units) {
  for (int32_t k = 0; k < texts.count; ++k)
    if (texts.starts[k] > texts.starts[k + 1]) return false;
  return texts.count == 0 || texts.starts[texts.count] <= units;
}

}  // namespace

std::u16string_view TextsView::text(int32_t index) const {
  return {units + starts[index], static_cast<size_t>(starts[index + 1] - starts[index])};
}

std::optional<CallView> read_call(std::span<const std::byte> block) {
  BlockReader reader(block);
  CallView call;
  int32_t function = 0;
  if (!reader.next_int(function) || function < 0 || function > 2) return std::nullopt;
  call.function = static_cast<Function>(function);
  if (!reader.next_int(call.argument_count) || call.argument_count < 0 || call.argument_count > max_arguments)
    return std::nullopt;
  for (int32_t i = 0; i < call.argument_count; ++i)
    if (!read_argument(reader, call.arguments[i])) return std::nullopt;
  int32_t count = 0, starts = 0, units = 0;
  if (!reader.next_int(count) || !reader.next_int(starts) || !reader.next_int(units) || count < 0)
    return std::nullopt;
  call.texts.count = count;
  // One more start than texts, so that text k ends where k + 1 begins: starts 0, 3, 3 give a text
  // of three units and an empty one.
  call.texts.starts = reader.items_at<uint32_t>(starts, count == 0 ? 0 : static_cast<uint64_t>(count) + 1);
  if (count > 0) {
    // Starts that were refused are null here; the total is then 0, and the ok() test below ends
    // the call before texts_fit reads them.
    const uint32_t total = call.texts.starts ? call.texts.starts[count] : 0;
    call.texts.units = reader.items_at<char16_t>(units, total);
    if (!reader.ok() || !texts_fit(call.texts, total)) return std::nullopt;
  }
  if (!reader.ok()) return std::nullopt;
  // Every Text cell names a text the block holds.
  for (int32_t i = 0; i < call.argument_count; ++i) {
    const ArgumentView& argument = call.arguments[i];
    const uint64_t cells = static_cast<uint64_t>(argument.copied_rows) * static_cast<uint64_t>(argument.copied_columns);
    for (uint64_t c = 0; c < cells; ++c) {
      if (argument.kinds[c] != static_cast<uint8_t>(CellCode::Text)) continue;
      const double index = argument.values[c];
      // Written so that NaN fails as well, with the range tested before the cast, which is
      // undefined for a double outside int32. With two texts, 0 and 1 pass; 0.5, 2 and -1 do not.
      if (!(index >= 0 && index < count) || index != static_cast<double>(static_cast<int32_t>(index)))
        return std::nullopt;
    }
  }
  return call;
}

}  // namespace quorvel::web
