// The web add-in's entry run natively: reads call blocks (as functions.js
// writes them) from a file, each after its size as a little-endian uint32,
// and prints one line per call, as tests/web/outcome.js describes a result
// Excel is given, so that the module's answers can be compared with the
// native build's bit for bit:
//   table ROWS E E ...   each element n:HEX (the double's bits), e (empty),
//                        or null
//   empty                the empty result
//   error MESSAGE        a failure (#VALUE! with that message)
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
int32_t qv_call(const void* block, int32_t size);
int32_t qv_rows();
const uint8_t* qv_kinds();
const double* qv_values();
const char* qv_message();
}

namespace {

std::string described(int32_t outcome) {
  if (outcome == 1) return "empty";
  if (outcome == 2) return std::string("error ") + qv_message();
  const int32_t rows = qv_rows();
  std::string line = "table " + std::to_string(rows);
  for (int32_t i = 0; i < 2 * rows; ++i) {
    const uint8_t kind = qv_kinds()[i];
    if (kind == 0) {
      line += " e";
    } else if (kind == 2) {
      line += " null";
    } else {
      uint64_t bits = 0;
      std::memcpy(&bits, &qv_values()[i], sizeof bits);
      char hex[20];
      std::snprintf(hex, sizeof hex, "%016" PRIx64, bits);
      line += std::string(" n:") + hex;
    }
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: web_reference BLOCKS\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = 0;
  // Each block copied to memory aligned for its doubles, as the module's
  // allocator gives it.
  std::vector<double> block;
  while (at + 4 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at, 4);
    at += 4;
    if (at + size > bytes.size()) {
      std::cerr << "a block runs past the end of the file\n";
      return 1;
    }
    block.assign(size / sizeof(double) + 1, 0);
    std::memcpy(block.data(), bytes.data() + at, size);
    at += size;
    std::cout << described(qv_call(block.data(), static_cast<int32_t>(size))) << '\n';
  }
  return 0;
}
