// The score compiler refuses a score that breaks one of the song's facts,
// names the fact and the line, and writes nothing. Each case edits the real
// score in one place, so the fact it breaks is the only thing wrong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "music/hsc_engine.h"
#include "platform/opl2_registers.h"

namespace {
namespace fs = std::filesystem;

// A path as one word of a shell command, wherever the build lies.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct run_result {
  int status = -1;
  std::string errors;
};

run_result compile(const std::string& score_text, const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work);
  std::ofstream(work / "song.score", std::ios::binary) << score_text;
  std::string command = quoted(SCORE_COMPILER) + " " + quoted(work / "song.score") + " --cpp " +
                        quoted(work / "out.cpp") + " --hsc " + quoted(work / "out.hsc") + " 2> " +
                        quoted(work / "errors.txt");
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(work / "errors.txt")};
}

// Edits of the real score. Each fails the test if its target is gone, so a
// rewritten score cannot quietly make a case meaningless.
std::string replace_first(const std::string& text, const std::string& pattern,
                          const std::string& by) {
  std::smatch found;
  if (!std::regex_search(text, found, std::regex(pattern))) {
    ADD_FAILURE() << "the score no longer contains " << pattern;
    return text;
  }
  return found.prefix().str() + found.format(by) + found.suffix().str();
}

std::string replace_all(const std::string& text, const std::string& pattern,
                        const std::string& by) {
  std::string edited = std::regex_replace(text, std::regex(pattern), by);
  if (edited == text) ADD_FAILURE() << "the score no longer contains " << pattern;
  return edited;
}

const char* const extra_instrument_2 =
    "\ninstrument 2 extra feedback=0 connection=fm\n"
    "  modulator mult=1 level=63 attack=15 decay=4 sustain=4 release=4\n"
    "  carrier   mult=1 level=0  attack=15 decay=4 sustain=4 release=4\n";

const char* const extra_pattern =
    "\npattern 11 extra\n"
    "00  --- ... --- ... --- ... --- ... --- ... --- ... --- ... --- ... --- ...\n";

struct bad_score {
  const char* name;
  std::string (*edit)(const std::string&);
  const char* complaint;
  bool names_a_line;
};

// The first note cell of a row line, with the row number kept.
const char* const first_note = R"((\n\d\d +)[A-G][-#]\d)";

const bad_score bad_scores[] = {
    {"note_above_85", [](const std::string& s) { return replace_first(s, first_note, "$1D-7"); },
     "note 86 is above the song's highest note, 85", true},
    {"instrument_2_defined", [](const std::string& s) { return s + extra_instrument_2; },
     "instrument 2 must stay blank", true},
    {"twelve_patterns", [](const std::string& s) { return s + extra_pattern; },
     "the song must have 11 patterns (0 to 10); the score has 12", true},
    {"carrier_level_effect",
     [](const std::string& s) { return replace_first(s, R"(V\d\d)", "C08"); },
     "effect 0xA2 is not one the song uses", true},
    {"raw_speed_effect",
     [](const std::string& s) { return replace_first(s, R"((\n01  \S+ )\.\.\.)", "$1$$05"); },
     "effect 0x05 is not one the song uses", true},
    {"no_pattern_break", [](const std::string& s) { return replace_all(s, "BRK", "..."); },
     "one pass of the song must be 1952 rows and 3954 ticks; the score plays 2048 rows", true},
    {"slow_to_the_loop", [](const std::string& s) { return replace_all(s, "S02", "..."); },
     "the song must be back at speed 2 when it loops", true},
    // Bends down go too: the lead's vibrato bends back after each bend up.
    {"no_slide_up", [](const std::string& s) { return replace_all(s, R"([UD]\d\d)", "..."); },
     "the song must use a slide up (Unn) at least once", false},
    {"short_order_tail",
     [](const std::string& s) { return replace_first(s, R"(end\*18)", "end*17 3"); },
     "order position 49 must hold the end mark", true},
    {"blank_instrument_played",
     [](const std::string& s) { return replace_first(s, "I09 \\.\\.\\.", "--- ..."); },
     "channel 2 plays a note with instrument 2, which is blank", true},
    {"slide_wraps_the_pitch",
     [](const std::string& s) { return replace_first(s, R"(C#2 (V\d\d))", "G-2 $1"); },
     "the slide wraps the pitch", true},
    {"not_a_note", [](const std::string& s) { return replace_first(s, first_note, "$1H-4"); },
     "'H-4' is not a note", true},
};

void PrintTo(const bad_score& bad, std::ostream* out) { *out << bad.name; }

class SongScore : public testing::TestWithParam<bad_score> {};

TEST(ScoreCompiler, CompilesTheRealScore) {
  fs::path work = fs::path(SONG_TEST_WORK) / "real";
  run_result result = compile(read_file(SONG_SCORE), work);
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(fs::file_size(work / "out.hsc"), 14259u);
  EXPECT_TRUE(fs::exists(work / "out.cpp"));
}

// Outputs that are FIFOs (or devices, as /dev/null) are written into, never
// replaced by a file renamed over them. Each FIFO is held open here too, so
// its reader neither waits for the compiler nor for ever when a file took
// the FIFO's name: it ends once both let go.
TEST(ScoreCompiler, WritesIntoFifosAndLeavesThemFifos) {
  fs::path work = fs::path(SONG_TEST_WORK) / "fifos";
  fs::remove_all(work);
  fs::create_directories(work);
  std::ofstream(work / "song.score", std::ios::binary) << read_file(SONG_SCORE);
  const char* names[2] = {"out.hsc", "out.cpp"};
  std::string got[2];
  int held[2];
  std::thread readers[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(mkfifo((work / names[i]).c_str(), 0600), 0);
    held[i] = open((work / names[i]).c_str(), O_RDWR);
    ASSERT_GE(held[i], 0);
    readers[i] = std::thread([&, i] { got[i] = read_file(work / names[i]); });
  }
  std::string command = quoted(SCORE_COMPILER) + " " + quoted(work / "song.score") + " --cpp " +
                        quoted(work / "out.cpp") + " --hsc " + quoted(work / "out.hsc");
  EXPECT_EQ(std::system(command.c_str()), 0);
  for (int i = 0; i < 2; ++i) {
    close(held[i]);
    readers[i].join();
    EXPECT_TRUE(fs::is_fifo(work / names[i])) << names[i];
  }
  EXPECT_EQ(got[0].size(), 14259u);
  EXPECT_EQ(got[1].rfind("// Generated at build time", 0), 0u);
}

TEST_P(SongScore, IsRefusedNamingTheFaultAndWritesNothing) {
  const bad_score& bad = GetParam();
  fs::path work = fs::path(SONG_TEST_WORK) / bad.name;
  run_result result = compile(bad.edit(read_file(SONG_SCORE)), work);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.errors.find(bad.complaint), std::string::npos) << result.errors;
  if (bad.names_a_line) {
    EXPECT_TRUE(std::regex_search(result.errors, std::regex(R"(song\.score:\d+: )")))
        << result.errors;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "song.score" || name == "errors.txt") << "left behind: " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(BadScores, SongScore, testing::ValuesIn(bad_scores),
                         [](const testing::TestParamInfo<bad_score>& info) {
                           return std::string(info.param.name);
                         });

// The score line of a pattern row in the fixture, counted from 1.
int line_of_row(const std::string& text, const std::string& row) {
  size_t at = text.find("\n" + row + "  ");
  return at == std::string::npos
             ? 0
             : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at + 1, '\n'));
}

// A held note left keyed on at the end of the pass rings on into the next
// one. The fixture is an older ending that did so with its echo voice; the
// same ending with the echo released, or silenced by a change of instrument,
// is not refused for it (the cut-down score still breaks the song's other
// facts, so only the loop complaint is looked at).
TEST(ScoreCompiler, RefusesAHeldNoteStillSoundingWhenThePassLoops) {
  const std::string ending = read_file(UNRELEASED_ENDING);
  const std::string echo_cell_at_57 = R"((\n57  (?:\S+ \S+ +){2})--- \.\.\.)";
  struct {
    const char* name;
    std::string score;
    bool refused;
  } cases[] = {
      {"left_keyed", ending, true},
      {"released", replace_first(ending, echo_cell_at_57, "$1=== ..."), false},
      {"silenced_by_an_instrument_change", replace_first(ending, echo_cell_at_57, "$1I06 ..."),
       false},
  };
  for (const auto& c : cases) {
    run_result result = compile(c.score, fs::path(SONG_TEST_WORK) / "loop" / c.name);
    EXPECT_EQ(result.status, 1) << c.name;
    std::string complaint = "song.score:" + std::to_string(line_of_row(ending, "33")) +
                            ": channel 2 is still sounding when the pass loops";
    int complaints = 0;
    for (size_t at = result.errors.find("still sounding"); at != std::string::npos;
         at = result.errors.find("still sounding", at + 1))
      ++complaints;
    EXPECT_EQ(complaints, c.refused ? 1 : 0) << c.name << ":\n" << result.errors;
    if (c.refused) {
      EXPECT_NE(result.errors.find(complaint), std::string::npos) << result.errors;
    }
  }
}

// Nothing is reset when the song loops, so the second pass begins with the
// instruments and levels the first left behind; the ending sets back what the
// start of the song set. Undoing one of those settings is refused, naming the
// channel, the field and the line that left it so.
TEST(ScoreCompiler, RefusesASecondPassThatWouldBeginOtherwise) {
  const std::string song = read_file(SONG_SCORE);
  const std::string ending_row = R"((pattern 9 [\s\S]*?\n)";
  struct {
    const char* name;
    std::string score;
    const char* complaint;
    const char* set_on_the_line;
  } cases[] = {
      {"arpeggio_left_on_the_bell",
       replace_first(song, ending_row + R"(63  (?:\S+ \S+ +){5})I05 \.\.\.)", "$1--- ..."),
       "channel 5: the instrument is 10 when the second pass begins but 5 when the song begins",
       "I10"},
      {"arpeggio_left_louder",
       replace_first(
           replace_first(song, ending_row + R"(62  (?:\S+ \S+ +){5})I10 \.\.\.)", "$1--- ..."),
           ending_row + R"(63  (?:\S+ \S+ +){5})I05 \.\.\.)", "$1--- ..."),
       "channel 5: the carrier's level is 0x08 when the second pass begins but 0x0E when the song "
       "begins",
       "V08"},
      {"lead_left_louder",
       replace_first(song, ending_row + R"(62  (?:\S+ \S+ +){1})--- V04)", "$1--- ..."),
       "channel 1: the carrier's level is 0x00 when the second pass begins but 0x04 when the song "
       "begins",
       "V00"},
      {"bass_left_darker", replace_first(song, ending_row + R"(55  )--- \.\.\.)", "$1--- M20"),
       "channel 0: the modulator's level is 0x14 when the second pass begins but 0x16 when the "
       "song begins",
       "M20"},
  };
  for (const auto& c : cases) {
    run_result result = compile(c.score, fs::path(SONG_TEST_WORK) / "second_pass" / c.name);
    EXPECT_EQ(result.status, 1) << c.name;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(result.errors, found,
                                  std::regex(R"(song\.score:(\d+): )" + std::string(c.complaint))))
        << c.name << ":\n"
        << result.errors;
    std::istringstream lines(c.score);
    std::string line;
    for (int n = std::stoi(found[1]); n > 0; --n) std::getline(lines, line);
    EXPECT_NE(line.find(c.set_on_the_line), std::string::npos)
        << c.name << ": the line named is " << line;
  }
}

// Each field of a score's instrument reaches the chip register it names when
// the player loads the compiled module, its operators modulating or added:
// the compiler and the player agree on where every field lies in the record
// and on how each level is stored. Instrument 0 is loaded on channel 0
// (modulator operator 0, carrier operator 3) when play starts.
uint8_t chip_registers[256];
void note_write(uint8_t reg, uint8_t value) { chip_registers[reg] = value; }

TEST(ScoreCompiler, EveryInstrumentFieldReachesItsChipRegister) {
  std::string score = read_file(SONG_SCORE);
  score = replace_first(
      score, R"(\n  modulator  mult=1  level=22 [^\n]*)",
      "\n  modulator mult=3 level=22 ksl=1 attack=12 decay=5 sustain=6 release=7 wave=2 "
      "hold=on vibrato=on");
  score =
      replace_first(score, R"(\n  carrier    mult=1  level=4  attack=15 decay=3 [^\n]*)",
                    "\n  carrier mult=9 level=4 ksl=1 attack=13 decay=3 sustain=4 release=8 wave=1 "
                    "hold=on tremolo=on ksr=on");
  for (const char* connection : {"fm", "add"}) {
    SCOPED_TRACE(connection);
    bool added = std::string(connection) == "add";
    fs::path work = fs::path(SONG_TEST_WORK) / "fields" / connection;
    run_result result =
        compile(added ? replace_first(score, "(instrument 0 bass +feedback=5) connection=fm",
                                      "$1 connection=add")
                      : score,
                work);
    ASSERT_EQ(result.status, 0) << result.errors;
    std::string file = read_file(work / "out.hsc");
    std::vector<uint8_t> module(file.begin(), file.end());
    // The levels go to the chip at the first tick, after the first row's
    // effects: with that row emptied, as loaded.
    size_t first_row = hsc_header_size + hsc_pattern_size * module[hsc_order_offset];
    std::fill_n(module.begin() + long(first_row), hsc_row_size, 0);
    hsc_playback playback;
    hsc_start(playback, module.data(), note_write);
    hsc_tick(playback);
    const int modulator = opl2_modulator_offset(0), carrier = opl2_carrier_offset(0);
    struct {
      int reg;
      uint8_t value;
      const char* field;
    } expected[] = {
        {opl2_reg_character + modulator, 0x63, "modulator vibrato, hold, mult"},
        {opl2_reg_character + carrier, 0xB9, "carrier tremolo, hold, ksr, mult"},
        {opl2_reg_level + modulator, 0x56, "modulator ksl, level"},
        {opl2_reg_level + carrier, 0x44, "carrier ksl, level"},
        {opl2_reg_attack_decay + modulator, 0xC5, "modulator attack, decay"},
        {opl2_reg_attack_decay + carrier, 0xD3, "carrier attack, decay"},
        {opl2_reg_sustain_release + modulator, 0x67, "modulator sustain, release"},
        {opl2_reg_sustain_release + carrier, 0x48, "carrier sustain, release"},
        {opl2_reg_feedback_algorithm + 0, uint8_t(added ? 0x0B : 0x0A), "feedback, connection"},
        {opl2_reg_wave_select + modulator, 0x02, "modulator wave"},
        {opl2_reg_wave_select + carrier, 0x01, "carrier wave"},
    };
    for (const auto& e : expected)
      EXPECT_EQ(chip_registers[e.reg], e.value)
          << e.field << " (register " << std::hex << e.reg << ")";
  }
}
}  // namespace
