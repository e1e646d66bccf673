#pragma once
// Reads the text of a score (its format is described at the top of the song's
// score file) into instrument records, an order list and patterns.
#include <string>

#include "converters/score_compiler/diagnostics.h"
#include "converters/score_compiler/score.h"

// Returns false, with at least one complaint, when the text is not a score.
bool parse_score(const std::string& text, score& result, diagnostics& problems);
