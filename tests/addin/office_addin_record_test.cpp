// The Office add-in registration record: its byte layout, and that the
// reader takes nothing but a well-formed record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "addin/office_addin_record.h"

namespace quorvel::addin {
namespace {

// Reads four bytes, lowest first: F7 14 07 AC gives 0xAC0714F7. The top byte is widened before its
// shift, because shifting 0x80 or more by 24 as an int would reach the sign bit. Nothing is bounds
// checked, so the caller must make sure four bytes remain.
uint32_t u32_at(std::span<const unsigned char> bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(OfficeAddinRecordTest, LayoutFieldByField) {
  const auto record = quorvel_addin_record();
  // {AC0714F7-3D04-11D1-AE7D-00A0C90F26F4} in memory order.
  const unsigned char designer[16] = {0xF7, 0x14, 0x07, 0xAC, 0x04, 0x3D, 0xD1, 0x11,
                                      0xAE, 0x7D, 0x00, 0xA0, 0xC9, 0x0F, 0x26, 0xF4};
  // The class id takes 16 bytes and the size field 4, so this must hold before either is read.
  ASSERT_GT(record.size(), 20u);
  EXPECT_EQ(std::memcmp(record.data(), designer, 16), 0);
  EXPECT_EQ(u32_at(record, 16), record.size() - 20) << "the size counts fields 3 to 7";

  size_t at = 20;
  for (const std::string& expected :
       {std::string("HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Excel"), std::string("Quorvel Functions")}) {
    const uint32_t length = u32_at(record, at);
    EXPECT_EQ(length, expected.size() + 1) << "the length counts the NUL";
    // This constructor stops at the first NUL, so the stored length and the final byte are checked
    // separately.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + at + 4)), expected);
    EXPECT_EQ(record[at + 4 + length - 1], 0);
    at += 4 + length;
  }
  // Only the length and the closing NUL matter here; the text itself is compared in the read-back
  // test.
  const uint32_t description_length = u32_at(record, at);
  at += 4 + description_length;
  EXPECT_EQ(record[at - 1], 0);
  EXPECT_EQ(u32_at(record, at), 9u) << "load behaviour";
  at += 4;
  // Asserted first so that the loop covers exactly the 24 closing bytes.
  ASSERT_EQ(record.size() - at, 24u);
  for (; at < record.size(); ++at) EXPECT_EQ(record[at], 0) << "further settings byte " << at;
}

TEST(OfficeAddinRecordTest, ReadsBackTheAddinData) {
  const auto data = read_office_addin_record(quorvel_addin_record());
  ASSERT_TRUE(data);
  EXPECT_TRUE(IsEqualGUID(data->designer_class, add_in_instance_class));
  EXPECT_EQ(data->application_key, "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\Excel");
  EXPECT_EQ(data->friendly_name, "Quorvel Functions");
  // The literals join into one string of three lines separated by CRLF, with none after the last.
  EXPECT_EQ(data->description,
            "=Quorvel(xyRangeArray as variant, optional condiRangeVector as variant, optional order as variant, "
            "optional ratio as variant) as variant\r\n"
            "=Blended(PolyxyRangeArray as variant, order as long) as variant\r\n"
            "=Distance(PolyxyRangeArray as polygon, ratio as double) as variant");
  EXPECT_EQ(data->load_behavior, 9u);
}

TEST(OfficeAddinRecordTest, RefusesMalformedRecords) {
  const auto good = quorvel_addin_record();
  const std::vector<unsigned char> original(good.begin(), good.end());
  // Each case changes one place in a fresh copy of a good record, so the refusal can be traced to
  // that change.
  auto refused = [](std::vector<unsigned char> bytes) { return !read_office_addin_record(bytes).has_value(); };

  EXPECT_TRUE(refused({original.begin(), original.end() - 1})) << "truncated";
  // The key's text starts at byte 24, so 30 bytes keep only its first six characters.
  EXPECT_TRUE(refused({original.begin(), original.begin() + 30})) << "cut inside a string";
  auto longer = original;
  longer.push_back(0);
  EXPECT_TRUE(refused(longer)) << "trailing byte";
  auto wrong_size = original;
  wrong_size[16] ^= 1;
  EXPECT_TRUE(refused(wrong_size)) << "size disagrees";
  auto no_nul = original;
  // The text starts at 20 + 4 and has 49 characters, which puts its NUL at byte 73.
  no_nul[20 + 4 + 49] = 'x';  // the application key's NUL
  EXPECT_TRUE(refused(no_nul)) << "string without its NUL";
  auto runaway = original;
  // Byte 3 is the highest of the length, so 50 becomes 0x7F000032.
  runaway[20 + 3] = 0x7F;  // the application key's length, far past the end
  EXPECT_TRUE(refused(runaway)) << "length past the end";
  auto settings = original;
  // The last byte lies in the 24 that must be zero; sizes and strings stay intact, so nothing else
  // can cause the refusal.
  settings[original.size() - 1] = 1;
  EXPECT_TRUE(refused(settings)) << "further settings set";
}

}  // namespace
}  // namespace quorvel::addin
