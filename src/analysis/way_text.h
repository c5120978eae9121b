#pragma once
// A way through a dialogue and what it needs, in the writer's words: the
// numbered steps `quorrin-cli path` prints (script lines as the script
// window shows them, or in words where the game's vocabulary has none), an
// option's restrictions, and values for the character and the world as a
// writer sets them in the character editor and the variables window ("race
// Dwarf, female, IN 9, Repair 2, money 49, Global Flag 12 (Maud knows the
// Heron's cargo) = 1").

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/dialogue_graph.h"
#include "analysis/requirements.h"
#include "analysis/subject_names.h"
#include "gamescripts/vocabulary.h"

namespace quorrin {

// A script line as the script window shows it, on one line: "[3] IF global
// flag 21 is set THEN open the dialogue at line 45". A statement the
// vocabulary has no words for is told in the rules module's words, or as
// its opcode where the walk does not know it either.
std::string ScriptLineWords(const GameScript& script, int line, const OpcodeVocabulary& vocabulary);

// The option's restrictions in words: "gender 1 (male); minimum IQ 5 (IN 5
// or more); '$$ 90' (money at least 90), 'gv 7 3' (Global Variable 7
// equals 3)"; empty text for an option anyone may choose.
std::string OptionNeeds(const DialogueRecord& option);

// The way as numbered steps for a terminal.
std::string ShortestPathText(const DialogueGraph& graph, const DialogueGraph::Path& path, std::int32_t number,
                             const OpcodeVocabulary& vocabulary);

// A value of a subject as a writer sets it: "race Dwarf", "IN 9", "Global
// Flag 12 (Maud knows the Heron's cargo) = 1". `names` may be nullptr.
std::string SettingWords(const Subject& subject, std::int64_t value, const SubjectNames* names);
// The same for a member given by its key and a row by its name, as setups
// and walk files hold them; a key that is no member is shown as written.
std::string SettingWords(const std::string& key_or_row, const std::string& value, bool member,
                         const SubjectNames* names);
// Settings joined by ", ", the members in the order of the character editor
// (race, gender, the stats, ..., the skills), then the rows.
std::string SettingsWords(const std::vector<std::pair<Subject, std::int64_t>>& values, const SubjectNames* names);

// A solution as lines "  race Dwarf", rows the dialogue or its script sets
// itself (`set_by_dialogue`) marked as such.
std::string SolutionText(const Solution& solution, const std::set<std::string>& set_by_dialogue,
                         const SubjectNames* names);

}  // namespace quorrin
