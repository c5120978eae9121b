#pragma once
// The names the game's name files give a module's flags, variables, quests
// and rumors: "Global Flag 12" is "Maud knows the Heron's cargo". They are
// read from the name files of a dialogue (DialogueFiles), each entry when it
// is asked for. A missing file, or an entry it lacks, gives no name; nothing
// is shown.

#include <string>
#include <string_view>

#include "engine/dialogue_files.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/quiet_ui.h"

namespace quorrin {

class SubjectNames {
 public:
  explicit SubjectNames(DialogueFiles files);
  SubjectNames(const SubjectNames&) = delete;
  SubjectNames& operator=(const SubjectNames&) = delete;

  // The name of a world variable row ("Global Flag 12"), or empty text.
  std::string NameOf(std::string_view row) const;
  // The row with its name after it: "Global Flag 12 (Maud knows the Heron's
  // cargo)", or the row alone.
  std::string RowWithName(std::string_view row) const;

 private:
  DialogueFiles files_;
  mutable QuietUi ui_;
  FixedClock clock_{LocalTime{}};
  Env env_;
};

}  // namespace quorrin
