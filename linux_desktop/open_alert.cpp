/*
 * Carries an open message box through one SDL hint. AnnounceAlert packs the window ID, the OK
 * button's rectangle and three texts into a separator-joined string, set with override priority.
 * WithdrawAlert sets the hint empty. ReadAlert splits the value back into exactly five fields, and
 * yields nothing on an empty or malformed value.
 */
#include "linux_desktop/open_alert.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace linux_desktop {

void AnnounceAlert(const OpenAlert &alert) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%u%c%d,%d,%d,%d", static_cast<unsigned>(alert.window), kOpenBoxSeparator,
                alert.button.x, alert.button.y, alert.button.w, alert.button.h);
  std::string value = numbers;
  for (const std::string *field : {&alert.title, &alert.text, &alert.button_text}) {
    value += kOpenBoxSeparator;
    for (char c : *field) {
      // Separator characters inside a text are dropped, so each text stays one field and ReadAlert
      // still finds five; a title holding the separator arrives without it.
      if (c != kOpenBoxSeparator) value += c;
    }
  }
  // Over anything the environment says for the hint, which would otherwise
  // win over a hint set in the ordinary way.
  SDL_SetHintWithPriority(kOpenBoxHint, value.c_str(), SDL_HINT_OVERRIDE);
}

void WithdrawAlert() { SDL_SetHintWithPriority(kOpenBoxHint, "", SDL_HINT_OVERRIDE); }

std::optional<OpenAlert> ReadAlert(const char *hint_value) {
  if (hint_value == nullptr || *hint_value == '\0') {
    return std::nullopt;
  }
  std::vector<std::string> fields;
  std::string_view rest = hint_value;
  for (;;) {
    size_t end = rest.find(kOpenBoxSeparator);
    fields.emplace_back(rest.substr(0, end));
    // A value with no separator still yields one field, which then fails the check for five
    // fields.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  OpenAlert alert;
  unsigned window = 0;
  if (fields.size() != 5 || std::sscanf(fields[0].c_str(), "%u", &window) != 1 ||
      std::sscanf(fields[1].c_str(), "%d,%d,%d,%d", &alert.button.x, &alert.button.y, &alert.button.w,
                  &alert.button.h) != 4) {
    return std::nullopt;
  }
  alert.window = window;
  alert.title = fields[2];
  alert.text = fields[3];
  alert.button_text = fields[4];
  return alert;
}

} // namespace linux_desktop
