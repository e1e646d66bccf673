#pragma once
// The small words of a score: numbers, notes, effects and order entries.
// Each returns false when the word is not one of its kind.
#include <cstdint>
#include <string>

bool parse_number(const std::string& word, int low, int high, int& value);

// A note cell: "---" (nothing), "===" (key off), "Inn" (instrument change) or
// a pitch such as "A-4" or "C#5". Pitches are named by the pitch they sound.
enum class note_kind { none, key_off, instrument, pitch };
struct note_word {
  note_kind kind = note_kind::none;
  int value = 0;  // instrument number, or the note number (1 = C#0)
};
bool parse_note_word(const std::string& word, note_word& note, std::string& problem);

bool parse_effect_word(const std::string& word, uint8_t& effect, std::string& problem);

// An order entry: a pattern number, "end", "end*N" for N end marks, or "$hh".
bool parse_order_word(const std::string& word, uint8_t& value, int& repeat, std::string& problem);
