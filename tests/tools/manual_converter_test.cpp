// The manual converter: one source, read into a man page and a --help text
// that say the same things, each in the form its reader needs.
#include <gtest/gtest.h>

#include <sstream>

#include "converters/manual_converter/help_text.h"
#include "converters/manual_converter/manual_source.h"
#include "converters/manual_converter/roff_page.h"

namespace {
// Holds one example of each thing the tests look for: a dot at the start of a source line and of a
// literal block, double and single hyphens, a backslash, escaped stars, and one option that fits
// beside its text and one that does not.
const char* const source =
    "tool(1) -- does one thing\n"
    "\n"
    "## SYNOPSIS\n"
    "**tool** [*option*]... *FILE*\n"
    "\n"
    "## DESCRIPTION\n"
    "Reads *FILE*. A line of its own that begins with a dot:\n"
    ".hidden would be a roff request. Options use -- and -, and a\n"
    "backslash \\ stays one. A \\*star\\* is a star.\n"
    "\n"
    "## OPTIONS\n"
    "**--out** *FILE*\n"
    "    Where to write; - is standard output. This sentence is long enough to be wrapped onto\n"
    "    more than one line of the help text, at the text column.\n"
    "**--a-rather-long-option** *VALUE*\n"
    "    Its text starts on the next line.\n"
    "\n"
    "## EXAMPLES\n"
    "```\n"
    ".tool --out x\n"
    "```\n";

struct converted {
  std::string page, help;
};

// Parses once and gives the same manual to both writers. The checks are not fatal, so after a
// failure the strings may be empty and the caller's own checks fail too.
converted convert(const std::string& text) {
  manual_source manual;
  std::string error;
  converted out;
  EXPECT_TRUE(parse_manual_source(text, manual, error)) << error;
  EXPECT_TRUE(roff_page(manual, "package 1.0", out.page, error)) << error;
  EXPECT_TRUE(help_text(manual, out.help, error)) << error;
  return out;
}

TEST(ManualConverter, ManPageEscapesWhatRoffWouldMisread) {
  std::string page = convert(source).page;
  // The title line's "tool(1)" supplies the upper-case name and the section; the package text is
  // the one convert() passes.
  EXPECT_NE(page.find(".TH \"TOOL\" \"1\" \"\" \"package 1.0\" \"User Commands\"\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(".SH NAME\ntool \\- does one thing\n"), std::string::npos) << page;
  // In roff a plain hyphen may be set as a typographic one; \- keeps the option as it has to be
  // typed.
  EXPECT_NE(page.find(".TP\n\\fB\\-\\-out\\fR \\fIFILE\\fR\n"), std::string::npos) << page;
  // Paragraphs are one line, so only a dot at a block's start could be a request.
  EXPECT_EQ(page.find("\n.hidden"), std::string::npos) << page;
  // A literal block keeps its lines, so this one does start with a dot. The zero-width \& before
  // it stops roff from taking it for a request.
  EXPECT_NE(page.find("\n\\&.tool \\-\\-out x\n"), std::string::npos) << page;
  EXPECT_NE(page.find("backslash \\e stays"), std::string::npos) << page;
  EXPECT_NE(page.find("A *star* is"), std::string::npos) << page;
}

TEST(ManualConverter, HelpIsPlainTextWithinEightyColumns) {
  std::string help = convert(source).help;
  // Searching backwards from position 0 can match only there, so this tests how the help begins.
  EXPECT_EQ(help.rfind("usage: tool [option]... FILE\n\nReads FILE.", 0), 0u) << help;
  // The text column is 18: two spaces, the ten characters of "--out FILE" and six more spaces. The
  // long option below already takes 30 columns, so its text starts on the next line.
  EXPECT_NE(help.find("\nOptions:\n  --out FILE      Where to write; - is standard output."),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("  --a-rather-long-option VALUE\n                  Its text starts"),
            std::string::npos)
      << help;
  EXPECT_EQ(help.find("EXAMPLES"), std::string::npos) << "examples are for the manual only";
  EXPECT_EQ(help.find("**"), std::string::npos) << help;
  std::istringstream lines(help);
  int wrapped_at_text_column = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79u) << line;
    // Counts lines with exactly 18 spaces before their text: the wrapped rest of --out's text and
    // the text of the long option.
    if (line.rfind(std::string(18, ' '), 0) == 0 && line[18] != ' ') ++wrapped_at_text_column;
  }
  EXPECT_GE(wrapped_at_text_column, 2) << help;
}

TEST(ManualConverter, RefusesMalformedSources) {
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"tool -- no section number\n## SYNOPSIS\n**tool**\n", "line 1"},
      {"tool(1) -- x\ntext before a section\n", "before the first"},
      {"tool(1) -- x\n## SYNOPSIS\n    indented first line\n", "indented"},
      {"tool(1) -- x\n## SYNOPSIS\n```\nnever closed\n", "not closed"},
  };
  for (const auto& c : cases) {
    manual_source manual;
    std::string error;
    EXPECT_FALSE(parse_manual_source(c.text, manual, error)) << c.text;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  manual_source manual;
  std::string error, page;
  ASSERT_TRUE(
      parse_manual_source("tool(1) -- x\n## SYNOPSIS\n**tool** *unclosed\n", manual, error));
  // An unclosed star gets through the parser and is found only when the text is turned into roff.
  EXPECT_FALSE(roff_page(manual, "p", page, error));
  EXPECT_NE(error.find("unclosed *"), std::string::npos) << error;
}
}  // namespace
