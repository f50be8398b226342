/*
 * Builds the add-in's registration record as bytes at compile time and parses such records back
 * into OfficeAddinData. The writer and the reader walk the same field order, so a change to one
 * needs the same change in the other. Registration reads the record through
 * read_office_addin_record, which yields either a complete result or nothing.
 */
#include "addin/office_addin_record.h"

#include <array>
#include <cstring>

namespace quorvel::addin {

namespace {

// Must keep the HKEY_CURRENT_USER prefix: office_addin_key in registration.cpp refuses a record
// whose key lacks it, and registration then fails.
constexpr char application_key[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Excel";
constexpr char friendly_name[] = "Quorvel Functions";
// What Office shows under the add-in's name: the three functions' signatures.
constexpr char description[] =
    "=Quorvel(xyRangeArray as variant, optional condiRangeVector as variant, optional order as "
    "variant, optional ratio as variant) as variant\r\n"
    "=Blended(PolyxyRangeArray as variant, order as long) as variant\r\n"
    "=Distance(PolyxyRangeArray as polygon, ratio as double) as variant";
// Load on demand (8) with the connected bit (1).
constexpr uint32_t load_behavior = 9;
constexpr size_t further_settings_bytes = 24;

template <size_t N>
constexpr size_t string_field_bytes(const char (&)[N]) {
  // N already counts the NUL of a literal, so the 17 characters of friendly_name give N = 18 and a
  // field of 22 bytes.
  return 4 + N;  // the length, then the characters and the NUL
}

// Has to add up exactly the fields build_record writes after the size, since it is both the stored
// size and the basis of the array's length.
constexpr size_t body_bytes = string_field_bytes(application_key) +
                              string_field_bytes(friendly_name) +
                              string_field_bytes(description) + 4 + further_settings_bytes;
constexpr size_t record_bytes = 16 + 4 + body_bytes;

// Appends fields at a moving offset. Running past the array during constant evaluation is a
// compile error, so a record_bytes that is too small cannot build.
class RecordWriter {
 public:
  constexpr void u32(uint32_t value) {
    // Lowest byte first whatever the host's byte order: 9 becomes 09 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes[at++] = static_cast<unsigned char>(value >> shift);
  }
  constexpr void u16(uint16_t value) {
    bytes[at++] = static_cast<unsigned char>(value);
    bytes[at++] = static_cast<unsigned char>(value >> 8);
  }
  constexpr void guid(const GUID& g) {
    u32(g.Data1);
    u16(g.Data2);
    u16(g.Data3);
    for (unsigned char b : g.Data4) bytes[at++] = b;
  }
  template <size_t N>
  constexpr void string(const char (&text)[N]) {
    u32(static_cast<uint32_t>(N));
    for (char c : text) bytes[at++] = static_cast<unsigned char>(c);
  }
  constexpr void zeros(size_t count) {
    for (size_t i = 0; i < count; ++i) bytes[at++] = 0;
  }

  std::array<unsigned char, record_bytes> bytes{};
  size_t at = 0;
};

constexpr std::array<unsigned char, record_bytes> build_record() {
  RecordWriter writer;
  writer.guid(add_in_instance_class);
  writer.u32(static_cast<uint32_t>(body_bytes));
  writer.string(application_key);
  writer.string(friendly_name);
  writer.string(description);
  writer.u32(load_behavior);
  writer.zeros(further_settings_bytes);
  return writer.bytes;
}

constexpr std::array<unsigned char, record_bytes> record = build_record();

// Takes fields from the front of the span. Each advance follows a bounds check, so at_ never
// exceeds the size and the unsigned subtraction size - at_ cannot wrap.
class RecordReader {
 public:
  explicit RecordReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  bool u32(uint32_t& value) {
    if (bytes_.size() - at_ < 4) return false;
    value = 0;
    // Starts from the highest byte, so 09 00 00 00 gives 9.
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[at_ + i];
    at_ += 4;
    return true;
  }
  bool guid(GUID& g) {
    // Covers all 16 bytes at once, which is why the result of u32 below can be ignored.
    if (bytes_.size() - at_ < sizeof(GUID)) return false;
    uint32_t data1 = 0;
    u32(data1);
    g.Data1 = data1;
    g.Data2 = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    g.Data3 = static_cast<uint16_t>(bytes_[at_ + 2] | bytes_[at_ + 3] << 8);
    at_ += 4;
    std::memcpy(g.Data4, bytes_.data() + at_, 8);
    at_ += 8;
    return true;
  }
  bool string(std::string& text) {
    uint32_t length = 0;
    // A length of 0 is refused because it must count at least the NUL; an empty string has length
    // 1.
    if (!u32(length) || length == 0 || bytes_.size() - at_ < length) return false;
    if (bytes_[at_ + length - 1] != 0) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + at_), length - 1);
    at_ += length;
    // A NUL inside the text makes the field malformed, although text and at_ have changed by then.
    return text.find('\0') == std::string::npos;
  }
  bool zeros(size_t count) {
    if (bytes_.size() - at_ < count) return false;
    for (size_t i = 0; i < count; ++i) {
      if (bytes_[at_ + i] != 0) return false;
    }
    at_ += count;
    return true;
  }
  size_t position() const { return at_; }
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  std::span<const unsigned char> bytes_;
  size_t at_ = 0;
};

}  // namespace

std::span<const unsigned char> quorvel_addin_record() { return record; }

std::optional<OfficeAddinData> read_office_addin_record(std::span<const unsigned char> bytes) {
  RecordReader reader(bytes);
  OfficeAddinData data{};
  uint32_t size = 0;
  if (!reader.guid(data.designer_class) || !reader.u32(size)) return std::nullopt;
  // The size field leaves out the class id and itself, so counting starts here.
  const size_t body_start = reader.position();
  if (!reader.string(data.application_key) || !reader.string(data.friendly_name) ||
      !reader.string(data.description) || !reader.u32(data.load_behavior) ||
      !reader.zeros(further_settings_bytes) || !reader.at_end() ||
      reader.position() - body_start != size) {
    return std::nullopt;
  }
  return data;
}

}  // namespace quorvel::addin
