/*
 * Decides, with no call to X, what the clipboard keeper writes and replies for one selection
 * request, and turns the held UTF-8 into Latin-1 for STRING. AnswerRequest picks the data by
 * target and returns an Answer that the caller turns into one property write and a
 * SelectionNotify; an Answer left at its defaults is a refusal, naming None.
 */
#include "app/linux/keeper/selection_answer.h"

namespace keeper {

Answer AnswerRequest(const Request &request, const Atoms &atoms, const HeldText &text, size_t most_bytes) {
  Answer answer;
  const XAtom property = request.property != kNone ? request.property : request.target;
  // Another selection, or neither a property nor a target, is refused before any data is chosen.
  if (request.selection != atoms.clipboard || property == kNone) {
    return answer;
  }
  if (request.target == atoms.targets) {
    answer.targets[0] = atoms.targets;
    answer.targets[1] = atoms.utf8_string;
    answer.targets[2] = atoms.string;
    answer.targets[3] = atoms.text;
    answer.type = atoms.atom;
    answer.format = 32;
    answer.count = 4;
  } else if (request.target == atoms.utf8_string || request.target == atoms.text) {
    // TEXT leaves the encoding to the owner.
    answer.type = atoms.utf8_string;
    answer.text = text.utf8;
    answer.count = text.utf8_length;
  } else if (request.target == atoms.string && text.latin1_length >= 0) {
    answer.type = atoms.string;
    answer.text = text.latin1;
    answer.count = static_cast<size_t>(text.latin1_length);
  } else {
    return answer;
  }
  // Bytes on the wire: TARGETS is 4 atoms of 4 bytes, 16. A text too long for one request is
  // refused whole, with a fresh Answer, never cut.
  if (answer.count * (answer.format / 8) >= most_bytes) {
    return Answer{};
  }
  answer.write = true;
  answer.property = property;
  answer.reply_property = property;
  return answer;
}

long Latin1Of(const char *utf8, size_t length, char *out) {
  // One byte below 0x80 as it is, two bytes 110000xx 10yyyyyy as the byte
  // xxyyyyyy; anything else is beyond Latin-1.
  long written = 0;
  for (size_t i = 0; i < length; ++i) {
    unsigned char byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      out[written++] = static_cast<char>(byte);
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < length &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      // For example é, C3 A9, gives (0x03 << 6) | 0x29 = 0xE9.
      out[written++] = static_cast<char>(((byte & 0x03) << 6) | (utf8[i + 1] & 0x3F));
      ++i;
    } else {
      return -1;
    }
  }
  return written;
}

} // namespace keeper
