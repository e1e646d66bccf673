#include "tools/intro_record/options.h"

#include <getopt.h>

#include <string_view>

#include "tools/common/command_line.h"
#include "tools/common/option_error.h"
#include "tools/common/whole_number.h"
#include "tools/intro_record/intro_record_help.h"

namespace {
constexpr const char* program = "intro-record";

// Long options without a one-letter form have codes from 256 on.
enum option_code {
  keys_option = 256,
  trace_option,
  wav_option,
  opl_log_option,
  limit_option,
  export_option,
  version_option,
  picture_option,  // the picture outputs' options, told apart by name
};

const option long_options[] = {
    {"keys", required_argument, nullptr, keys_option},
    {"trace", required_argument, nullptr, trace_option},
    {"wav", required_argument, nullptr, wav_option},
    {"opl-log", required_argument, nullptr, opl_log_option},
    {"limit", required_argument, nullptr, limit_option},
    {"export-assets", required_argument, nullptr, export_option},
    {"video", required_argument, nullptr, picture_option},
    {"lossless", no_argument, nullptr, picture_option},
    {"png-dir", required_argument, nullptr, picture_option},
    {"snapshot", required_argument, nullptr, picture_option},
    {"scale", required_argument, nullptr, picture_option},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

bool parse_count(std::string_view text, long& value) { return parse_whole_number(text, value, 12); }

bool parse_key_list(std::string_view list, std::vector<long>& keys) {
  keys.clear();
  while (true) {
    size_t comma = list.find(',');
    long n;
    if (!parse_count(list.substr(0, comma), n)) return false;
    keys.push_back(n);
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

bool fail(const char* what, const char* value) { return option_error(program, what, value); }

bool parse_one(int code, int index, int argc, char** argv, record_options& options) {
  const char* value = optarg;
  switch (code) {
    case 'h': print_help_and_exit(program, intro_record_help);
    case version_option: print_version_and_exit(program);
    case keys_option:
      if (!parse_key_list(value, options.keys))
        return fail("--keys wants comma-separated whole numbers >= 0, got", value);
      options.keys_given = true;
      return true;
    case trace_option: return take_file_name(program, "--trace", value, options.trace_path);
    case wav_option: return take_file_name(program, "--wav", value, options.wav_path);
    case opl_log_option: return take_file_name(program, "--opl-log", value, options.opl_log_path);
    case limit_option:
      if (!parse_count(value, options.limit) || options.limit == 0)
        return fail("--limit wants a whole number > 0, got", value);
      return true;
    case export_option:
      if (!*value) return fail("--export-assets wants a directory, got", "\"\"");
      options.export_dir = value;
      return true;
    case picture_option: {
      // --snapshot N FILE takes the argument after its value as well.
      std::string_view name = long_options[index].name;
      const char* second = nullptr;
      if (name == "snapshot") {
        if (optind >= argc) return fail("missing value after", "--snapshot");
        second = argv[optind++];
      }
      return parse_picture_option(name, value, second, options.pictures);
    }
    default: return complain_about_option(program, code, argv, long_options);
  }
}

// Standard output carries at most one of the outputs.
bool check_standard_output(const record_options& options) {
  int outputs = is_standard_stream(options.trace_path) + is_standard_stream(options.wav_path) +
                is_standard_stream(options.opl_log_path);
  if (outputs > 1)
    return fail("only one output can go to standard output", "name a file for the others");
  return true;
}
}  // namespace

bool parse_record_options(int argc, char** argv, record_options& options) {
  optind = 0;  // glibc starts afresh, so that a process can parse more than once
  opterr = 0;
  int code, index = -1;
  while ((code = getopt_long(argc, argv, ":h", long_options, &index)) != -1) {
    if (!parse_one(code, index, argc, argv, options)) return false;
    index = -1;
  }
  if (optind < argc) return fail("no arguments are taken besides the options, got", argv[optind]);
  return check_standard_output(options);
}
