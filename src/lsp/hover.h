#pragma once
// What the thing under the cursor means, for an editor's hover: a condition
// or action item (in the rules module's words, with its subject's name from
// the name files), a link or an "fl N", an option's minimum IQ, a generic
// code or a generic line's parameter, an NPC line's speech number (its
// samples), a line's own number (where it is led to from). Items and
// parameters are those the dialogue reader found where the walk reads them.
// All texts are cp1252, as the core keeps them; the server converts them
// for the wire.

#include <optional>
#include <string>

#include "analysis/subject_names.h"
#include "archive/dat_directory.h"
#include "lsp/dialogue_document.h"
#include "macro/macro_state.h"

namespace quorrin {

// What a hover may say besides the dialogue itself: the names of the game's
// variables, the generic line lists of the program's texts (messages.scp),
// and the speech archive's directory (or why it cannot be read).
struct HoverSources {
  const SubjectNames* names = nullptr;
  const MacroState* program_texts = nullptr;
  const DatArchive* speech_archive = nullptr;
  std::string speech_unavailable;
};

struct HoverAnswer {
  TextSpan span;  // what the answer is about
  std::string text;
};

std::optional<HoverAnswer> HoverAt(const DocumentAnalysis& analysis, std::size_t offset, const HoverSources& sources);

}  // namespace quorrin
