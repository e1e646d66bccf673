#include "converters/score_compiler/instrument_fields.h"

#include "converters/score_compiler/score_words.h"

namespace {
struct number_field {
  const char* name;
  int high;
  int operator_fields::*member;
};

const number_field operator_numbers[] = {
    {"mult", 15, &operator_fields::multiplier}, {"level", 63, &operator_fields::level},
    {"ksl", 3, &operator_fields::key_scale},    {"attack", 15, &operator_fields::attack},
    {"decay", 15, &operator_fields::decay},     {"sustain", 15, &operator_fields::sustain},
    {"release", 15, &operator_fields::release}, {"wave", 3, &operator_fields::wave},
};

struct switch_field {
  const char* name;
  bool operator_fields::*member;
};

const switch_field operator_switches[] = {
    {"hold", &operator_fields::hold},
    {"vibrato", &operator_fields::vibrato},
    {"tremolo", &operator_fields::tremolo},
    {"ksr", &operator_fields::key_scale_rate},
};

// Fields without a sensible default: a forgotten attack would leave the
// instrument silent without a word.
const char* const required_operator_fields[] = {"mult",  "level",   "attack",
                                                "decay", "sustain", "release"};

bool split_field(const std::string& word, std::string& name, std::string& value,
                 std::string& problem) {
  size_t equals = word.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == word.size()) {
    problem = "'" + word + "' is not a field (write name=value)";
    return false;
  }
  name = word.substr(0, equals);
  value = word.substr(equals + 1);
  return true;
}

bool set_operator_field(const std::string& name, const std::string& value, operator_fields& op,
                        std::string& problem) {
  for (const number_field& field : operator_numbers) {
    if (name != field.name) continue;
    if (parse_number(value, 0, field.high, op.*field.member)) return true;
    problem = name + " must be 0 to " + std::to_string(field.high) + ", not '" + value + "'";
    return false;
  }
  for (const switch_field& field : operator_switches) {
    if (name != field.name) continue;
    if (value == "on" || value == "off") {
      op.*field.member = value == "on";
      return true;
    }
    problem = name + " must be on or off, not '" + value + "'";
    return false;
  }
  problem = "'" + name + "' is not an operator field";
  return false;
}

// The module stores key-scale levels 1 and 3 exchanged for every level the
// player writes through its own coding, so the score names the chip's value.
int stored_key_scale(int chip_value) {
  return chip_value == 1 ? 3 : chip_value == 3 ? 1 : chip_value;
}

uint8_t character_byte(const operator_fields& op) {
  return static_cast<uint8_t>((op.tremolo << 7) | (op.vibrato << 6) | (op.hold << 5) |
                              (op.key_scale_rate << 4) | op.multiplier);
}

uint8_t level_byte(const operator_fields& op, bool coded) {
  int key_scale = coded ? stored_key_scale(op.key_scale) : op.key_scale;
  return static_cast<uint8_t>((key_scale << 6) | op.level);
}
}  // namespace

bool parse_operator_words(const std::vector<std::string>& words, operator_fields& op,
                          std::string& problem) {
  std::vector<std::string> seen;
  for (size_t i = 1; i < words.size(); ++i) {
    std::string name, value;
    if (!split_field(words[i], name, value, problem)) return false;
    if (!set_operator_field(name, value, op, problem)) return false;
    seen.push_back(name);
  }
  for (const char* required : required_operator_fields) {
    bool found = false;
    for (const std::string& name : seen) found = found || name == required;
    if (!found) {
      problem = words[0] + " needs " + required + "=";
      return false;
    }
  }
  return true;
}

bool parse_channel_words(const std::vector<std::string>& words, instrument_fields& instrument,
                         std::string& problem) {
  for (size_t i = 3; i < words.size(); ++i) {
    std::string name, value;
    if (!split_field(words[i], name, value, problem)) return false;
    bool ok = true;
    if (name == "feedback") {
      ok = parse_number(value, 0, 7, instrument.feedback);
      if (!ok) problem = "feedback must be 0 to 7, not '" + value + "'";
    } else if (name == "fine") {
      ok = parse_number(value, 0, 15, instrument.fine_tune);
      if (!ok) problem = "fine must be 0 to 15, not '" + value + "'";
    } else if (name == "connection") {
      ok = value == "fm" || value == "add";
      instrument.additive = value == "add";
      if (!ok) problem = "connection must be fm or add, not '" + value + "'";
    } else {
      ok = false;
      problem = "'" + name + "' is not an instrument field (feedback, connection, fine)";
    }
    if (!ok) return false;
  }
  return true;
}

std::array<uint8_t, hsc_instrument_size> instrument_record(const instrument_fields& instrument) {
  const operator_fields& car = instrument.carrier;
  const operator_fields& mod = instrument.modulator;
  std::array<uint8_t, hsc_instrument_size> record{};
  record[hsc_record_carrier_character] = character_byte(car);
  record[hsc_record_modulator_character] = character_byte(mod);
  record[hsc_record_carrier_level] = level_byte(car, true);
  record[hsc_record_modulator_level] = level_byte(mod, instrument.additive);
  record[hsc_record_carrier_attack_decay] = static_cast<uint8_t>((car.attack << 4) | car.decay);
  record[hsc_record_modulator_attack_decay] = static_cast<uint8_t>((mod.attack << 4) | mod.decay);
  record[hsc_record_carrier_sustain_release] =
      static_cast<uint8_t>((car.sustain << 4) | car.release);
  record[hsc_record_modulator_sustain_release] =
      static_cast<uint8_t>((mod.sustain << 4) | mod.release);
  record[hsc_record_feedback_connection] =
      static_cast<uint8_t>((instrument.feedback << 1) | (instrument.additive ? 1 : 0));
  record[hsc_record_carrier_wave] = static_cast<uint8_t>(car.wave);
  record[hsc_record_modulator_wave] = static_cast<uint8_t>(mod.wave);
  record[hsc_record_fine_tune] = static_cast<uint8_t>(instrument.fine_tune << 4);
  return record;
}
