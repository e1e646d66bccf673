#include "converters/common/text_values.h"

#include "assets/closing_lines.h"

text_values closing_line_values() {
  return {
      {"advert_line", std::string(closing_advert) + dial_in_number},
      {"credit_line", closing_credit},
      {"contact_line", std::string(closing_contact) + contact_address},
      {"dial_in_number", dial_in_number},
      {"contact_address", contact_address},
  };
}

bool add_text_values(int count, char** settings, text_values& values, std::string& error) {
  for (int i = 0; i < count; ++i) {
    std::string setting = settings[i];
    size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0) {
      error = "not NAME=VALUE: " + setting;
      return false;
    }
    values[setting.substr(0, equals)] = setting.substr(equals + 1);
  }
  return true;
}
