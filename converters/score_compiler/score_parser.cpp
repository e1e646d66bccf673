/*
 * Works through the text one line at a time, choosing a reader by the line's first word or,
 * failing that, by the section still open. The shared parser state carries the line number for
 * complaints, the instrument being gathered and the pattern and row reached, while results go
 * straight into the caller's score. An instrument spans several lines, so it is held back and
 * stored only when the next section opens or the text ends. A bad line draws a complaint and
 * reading goes on, so one run can report many mistakes.
 */
#include "converters/score_compiler/score_parser.h"

#include <optional>
#include <sstream>

#include "converters/score_compiler/instrument_fields.h"
#include "converters/score_compiler/score_words.h"

namespace {
enum class section { none, instrument, order, pattern };

struct parser {
  score& result;
  diagnostics& problems;
  section current = section::none;
  int line = 0;
  // Empty while no instrument is open: start_instrument fills it and finish_instrument clears it.
  std::optional<instrument_fields> instrument;
  int pattern = -1;
  // A row must exceed this, so -1 lets a pattern begin at row 0.
  int last_row = -1;

  void complain(const std::string& text) { problems.add(line, text); }
};

// Cuts the line at the first ';' and splits the rest on white space. A lone '|' is dropped, so "00
// C-4 ... | A-4 ..." gives five words, but a bar touching other characters stays in its word.
std::vector<std::string> words_of(const std::string& text) {
  std::string kept = text.substr(0, text.find(';'));
  std::istringstream stream(kept);
  std::vector<std::string> words;
  std::string word;
  while (stream >> word)
    if (word != "|") words.push_back(word);
  return words;
}

// Does nothing when no instrument is open, so it can be called before any section. An instrument
// lacking an operator line draws a complaint but is stored all the same, which lets a later
// duplicate be noticed.
void finish_instrument(parser& p) {
  if (!p.instrument) return;
  const instrument_fields& fields = *p.instrument;
  if (fields.modulator.line == 0 || fields.carrier.line == 0)
    p.problems.add(fields.line, "instrument " + std::to_string(fields.number) +
                                    " needs a modulator line and a carrier line");
  score_instrument& slot = p.result.instruments[fields.number];
  slot.defined = true;
  slot.line = fields.line;
  slot.bytes = instrument_record(fields);
  p.instrument.reset();
}

void start_instrument(parser& p, const std::vector<std::string>& words) {
  int number = 0;
  if (words.size() < 3 || !parse_number(words[1], 0, instrument_count - 1, number)) {
    p.complain(
        "write 'instrument N name [feedback=F] [connection=fm|add] [fine=T]' with N 0 to 127");
    return;
  }
  // read_line has already stored the instrument before this one, so a number repeated straight
  // away is caught here too.
  if (p.result.instruments[number].defined) {
    p.complain("instrument " + std::to_string(number) + " is already defined at line " +
               std::to_string(p.result.instruments[number].line));
    return;
  }
  instrument_fields fields;
  fields.number = number;
  fields.line = p.line;
  std::string problem;
  if (!parse_channel_words(words, fields, problem)) {
    p.complain(problem);
    return;
  }
  p.instrument = fields;
  p.current = section::instrument;
}

void read_operator(parser& p, const std::vector<std::string>& words) {
  if (p.current != section::instrument || !p.instrument) {
    p.complain("'" + words[0] + "' belongs right after an instrument line");
    return;
  }
  operator_fields& op = words[0] == "modulator" ? p.instrument->modulator : p.instrument->carrier;
  if (op.line != 0) {
    p.complain("this instrument already has a " + words[0] + " line");
    return;
  }
  std::string problem;
  if (!parse_operator_words(words, op, problem)) p.complain(problem);
  // Marked as given even when its words were bad, so finish_instrument does not also complain that
  // the line is missing.
  op.line = p.line;
}

// Starts at word 1 on the "order" line, to pass over the keyword, and at word 0 on the lines that
// continue the list.
void read_order_words(parser& p, const std::vector<std::string>& words, size_t first) {
  for (size_t i = first; i < words.size(); ++i) {
    uint8_t value = 0;
    int repeat = 1;
    std::string problem;
    if (!parse_order_word(words[i], value, repeat, problem)) {
      p.complain(problem);
      continue;
    }
    // "end*3" adds three entries, all pointing at the same score line.
    for (int k = 0; k < repeat; ++k) p.result.order.push_back({value, p.line});
  }
}

void start_order(parser& p, const std::vector<std::string>& words) {
  // Lines count from 1, so 0 can stand for a list not yet given.
  if (p.result.order_line != 0) {
    p.complain("the order list is already given at line " + std::to_string(p.result.order_line));
    return;
  }
  p.result.order_line = p.line;
  p.current = section::order;
  read_order_words(p, words, 1);
}

void start_pattern(parser& p, const std::vector<std::string>& words) {
  int number = 0;
  if (words.size() < 2 || words.size() > 3 ||
      !parse_number(words[1], 0, pattern_limit - 1, number)) {
    p.complain("write 'pattern N [name]' with N 0 to 127");
    // Closing the section keeps the rows below a rejected header out of the pattern read before
    // it.
    p.current = section::none;
    return;
  }
  score_pattern& pattern = p.result.patterns[number];
  if (pattern.defined) {
    p.complain("pattern " + std::to_string(number) + " is already defined at line " +
               std::to_string(pattern.line));
    p.current = section::none;
    return;
  }
  pattern.defined = true;
  pattern.line = p.line;
  p.pattern = number;
  p.last_row = -1;
  p.current = section::pattern;
}

// The event is written only once both words have parsed, so a bad cell keeps its initial zeros.
bool read_cell(parser& p, const std::string& note_text, const std::string& effect_text,
               score_event& event) {
  note_word note;
  uint8_t effect = 0;
  std::string problem;
  if (!parse_note_word(note_text, note, problem) ||
      !parse_effect_word(effect_text, effect, problem)) {
    p.complain(problem);
    return false;
  }
  if (note.kind == note_kind::instrument) {
    if (effect_text != "...") {
      p.complain("an instrument change (" + note_text + ") takes no effect; write ... after it");
      return false;
    }
    // An instrument change stores its number in the effect byte, which is why the cell has no room
    // for an effect: I05 puts 5 there.
    event = {hsc_instrument_note, static_cast<uint8_t>(note.value)};
    return true;
  }
  uint8_t note_byte = note.kind == note_kind::key_off ? hsc_key_off_note
                      : note.kind == note_kind::pitch ? static_cast<uint8_t>(note.value)
                                                      : 0;
  event = {note_byte, effect};
  return true;
}

void read_row(parser& p, const std::vector<std::string>& words) {
  int row = 0;
  if (!parse_number(words[0], 0, pattern_rows - 1, row)) {
    p.complain("'" + words[0] + "' is not a row number (0 to 63)");
    return;
  }
  if (row <= p.last_row) {
    p.complain("row " + std::to_string(row) + " comes after row " + std::to_string(p.last_row) +
               "; rows go in rising order");
    return;
  }
  // Recorded before the width check, so the rows after a malformed one are still held to rising
  // order.
  p.last_row = row;
  if (words.size() != 1 + 2 * channel_count) {
    p.complain("row " + std::to_string(row) + " has " + std::to_string(words.size() - 1) +
               " words after its number; a row has 9 cells of a note and an effect, 18 words");
    return;
  }
  score_pattern& pattern = p.result.patterns[p.pattern];
  pattern.row_lines[row] = p.line;
  // Word 0 is the row number, so channel 2 reads words 5 and 6. A failed cell does not stop the
  // others from being checked.
  for (int channel = 0; channel < channel_count; ++channel)
    read_cell(p, words[1 + 2 * channel], words[2 + 2 * channel], pattern.rows[row][channel]);
}

void read_line(parser& p, const std::vector<std::string>& words) {
  const std::string& first = words[0];
  // Only a word that opens a section ends the instrument; modulator and carrier lines must still
  // find it open.
  if (first == "instrument" || first == "order" || first == "pattern") finish_instrument(p);
  if (first == "instrument") return start_instrument(p, words);
  if (first == "modulator" || first == "carrier") return read_operator(p, words);
  if (first == "order") return start_order(p, words);
  if (first == "pattern") return start_pattern(p, words);
  if (p.current == section::order) return read_order_words(p, words, 0);
  if (p.current == section::pattern) return read_row(p, words);
  p.complain("'" + first +
             "' starts no known line (instrument, modulator, carrier, order, pattern or a row)");
}
}  // namespace

bool parse_score(const std::string& text, score& result, diagnostics& problems) {
  parser p{result, problems, section::none, 0, {}};
  // Success is judged by complaints added during this call, so ones already in the list do not
  // count against the text.
  size_t errors_before = problems.messages.size();
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    ++p.line;
    std::vector<std::string> words = words_of(line);
    if (!words.empty()) read_line(p, words);
  }
  // No section word follows the last instrument when it ends the text, so it is stored here.
  finish_instrument(p);
  return problems.messages.size() == errors_before;
}
