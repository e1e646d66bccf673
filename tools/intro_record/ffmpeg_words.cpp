#include "tools/intro_record/ffmpeg_words.h"

std::string first_line(const std::string& text) {
  size_t start = text.find_first_not_of("\r\n \t");
  if (start == std::string::npos) return "";
  size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool ffmpeg_finished_its_file(const std::string& said, std::string& error) {
  for (const char* failure : {"Error writing trailer", "Error closing file"}) {
    size_t at = said.find(failure);
    if (at == std::string::npos) continue;
    error = "ffmpeg could not finish the file: " + first_line(said.substr(at));
    return false;
  }
  return true;
}

std::string ffmpeg_failure(const std::string& how, const std::string& said) {
  std::string reason = first_line(said);
  return reason.empty() ? how : how + ": " + reason;
}
