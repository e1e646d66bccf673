/*
 * Turns single words of a score into the numbers and bytes the module uses. Notes and order
 * entries try their fixed spellings first and then fall back to a pitch or a pattern number, while
 * effects are chosen by their first letter. Decimal numbers all pass through parse_number, which
 * holds them to a range. Where a parser takes a problem text, that text matters only when it
 * returns false.
 */
#include "converters/score_compiler/score_words.h"

#include <cctype>

#include "converters/score_compiler/score.h"

namespace {
bool all_digits(const std::string& text) {
  // Four digits at most keep std::stoi in parse_number from overflowing; an empty word or a sign
  // is refused as well.
  if (text.empty() || text.size() > 4) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool parse_hex_byte(const std::string& text, uint8_t& value) {
  if (text.size() != 2) return false;
  int result = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Either case of letter works: "1f" gives 1 * 16 + 15 = 31.
    result = result * 16 +
             (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  value = static_cast<uint8_t>(result);
  return true;
}

// Semitones above C for the natural notes, or -1 for any other character, lower case included.
// parse_pitch adds the sharp.
int pitch_class(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

// The player's table starts each block on C sharp (semitone 8 of block 4 is
// the A near 440 Hz), so a note number is simply 12 per octave plus the pitch
// class counted from C.
bool parse_pitch(const std::string& word, int& note, std::string& problem) {
  // The length is tested first, so the checks below can index all three characters.
  int letter = word.size() == 3 ? pitch_class(word[0]) : -1;
  if (letter < 0 || (word[1] != '-' && word[1] != '#') ||
      !std::isdigit(static_cast<unsigned char>(word[2]))) {
    problem = "'" + word + "' is not a note (write ---, ===, Inn or a pitch such as A-4 or C#5)";
    return false;
  }
  // E and B have no sharp in this notation; the message offers the natural that sounds the same,
  // F-4 for E#4 and C-5 for B#4.
  if (word[1] == '#' && (word[0] == 'E' || word[0] == 'B')) {
    problem = "'" + word + "' is not a note: write " + (word[0] == 'E' ? "F-" : "C-") +
              (word[0] == 'E' ? word.substr(2) : std::to_string(word[2] - '0' + 1)) + " instead";
    return false;
  }
  // A-4 gives 12 * 4 + 9 = 57, and C#5 gives 12 * 5 + 0 + 1 = 61.
  note = 12 * (word[2] - '0') + letter + (word[1] == '#' ? 1 : 0);
  // Only C-0 comes to 0, the byte that read_cell stores for a cell without a note.
  if (note < 1) {
    problem = "'" + word + "' is below the lowest note, C#0";
    return false;
  }
  if (note > hsc_last_note) {
    problem = "'" + word + "' is above the highest note the format has, C-8";
    return false;
  }
  return true;
}

// Sixteen levels pass, 0 to 60 in fours, so that dividing by 4 later loses nothing; 33 is refused.
bool parse_level(const std::string& digits, int& level) {
  return parse_number(digits, 0, 60, level) && level % 4 == 0;
}
}  // namespace

bool parse_number(const std::string& word, int low, int high, int& value) {
  if (!all_digits(word)) return false;
  // Read in base 10, so "08" is 8. The value is written even when it is out of range, so callers
  // must go by the result.
  value = std::stoi(word);
  return value >= low && value <= high;
}

bool parse_note_word(const std::string& word, note_word& note, std::string& problem) {
  if (word == "---") {
    note = {note_kind::none, 0};
    return true;
  }
  if (word == "===") {
    note = {note_kind::key_off, 0};
    return true;
  }
  // No pitch begins with I, so this test cannot take a note away from parse_pitch. Two digits
  // reach instruments 0 to 99.
  if (word.size() == 3 && word[0] == 'I') {
    int instrument = 0;
    if (!parse_number(word.substr(1), 0, 99, instrument)) {
      problem = "'" + word + "' is not an instrument change (write I followed by two digits)";
      return false;
    }
    note = {note_kind::instrument, instrument};
    return true;
  }
  int number = 0;
  if (!parse_pitch(word, number, problem)) return false;
  note = {note_kind::pitch, number};
  return true;
}

bool parse_effect_word(const std::string& word, uint8_t& effect, std::string& problem) {
  // Set in advance as the complaint for every plain failure; the amount and level cases replace it
  // with a narrower one.
  problem = "'" + word + "' is not an effect (write ..., BRK, Unn, Dnn, Vnn, Mnn, Cnn, Snn or $hh)";
  if (word == "...") {
    effect = hsc_no_effect;
    return true;
  }
  if (word == "BRK") {
    effect = hsc_effect_break;
    return true;
  }
  if (word.size() == 3 && word[0] == '$') return parse_hex_byte(word.substr(1), effect);
  if (word.size() != 3) return false;
  std::string digits = word.substr(1);
  int amount = 0;
  switch (word[0]) {
    case 'U':
    case 'D':
    case 'S':
      if (!parse_number(digits, 1, 16, amount)) {
        problem = "'" + word + "': the amount must be 01 to 16";
        return false;
      }
      // Amounts are written from 1 but stored from 0: S02 becomes hsc_effect_speed + 1, the value
      // effect_kind looks for.
      effect = static_cast<uint8_t>((word[0] == 'U'   ? hsc_effect_slide_up
                                     : word[0] == 'D' ? hsc_effect_slide_down
                                                      : hsc_effect_speed) +
                                    amount - 1);
      return true;
    case 'V':
    case 'M':
    case 'C':
      if (!parse_level(digits, amount)) {
        problem = "'" + word + "': a level is 00 to 60 in steps of 4";
        return false;
      }
      // Levels are stored in steps of 4, so V20 becomes hsc_effect_volume + 5.
      effect = static_cast<uint8_t>((word[0] == 'V'   ? hsc_effect_volume
                                     : word[0] == 'M' ? hsc_effect_modulator_level
                                                      : hsc_effect_carrier_level) +
                                    amount / 4);
      return true;
    default: return false;
  }
}

bool parse_order_word(const std::string& word, uint8_t& value, int& repeat, std::string& problem) {
  repeat = 1;
  problem = "'" + word + "' is not an order entry (write a pattern number, end, end*N or $hh)";
  if (word.size() == 3 && word[0] == '$') return parse_hex_byte(word.substr(1), value);
  // rfind at position 0 is a prefix test. "end*20" leaves "20" as the repeat count, and a bare
  // "end" keeps the count of 1.
  if (word == "end" || word.rfind("end*", 0) == 0) {
    value = hsc_order_end;
    return word == "end" || parse_number(word.substr(4), 1, order_length, repeat);
  }
  int pattern = 0;
  if (!parse_number(word, 0, pattern_limit - 1, pattern)) return false;
  value = static_cast<uint8_t>(pattern);
  return true;
}
