#pragma once
// An instrument as a score writes it: the chip's fields by name, for the
// modulator, the carrier and the channel, turned into the 12-byte record.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music/hsc_module.h"

struct operator_fields {
  int line = 0;
  int multiplier = 0, level = 0, key_scale = 0, attack = 0, decay = 0, sustain = 0, release = 0,
      wave = 0;
  bool hold = false, vibrato = false, tremolo = false, key_scale_rate = false;
};

struct instrument_fields {
  int number = 0;
  int line = 0;
  int feedback = 0, fine_tune = 0;
  bool additive = false;
  operator_fields modulator, carrier;
};

// Sets the fields named in words ("mult=1", "attack=15", ...). Returns false
// with a description of the first word that is not right.
bool parse_operator_words(const std::vector<std::string>& words, operator_fields& op,
                          std::string& problem);
bool parse_channel_words(const std::vector<std::string>& words, instrument_fields& instrument,
                         std::string& problem);

std::array<uint8_t, hsc_instrument_size> instrument_record(const instrument_fields& instrument);
