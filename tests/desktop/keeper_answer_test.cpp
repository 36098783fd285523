// The clipboard keeper's answers to selection requests, without a display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/linux/keeper/selection_answer.h"

namespace {

using keeper::kNone;

// string and atom take the X protocol's predefined atom numbers (STRING is 31, ATOM is 4), as
// kPrimary below takes PRIMARY's 1; the rest are distinct numbers of the test's own, so any mix-up
// of two atoms shows in an assertion.
constexpr keeper::Atoms kAtoms{/*clipboard*/ 100, /*targets*/ 101, /*utf8_string*/ 102, /*text*/ 103,
                               /*string*/ 31,     /*atom*/ 4};
constexpr keeper::XAtom kPrimary = 1, kProperty = 200, kImage = 300;
// The byte limit handed to AnswerRequest; RefusesATextLongerThanARequestCarries shows it is
// strict: a text of exactly 1000 bytes is refused and one of 999 is written.
constexpr size_t kMostBytes = 1000;

// One request and the answer expected for it: when written is false, property and type are kNone,
// and the answer's reply_property must be kNone too, which is how a refusal is told apart.
struct Case {
  const char *what;
  keeper::Request request;
  bool latin1; // whether the held text has a Latin-1 form
  bool written;
  keeper::XAtom property; // written and replied
  keeper::XAtom type;
};

class KeeperAnswer : public testing::TestWithParam<Case> {};

// The held text is plain ASCII, so its Latin-1 form is the same bytes; a Latin-1 length of -1 with
// a null pointer marks a text that has no Latin-1 form.
TEST_P(KeeperAnswer, WritesWhatTheTargetAsksIntoTheNamedPropertyOrRefuses) {
  const Case &c = GetParam();
  const std::string utf8 = "FF8080FF";
  keeper::HeldText held{utf8.data(), utf8.size(), c.latin1 ? utf8.data() : nullptr,
                        c.latin1 ? static_cast<long>(utf8.size()) : -1};
  keeper::Answer answer = keeper::AnswerRequest(c.request, kAtoms, held, kMostBytes);
  EXPECT_EQ(c.written, answer.write) << c.what;
  EXPECT_EQ(c.written ? c.property : kNone, answer.reply_property) << c.what;
  if (!c.written) {
    return;
  }
  EXPECT_EQ(c.property, answer.property) << c.what;
  EXPECT_EQ(c.type, answer.type) << c.what;
  // A TARGETS answer is a list of 32-bit atoms, which Xlib keeps in unsigned longs, offered in
  // this order: TARGETS, UTF8_STRING, STRING, TEXT.
  if (c.type == kAtoms.atom) {
    ASSERT_EQ(32, answer.format);
    ASSERT_EQ(4u, answer.count);
    const unsigned long *offered = static_cast<const unsigned long *>(answer.Data());
    EXPECT_EQ(kAtoms.targets, offered[0]);
    EXPECT_EQ(kAtoms.utf8_string, offered[1]);
    EXPECT_EQ(kAtoms.string, offered[2]);
    EXPECT_EQ(kAtoms.text, offered[3]);
  } else {
    // Any text answer is 8-bit and carries the held bytes; because the text is ASCII, the Latin-1
    // bytes written for STRING compare equal to the UTF-8 string too.
    ASSERT_EQ(8, answer.format);
    EXPECT_EQ(utf8, std::string(static_cast<const char *>(answer.Data()), answer.count)) << c.what;
  }
}

// TEXT is always answered with type UTF8_STRING, so it needs no Latin-1 form, while STRING is
// refused without one; a request naming no property gets the target atom as its property; no
// target, a target not offered, or the PRIMARY selection are refused.
INSTANTIATE_TEST_SUITE_P(
    Requests, KeeperAnswer,
    testing::Values(
        Case{"UTF8_STRING",
             {kAtoms.clipboard, kAtoms.utf8_string, kProperty},
             true,
             true,
             kProperty,
             kAtoms.utf8_string},
        Case{"TEXT is UTF-8", {kAtoms.clipboard, kAtoms.text, kProperty}, false, true, kProperty, kAtoms.utf8_string},
        Case{"STRING", {kAtoms.clipboard, kAtoms.string, kProperty}, true, true, kProperty, kAtoms.string},
        Case{"STRING of a text beyond Latin-1",
             {kAtoms.clipboard, kAtoms.string, kProperty},
             false,
             false,
             kNone,
             kNone},
        Case{"TARGETS", {kAtoms.clipboard, kAtoms.targets, kProperty}, true, true, kProperty, kAtoms.atom},
        Case{"no property: the target is the property",
             {kAtoms.clipboard, kAtoms.utf8_string, kNone},
             true,
             true,
             kAtoms.utf8_string,
             kAtoms.utf8_string},
        Case{"TARGETS with no property",
             {kAtoms.clipboard, kAtoms.targets, kNone},
             true,
             true,
             kAtoms.targets,
             kAtoms.atom},
        Case{"neither target nor property", {kAtoms.clipboard, kNone, kNone}, true, false, kNone, kNone},
        Case{"a target not offered", {kAtoms.clipboard, kImage, kProperty}, true, false, kNone, kNone},
        Case{"a selection not held", {kPrimary, kAtoms.utf8_string, kProperty}, true, false, kNone, kNone}));

TEST(KeeperAnswer, RefusesATextLongerThanARequestCarries) {
  std::string utf8(kMostBytes, 'a');
  // Both lengths start at kMostBytes, so neither UTF8_STRING nor STRING may be written.
  keeper::HeldText held{utf8.data(), utf8.size(), utf8.data(), static_cast<long>(utf8.size())};
  for (keeper::XAtom target : {kAtoms.utf8_string, kAtoms.string}) {
    keeper::Answer answer = keeper::AnswerRequest({kAtoms.clipboard, target, kProperty}, kAtoms, held, kMostBytes);
    EXPECT_FALSE(answer.write);
    EXPECT_EQ(kNone, answer.reply_property);
  }
  // Only the lengths shrink, the pointers stay, so the held text becomes the first 999 bytes, one
  // under the limit.
  held.utf8_length = held.latin1_length = kMostBytes - 1;
  EXPECT_TRUE(keeper::AnswerRequest({kAtoms.clipboard, kAtoms.utf8_string, kProperty}, kAtoms, held, kMostBytes).write);
}

// Latin1Of returns the Latin-1 length, or -1 when any character is above U+00FF or the UTF-8 is
// malformed. For example, "café" plus a space and a no-break space is 8 UTF-8 bytes and 6 Latin-1
// bytes (C3 A9 becomes E9, C2 A0 becomes A0). A three-byte Chinese character, a cut-off C3, C3
// before "(", U+0100 (C4 80) and a lone continuation byte 80 all give -1.
TEST(KeeperLatin1, KeepsLatin1AndRefusesTheRest) {
  struct Text {
    std::string utf8;
    long latin1_length; // -1: none
    std::string latin1;
  };
  for (const Text &t : {Text{"8080FFFF", 8, "8080FFFF"}, Text{"", 0, ""},
                        Text{"caf\xC3\xA9 \xC2\xA0", 6, "caf\xE9 \xA0"}, Text{"\xE5\xA4\x8D", -1, ""},
                        Text{"\xC3", -1, ""}, Text{"\xC3(", -1, ""}, Text{"\xC4\x80", -1, ""}, Text{"\x80", -1, ""}}) {
    // A Latin-1 form is never longer than its UTF-8, so a buffer of the UTF-8 size always
    // suffices.
    std::string out(t.utf8.size(), '\0');
    long length = keeper::Latin1Of(t.utf8.data(), t.utf8.size(), out.data());
    EXPECT_EQ(t.latin1_length, length) << t.utf8;
    if (length >= 0) {
      EXPECT_EQ(t.latin1, out.substr(0, static_cast<size_t>(length))) << t.utf8;
    }
  }
}

} // namespace
