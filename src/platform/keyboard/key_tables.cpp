// SPDX-License-Identifier: MIT
// The key tables of the decoder.
#include "platform/keyboard/key_tables.h"

namespace kestrin::platform {
namespace {

// A named key and its PC scan code alone, with Shift, with Ctrl, with Alt.
// The PC reports Shift with the grey cursor keys as the plain key.
struct NamedKey {
  // The rows of kNamedKeys fill these by position, so the order plain, shift, ctrl, alt must stay
  // as it is.
  std::uint8_t plain, shift, ctrl, alt;
};
// Adds index to the F1 code of each of the four runs. An index of 9 gives 68, 93, 103 and 113 for
// F10; 10 would give 69, not F11's 133, so the index must stay within 0 to 9.
constexpr NamedKey function_key(int index) {
  auto at = [index](std::uint8_t first) { return static_cast<std::uint8_t>(first + index); };
  return {at(scan::kF1), at(scan::kShiftF1), at(scan::kCtrlF1), at(scan::kAltF1)};
}

// named() indexes this table directly with a Named value, so each row must sit at the position of
// its enumerator: kBegin is 10 and takes the Center row, kF1 is 11 and takes function_key(0). A
// key added to one must be added to the other at the same place.
constexpr NamedKey kNamedKeys[] = {
    {scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp},
    {scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown},
    {scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight},
    {scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    {scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    {scan::kPageUp, scan::kPageUp, scan::kCtrlPageUp, scan::kAltPageUp},
    {scan::kPageDown, scan::kPageDown, scan::kCtrlPageDown, scan::kAltPageDown},
    {scan::kInsert, scan::kInsert, scan::kCtrlInsert, scan::kAltInsert},
    {scan::kDelete, scan::kDelete, scan::kCtrlDelete, scan::kAltDelete},
    {scan::kCenter, scan::kCenter, scan::kCtrlCenter, scan::kUnknown},
    // F1-F10 are runs of ten; F11 and F12 have codes of their own.
    function_key(0),
    function_key(1),
    function_key(2),
    function_key(3),
    function_key(4),
    function_key(5),
    function_key(6),
    function_key(7),
    function_key(8),
    function_key(9),
    {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11},
    {scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12},
};

// Ties a terminfo name to a row of kNamedKeys and to the column that the modifier selects there.
struct TerminfoName {
  const char* name;
  Named which;
  Modifier modifier;
};
constexpr TerminfoName kTerminfoNames[] = {
    {"kich1", kInsert, Modifier::plain}, {"kdch1", kDelete, Modifier::plain},
    {"khome", kHome, Modifier::plain},   {"kend", kEnd, Modifier::plain},
    {"kcuu1", kUp, Modifier::plain},     {"kcud1", kDown, Modifier::plain},
    {"kcub1", kLeft, Modifier::plain},   {"kcuf1", kRight, Modifier::plain},
    {"knp", kPageDown, Modifier::plain}, {"kpp", kPageUp, Modifier::plain},
    {"kb2", kBegin, Modifier::plain},    {"kf1", kF1, Modifier::plain},
    {"kf2", kF2, Modifier::plain},       {"kf3", kF3, Modifier::plain},
    {"kf4", kF4, Modifier::plain},       {"kf5", kF5, Modifier::plain},
    {"kf6", kF6, Modifier::plain},       {"kf7", kF7, Modifier::plain},
    {"kf8", kF8, Modifier::plain},       {"kf9", kF9, Modifier::plain},
    {"kf10", kF10, Modifier::plain},     {"kf11", kF11, Modifier::plain},
    {"kf12", kF12, Modifier::plain},     {"kLFT5", kLeft, Modifier::ctrl},
    {"kRIT5", kRight, Modifier::ctrl},   {"kUP5", kUp, Modifier::ctrl},
    {"kDN5", kDown, Modifier::ctrl},     {"kHOM5", kHome, Modifier::ctrl},
    {"kEND5", kEnd, Modifier::ctrl},     {"kNXT5", kPageDown, Modifier::ctrl},
    {"kPRV5", kPageUp, Modifier::ctrl},  {"kIC5", kInsert, Modifier::ctrl},
    {"kDC5", kDelete, Modifier::ctrl},   {"kLFT", kLeft, Modifier::shift},
    {"kRIT", kRight, Modifier::shift},   {"kHOM", kHome, Modifier::shift},
    {"kEND", kEnd, Modifier::shift},     {"kIC", kInsert, Modifier::shift},
    {"kDC", kDelete, Modifier::shift},   {"kNXT", kPageDown, Modifier::shift},
    {"kPRV", kPageUp, Modifier::shift},
};

}  // namespace

// Takes 1 off the parameter to get the modifier bits, then reduces them to one modifier, since a
// PC scan code carries only one: Ctrl beats Alt or Meta, which beat Shift. Parameter 6 gives bits
// 5 (Shift and Ctrl) and so ctrl; 4 gives bits 3 and so alt. A parameter of 1 or less means plain.
Modifier modifier_from_parameter(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  if ((bits & 4) != 0) return Modifier::ctrl;
  if ((bits & (2 | 8)) != 0) return Modifier::alt;
  if ((bits & 1) != 0) return Modifier::shift;
  return Modifier::plain;
}

// The character is 0 in every result, which marks an extended key. There is no range check, so
// which must be one of the enumerators.
PcKey named(Named which, Modifier modifier) {
  const NamedKey& k = kNamedKeys[which];
  switch (modifier) {
    case Modifier::shift:
      return {0, k.shift};
    case Modifier::ctrl:
      return {0, k.ctrl};
    case Modifier::alt:
      return {0, k.alt};
    case Modifier::plain:
      break;
  }
  return {0, k.plain};
}

// Reduces the character to the unshifted key it is typed with on a US layout, then finds that
// key's Alt code. Both '!' and '1' give 120, and '?' becomes '/' and gives 53.
std::uint8_t alt_scan(std::uint8_t c) {
  static constexpr char kShifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  static constexpr char kBase[] = "1234567890-=[];'`\\,./";
  // The two strings pair up by index, so they must keep the same length and order. The loop runs
  // on after a match, which does no harm because no character of kBase also appears in kShifted.
  for (int i = 0; kShifted[i] != 0; ++i)
    if (c == static_cast<std::uint8_t>(kShifted[i])) c = static_cast<std::uint8_t>(kBase[i]);
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
  // Scan codes run on along each keyboard row, so a letter's code is its row's start plus its
  // position: 'g' is at 4 in the second row and gives 30 + 4 = 34. Ten letters and the ending zero
  // need the 11 columns.
  static constexpr char kRows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kRowStart[] = {scan::kAltQ, scan::kAltA, scan::kAltZ};
  for (int row = 0; row < 3; ++row)
    for (int i = 0; kRows[row][i] != 0; ++i)
      if (c == static_cast<std::uint8_t>(kRows[row][i]))
        return static_cast<std::uint8_t>(kRowStart[row] + i);
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(scan::kAlt1 + (c - '1'));
  switch (c) {
    case '0':
      return scan::kAlt0;
    case '-':
      return scan::kAltMinus;
    case '=':
      return scan::kAltEquals;
    case '[':
      return scan::kAltLeftBracket;
    case ']':
      return scan::kAltRightBracket;
    case ';':
      return scan::kAltSemicolon;
    case '\'':
      return scan::kAltQuote;
    case '`':
      return scan::kAltBackquote;
    case '\\':
      return scan::kAltBackslash;
    case ',':
      return scan::kAltComma;
    case '.':
      return scan::kAltPeriod;
    case '/':
      return scan::kAltSlash;
    // Space, control characters and bytes above 127 end up here.
    default:
      return scan::kUnknown;
  }
}

// Returns false for a number that is no key and leaves which untouched, so the caller may read
// which only after true.
bool tilde_key(int number, Named& which) {
  switch (number) {
    case 1:
    case 7:
      which = kHome;
      return true;
    case 2:
      which = kInsert;
      return true;
    case 3:
      which = kDelete;
      return true;
    case 4:
    case 8:
      which = kEnd;
      return true;
    case 5:
      which = kPageUp;
      return true;
    case 6:
      which = kPageDown;
      return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // F1-F5 follow one another in Named, so 15 gives kF1 + 4, which is kF5. The numbers skip 16
      // and 22, hence a separate base for F6-F10, where 21 gives kF6 + 4, which is kF10.
      which = static_cast<Named>(kF1 + number - 11);
      return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      which = static_cast<Named>(kF6 + number - 17);
      return true;
    case 23:
      which = kF11;
      return true;
    case 24:
      which = kF12;
      return true;
    default:
      return false;
  }
}

// Gives the key alone; a modifier in the sequence is worked out separately. As in tilde_key, which
// is set only when the result is true.
bool letter_key(std::uint8_t final_byte, Named& which) {
  switch (final_byte) {
    case 'A':
      which = kUp;
      return true;
    case 'B':
      which = kDown;
      return true;
    case 'C':
      which = kRight;
      return true;
    case 'D':
      which = kLeft;
      return true;
    case 'H':
      which = kHome;
      return true;
    case 'F':
      which = kEnd;
      return true;
    case 'E':
    case 'G':
      which = kBegin;
      return true;
    case 'P':
      which = kF1;
      return true;
    case 'Q':
      which = kF2;
      return true;
    case 'R':
      which = kF3;
      return true;
    case 'S':
      which = kF4;
      return true;
    default:
      return false;
  }
}

bool rxvt_arrow(std::uint8_t final_byte, Named& which) {
  if (final_byte < 'a' || final_byte > 'd') return false;
  // Relies on Named starting with up, down, right, left, the order of the letters a to d: 'c'
  // gives kUp + 2, which is kRight. Which modifier applies depends on the prefix before the
  // letter, so it is not decided here.
  which = static_cast<Named>(kUp + (final_byte - 'a'));
  return true;
}

// Keypad Enter and Shift+Tab are handled first because they have no row in kNamedKeys. Names are
// compared whole and by case, so kLFT (Shift) and kLFT5 (Ctrl) stay apart.
std::optional<PcKey> pc_key_of_terminfo(const std::string& name) {
  if (name == "kent") return ordinary(13);          // keypad Enter in keypad mode
  // Shares scan code 15 with Tab; character 0 instead of 9 tells the two apart.
  if (name == "kcbt") return PcKey{0, scan::kTab};  // Shift+Tab
  for (const TerminfoName& t : kTerminfoNames)
    if (name == t.name) return named(t.which, t.modifier);
  return std::nullopt;
}

// Keeps the order of the input, and two names with the same bytes both stay in the list.
KeyStrings key_strings_from_terminfo(const std::vector<TerminfoKey>& keys) {
  KeyStrings strings;
  for (const TerminfoKey& k : keys) {
    // Key strings win over the decoder's own forms, so a single byte here would take over a typed
    // character, and a lone Esc would match the start of other sequences. The size test comes
    // first, so bytes[0] is never read from an empty string.
    if (k.bytes.size() < 2 || k.bytes[0] != '\x1b') continue;
    if (std::optional<PcKey> key = pc_key_of_terminfo(k.name)) strings.push_back({k.bytes, *key});
  }
  return strings;
}

}  // namespace kestrin::platform
