// The module's entry points, called by the script (functions.js): a buffer
// to write a call block into, the call, and the last answer's parts, which
// stay valid until the next call. The script runs one call at a time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "web/call_block.h"
#include "web/calls.h"

namespace {

quorvel::web::Answer last_answer;

}  // namespace

extern "C" {

void* qv_alloc(int32_t bytes) { return bytes > 0 ? std::malloc(static_cast<size_t>(bytes)) : nullptr; }
void qv_free(void* block) { std::free(block); }

// The outcome (calls.h) of the call in `block`.
int32_t qv_call(const void* block, int32_t size) {
  using namespace quorvel::web;
  last_answer = Answer{};
  const std::optional<CallView> call =
      size > 0 ? read_call({static_cast<const std::byte*>(block), static_cast<size_t>(size)}) : std::nullopt;
  if (!call) {
    last_answer.error_number = 5;  // invalid procedure call: the script's fault, never the cells'
    last_answer.message = "the call block is malformed";
  } else {
    last_answer = answer(*call);
  }
  return static_cast<int32_t>(last_answer.outcome);
}

int32_t qv_rows() { return last_answer.rows; }
const uint8_t* qv_kinds() { return last_answer.kinds.data(); }
const double* qv_values() { return last_answer.values.data(); }
int32_t qv_error_number() { return last_answer.error_number; }
const char* qv_message() { return last_answer.message.c_str(); }

}  // extern "C"
