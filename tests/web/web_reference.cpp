// The web add-in's entry run natively: reads call blocks (as functions.js
// writes them) from a file, each after its size as a little-endian uint32,
// and prints one line per call, as tests/web/outcome.js describes a result
// Excel is given, so that the module's answers can be compared with the
// native build's bit for bit:
//   table ROWS E E ...   each element n:HEX (the double's bits), e (empty),
//                        or null
//   empty                the empty result
//   error MESSAGE        a failure (#VALUE! with that message)
// With --help-texts instead, prints the worksheet core's help texts of the
// three functions as JSON, which the site's metadata must give word for word.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "worksheet/function_help.h"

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

// A JSON string of a UTF-16 text, every character past ASCII escaped.
std::string json_string(std::u16string_view text) {
  std::string out = "\"";
  for (const char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  return out + "\"";
}

void print_help_texts() {
  std::string json = "[";
  for (const quorvel::worksheet::FunctionHelp& f : quorvel::worksheet::function_help) {
    if (json.size() > 1) json += ",";
    json += "{\"name\":" + json_string(f.name) + ",\"help\":" + json_string(f.help) + ",\"arguments\":[";
    for (size_t i = 0; i < f.arguments.size(); ++i) {
      if (i > 0) json += ",";
      json += "{\"name\":" + json_string(f.arguments[i].name) + ",\"help\":" + json_string(f.arguments[i].help) + "}";
    }
    json += "]}";
  }
  std::cout << json << "]\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help-texts") {
    print_help_texts();
    return 0;
  }
  if (argc != 2) {
    std::cerr << "usage: web_reference BLOCKS | --help-texts\n";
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
