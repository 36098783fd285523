// The file of remembered font choices: any bytes are read without harm, and
// a record read back from the text written for it is the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "linux_desktop/font_choices_file.h"

namespace {

using linux_desktop::font_choices_file::Record;

bool Same(const Record &a, const Record &b) {
  if (a.version != b.version || a.variables != b.variables || a.stamps != b.stamps ||
      a.choices.size() != b.choices.size()) {
    return false;
  }
  for (size_t i = 0; i < a.choices.size(); ++i) {
    const auto &x = a.choices[i];
    const auto &y = b.choices[i];
    if (x.face_hex != y.face_hex || x.font.path != y.font.path || x.font.index != y.font.index ||
        x.font.has_cjk != y.font.has_cjk) {
      return false;
    }
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace linux_desktop::font_choices_file;
  std::optional<Record> record = Parse(std::string_view(reinterpret_cast<const char *>(data), size));
  if (record) {
    std::optional<Record> again = Parse(Format(*record));
    if (!again || !Same(*record, *again)) {
      abort();
    }
  }
  return 0;
}
