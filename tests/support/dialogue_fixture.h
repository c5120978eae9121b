/*
 * Sets up everything a test needs to load dialogue text and see what was reported. The constructor
 * writes the message texts, loads them, starts the log and then listens for reports. A test calls
 * Load with the dialogue's text and reads the reports from the two vectors.
 */
#pragma once
// A dialogue library over a temporary program folder, with a messages.scp
// whose report texts name their key and show their arguments, so tests read
// "MissingLineNumber 8" rather than prose.

#include <string>
#include <vector>

#include "engine/dialogue_library.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin::testing {

inline constexpr const char* kTestMessages = R"(
int NPC_LINE_MAX_LENGTH = 20;
int PLAYER_LINE_MAX_LENGTH = 10;
char MissingRightBrace = "MissingRightBrace";
char MissingLeftBrace = "MissingLeftBrace";
char MissingLineNumber = "MissingLineNumber %d";
char InvalidLineNumber = "InvalidLineNumber %s %d";
char InvalidGenderField = "InvalidGenderField %s %d";
char InvalidMinimumIQ = "InvalidMinimumIQ %d";
char PlayerOptionTooLong = "PlayerOptionTooLong %d %d %d";
char MaleNPCOptionTooLong = "MaleNPCOptionTooLong %d %d %d";
char FemaleNPCOptionTooLong = "FemaleNPCOptionTooLong %d %d %d";
char MissingFemaleNPCLine = "MissingFemaleNPCLine %d";
char ResponseLineContainsCrap = "ResponseLineContainsCrap %s %d";
char InvalidPlayerOptionLink = "InvalidPlayerOptionLink %d %d";
char LinkRefersToPlayerOption = "LinkRefersToPlayerOption %d %d";
char ErrorsFound = "ErrorsFound %d %s %s";
char ErrorsFoundWithLinkErrors = "ErrorsFoundWithLinkErrors %d %d %s %s";
char LinkErrorsFound = "LinkErrorsFound %d %s %s";
char TooManyDialogLines = "TooManyDialogLines %d";
)";

class DialogueFixture {
 public:
  // The texts must be on disk before they are loaded. The listener keeps a pointer to this object,
  // so a fixture must stay where it was built.
  DialogueFixture() : env_(ui_, clock_, folder_.path()), dialogue_library_(env_) {
    folder_.Write("messages.scp", kTestMessages);
    dialogue_library_.LoadProgramTexts("messages.scp");
    dialogue_library_.StartLog(folder_.path());
    dialogue_library_.set_report_listener([this](const DialogueReport& report) {
      reports_.push_back(report.text);
      report_lines_.push_back(report.line);
    });
  }

  // Writes `text` as a dialogue file and loads it.
  bool Load(const std::string& text, const std::string& name = "test.dlg") {
    // Clearing first means the vectors hold this load's reports only. Entries at the same index
    // belong to the same report.
    folder_.Write(name, text);
    reports_.clear();
    report_lines_.clear();
    return dialogue_library_.LoadFile(name);
  }

  // The order of these members matters: env_ is built from the three above it, and the library
  // from env_.
  testing::TempFolder folder_;
  ScriptedUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 16, 10, 30, 0}};
  Env env_;
  DialogueLibrary dialogue_library_;
  std::vector<std::string> reports_;
  std::vector<int> report_lines_;
};

}  // namespace quorrin::testing
