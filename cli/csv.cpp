#include "cli/csv.h"

#include <cstdint>
#include <cstdio>

#include "cli/line_reader.h"

namespace quorvel::cli {
namespace {

// Spaces and tabs around a field are not part of it, except a tab that
// separates fields.
bool is_blank(char c, char separator) { return c == ' ' || (c == '\t' && separator != '\t'); }

std::string_view trimmed(std::string_view text, char separator) {
  while (!text.empty() && is_blank(text.front(), separator)) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back(), separator)) text.remove_suffix(1);
  return text;
}

// Reads one quoted field of `line` from `pos` (on the opening quote), leaving
// `pos` on the separator that ends it or at the end of the line.
std::string read_quoted(std::string_view line, size_t& pos, int line_number, int field_number,
                        char separator) {
  std::string field;
  for (++pos;; ++pos) {
    if (pos == line.size())
      throw InputError(line_number, field_number, "the quoted field is not closed on its line");
    if (line[pos] != '"') {
      field += line[pos];
    } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
      field += '"';
      ++pos;
    } else {
      break;
    }
  }
  ++pos;  // past the closing quote
  while (pos < line.size() && is_blank(line[pos], separator)) ++pos;
  if (pos < line.size() && line[pos] != separator)
    throw InputError(line_number, field_number, "text follows the closing quote of the field");
  return field;
}

// The code point of the UTF-8 sequence at text[i] and its length, or length
// 0 when the bytes there are no valid sequence.
struct Decoded {
  uint32_t code_point;
  size_t length;
};

Decoded decode_utf8(std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > text.size()) return {0, 0};
  uint32_t code_point = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < least[length] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF))
    return {0, 0};
  return {code_point, length};
}

// Characters a terminal shows as nothing or as a space: C1 controls, the
// no-break and other special spaces, zero-width characters, direction marks
// and the byte-order mark.
bool is_invisible(uint32_t c) {
  return (c >= 0x80 && c <= 0xA0) || c == 0xAD || c == 0x34F || c == 0x61C || c == 0x180E ||
         (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

Dialect Dialect::detect(std::string_view line) {
  bool quoted = false, comma = false, tab = false;
  const std::string_view content = trimmed(line, ',');
  for (const char c : content) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ';') return Dialect::of(Separator::Semicolon);
    comma = comma || c == ',';
    tab = tab || c == '\t';
  }
  return Dialect::of(tab && !comma ? Separator::Tab : Separator::Comma);
}

void CsvLine::split(std::string_view line, int line_number, const Dialect& dialect) {
  const char separator = static_cast<char>(dialect.separator);
  fields_.clear();
  if (line.find('"') != std::string_view::npos) {
    split_quoted(line, line_number, separator);
    return;
  }
  for (size_t pos = 0;;) {
    const size_t stop = line.find(separator, pos);
    const size_t end = stop == std::string_view::npos ? line.size() : stop;
    fields_.push_back(trimmed(line.substr(pos, end - pos), separator));
    if (stop == std::string_view::npos) return;
    pos = stop + 1;
  }
}

// The general case: any field may be quoted. Unquoted fields are views into
// the line; quoted ones are unquoted into storage first, and all views are
// taken once that storage no longer moves.
void CsvLine::split_quoted(std::string_view line, int line_number, char separator) {
  struct Span {
    size_t start, size;
    int unquoted;  // index into unquoted_, or -1
  };
  std::vector<Span> spans;
  size_t quoted_count = 0;
  for (size_t pos = 0;;) {
    const int field_number = static_cast<int>(spans.size()) + 1;
    while (pos < line.size() && is_blank(line[pos], separator)) ++pos;
    if (pos < line.size() && line[pos] == '"') {
      if (unquoted_.size() <= quoted_count) unquoted_.emplace_back();
      unquoted_[quoted_count] = read_quoted(line, pos, line_number, field_number, separator);
      spans.push_back({0, 0, static_cast<int>(quoted_count++)});
    } else {
      const size_t stop = line.find(separator, pos);
      const size_t end = stop == std::string_view::npos ? line.size() : stop;
      const std::string_view field = trimmed(line.substr(pos, end - pos), separator);
      spans.push_back({static_cast<size_t>(field.data() - line.data()), field.size(), -1});
      pos = end;
    }
    if (pos == line.size()) break;
    ++pos;  // past the separator
  }
  for (const Span& span : spans)
    fields_.push_back(span.unquoted < 0 ? line.substr(span.start, span.size)
                                        : std::string_view(unquoted_[static_cast<size_t>(span.unquoted)]));
}

bool is_blank_line(std::string_view line) {
  for (const char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

std::string_view CsvRecord::field(int number) const {
  if (number < 1 || static_cast<size_t>(number) > fields.size()) return {};
  return fields[static_cast<size_t>(number) - 1];
}

std::vector<CsvRecord> split_csv(std::string_view text, std::optional<Dialect> dialect) {
  LineReader lines(text);
  CsvLine split;
  std::vector<CsvRecord> records;
  std::string_view line;
  while (lines.next(line)) {
    if (is_blank_line(line)) continue;
    if (!dialect) dialect = Dialect::detect(line);
    split.split(line, lines.line_number(), *dialect);
    CsvRecord record{lines.line_number(), {}};
    for (int f = 1; f <= split.field_count(); ++f) record.fields.emplace_back(split.field(f));
    records.push_back(std::move(record));
  }
  return records;
}

std::string quoted_for_message(std::string_view field) {
  constexpr size_t longest = 40;
  std::string shown = "\"";
  size_t i = 0;
  while (i < field.size() && i < longest) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    char escaped[16];
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {  // would move the cursor or ring a bell
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
      ++i;
    } else if (c < 0x80) {
      shown += static_cast<char>(c);
      ++i;
    } else if (const Decoded decoded = decode_utf8(field, i); decoded.length == 0) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);  // no UTF-8
      shown += escaped;
      ++i;
    } else {
      if (is_invisible(decoded.code_point)) {
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(decoded.code_point));
        shown += escaped;
      } else {
        shown.append(field.substr(i, decoded.length));
      }
      i += decoded.length;
    }
  }
  if (i < field.size()) shown += "...";
  return shown + "\"";
}

}  // namespace quorvel::cli
