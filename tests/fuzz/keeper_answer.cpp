// The clipboard keeper's answer to a selection request: whatever another
// client asks, and whatever text the keeper holds, it writes only the text
// or its targets, within the text's bytes and the request's size, into the
// property it replies with.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/linux/keeper/selection_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider input(data, size);
  const keeper::Atoms atoms{100, 101, 102, 103, 31, 4};
  // Atoms from a few that matter and any others.
  auto atom = [&input]() -> keeper::XAtom {
    static const keeper::XAtom known[] = {0, 1, 4, 31, 100, 101, 102, 103};
    return input.ConsumeBool() ? known[input.ConsumeIntegralInRange<size_t>(0, 7)]
                               : input.ConsumeIntegral<keeper::XAtom>();
  };
  keeper::Request request{atom(), atom(), atom()};
  size_t most_bytes = input.ConsumeIntegralInRange<size_t>(0, 1 << 16);
  std::string utf8 = input.ConsumeRemainingBytesAsString();
  std::vector<char> latin1(utf8.size() + 1);
  long latin1_length = keeper::Latin1Of(utf8.data(), utf8.size(), latin1.data());
  if (latin1_length > static_cast<long>(utf8.size())) {
    abort();
  }
  keeper::HeldText held{utf8.data(), utf8.size(), latin1.data(), latin1_length};
  keeper::Answer answer = keeper::AnswerRequest(request, atoms, held, most_bytes);
  const keeper::XAtom property = request.property != 0 ? request.property : request.target;
  if (answer.reply_property != (answer.write ? property : 0) || (answer.write && property == 0) ||
      (answer.write && request.selection != atoms.clipboard)) {
    abort();
  }
  if (answer.write) {
    size_t bytes = answer.count * (answer.format == 32 ? sizeof(unsigned long) : 1);
    if (answer.count * (answer.format / 8) >= most_bytes) {
      abort();
    }
    // Every byte written is read here, so the sanitizer sees one out of bounds.
    std::vector<unsigned char> copy(bytes);
    if (bytes != 0) {
      memcpy(copy.data(), answer.Data(), bytes);
    }
  }
  return 0;
}
