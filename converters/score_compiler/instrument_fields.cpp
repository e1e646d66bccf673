#include "converters/score_compiler/instrument_fields.h"

#include "converters/score_compiler/score_words.h"
#include "music/hsc_engine.h"

namespace {
// Each takes the values of the chip's field it goes to.
struct number_field {
  const char* name;
  opl2_field chip_field;
  int operator_fields::*member;
};

const number_field operator_numbers[] = {
    {"mult", opl2_multiple, &operator_fields::multiplier},
    {"level", opl2_total_level, &operator_fields::level},
    {"ksl", opl2_ksl, &operator_fields::key_scale},
    {"attack", opl2_attack_rate, &operator_fields::attack},
    {"decay", opl2_decay_rate, &operator_fields::decay},
    {"sustain", opl2_sustain_level, &operator_fields::sustain},
    {"release", opl2_release_rate, &operator_fields::release},
    {"wave", opl2_waveform, &operator_fields::wave},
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
    int high = opl2_largest(field.chip_field);
    if (parse_number(value, 0, high, op.*field.member)) return true;
    problem = name + " must be 0 to " + std::to_string(high) + ", not '" + value + "'";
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

uint8_t character_byte(const operator_fields& op) {
  return static_cast<uint8_t>(
      opl2_put(opl2_lfo_am_enable, op.tremolo) | opl2_put(opl2_lfo_pm_enable, op.vibrato) |
      opl2_put(opl2_eg_sustain, op.hold) | opl2_put(opl2_ksr, op.key_scale_rate) |
      opl2_put(opl2_multiple, op.multiplier));
}

// The score names the level the chip is to get; the byte stored is the one
// the player turns into it, given the rest of the record.
uint8_t level_byte(const operator_fields& op, const uint8_t* record, bool carrier) {
  auto chip_value =
      static_cast<uint8_t>(opl2_put(opl2_ksl, op.key_scale) | opl2_put(opl2_total_level, op.level));
  return hsc_level_faded(record, carrier) ? hsc_exchanged_key_scale(chip_value) : chip_value;
}

uint8_t attack_decay_byte(const operator_fields& op) {
  return static_cast<uint8_t>(opl2_put(opl2_attack_rate, op.attack) |
                              opl2_put(opl2_decay_rate, op.decay));
}

uint8_t sustain_release_byte(const operator_fields& op) {
  return static_cast<uint8_t>(opl2_put(opl2_sustain_level, op.sustain) |
                              opl2_put(opl2_release_rate, op.release));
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
      int high = opl2_largest(opl2_feedback);
      ok = parse_number(value, 0, high, instrument.feedback);
      if (!ok) problem = "feedback must be 0 to " + std::to_string(high) + ", not '" + value + "'";
    } else if (name == "fine") {
      ok = parse_number(value, 0, hsc_largest_fine_tune, instrument.fine_tune);
      if (!ok)
        problem =
            "fine must be 0 to " + std::to_string(hsc_largest_fine_tune) + ", not '" + value + "'";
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
  record[hsc_record_carrier_attack_decay] = attack_decay_byte(car);
  record[hsc_record_modulator_attack_decay] = attack_decay_byte(mod);
  record[hsc_record_carrier_sustain_release] = sustain_release_byte(car);
  record[hsc_record_modulator_sustain_release] = sustain_release_byte(mod);
  record[hsc_record_feedback_connection] =
      static_cast<uint8_t>(opl2_put(opl2_feedback, instrument.feedback) |
                           opl2_put(opl2_algorithm, instrument.additive ? 1 : 0));
  record[hsc_record_carrier_level] = level_byte(car, record.data(), true);
  record[hsc_record_modulator_level] = level_byte(mod, record.data(), false);
  record[hsc_record_carrier_wave] = opl2_put(opl2_waveform, car.wave);
  record[hsc_record_modulator_wave] = opl2_put(opl2_waveform, mod.wave);
  record[hsc_record_fine_tune] = hsc_fine_tune_byte(instrument.fine_tune);
  return record;
}
