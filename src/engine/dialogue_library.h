#pragma once
// The dialogue library: reads and checks dialogue files (.dlg) into the line
// table, keeps the program's texts (program_texts, read from messages.scp) and
// writes the dialogue event log (debuglog.log).
//
// A dialogue file is a flat list of records of seven brace-delimited fields:
//   {number}{text}{female text | gender}{| minimum IQ}{speech | conditions}{| link}{actions}
// An empty fourth field makes a record an NPC line, any other a player
// option. A single "/" starts a comment to the end of its physical line.
//
// The line table has 1001 slots, but 999 is also the lookups' answer for a
// line number no record has. So that this answer is never ambiguous, a load
// keeps at most 999 records (indexes 0 to 998); the records after them are
// reported once, counted as an error, and dropped without further checks.
//
// The game reads dialogue files as Windows-1252. A physical line holding
// bytes that form UTF-8 sequences (a file saved as UTF-8 by a modern editor)
// is reported as a warning: logged and shown like the other reports, but it
// neither counts as an error nor stops the load. Its entry carries the
// line's own number, counted from 1 as editors count (the line feeds read
// once the line is complete).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record_places.h"
#include "macro/macro_state.h"
#include "platform/env.h"
#include "platform/event_log.h"
#include "platform/models.h"
#include "text/format.h"

namespace quorrin {

// Three kinds of number point at dialogue records, and mixing them up is an
// easy mistake; each has a name of its own:
// A line number as the file writes it ({12}{...}): links, "fl 12", start lines.
using LineNumber = std::int32_t;
// A position in the loaded line table, 0 for the file's first record.
using RecordIndex = int;
// A position among the options listed under the NPC line, 0 for the first.
using ListPosition = int;

// The fourth field decides the kind: empty for an NPC line.
enum class DialogueRecordKind : std::int32_t { kNpcLine = 5, kPlayerOption = 6 };

// One record of a dialogue file. Fields 3 and 5 mean different things for
// the two kinds: read them through the accessors that say which.
struct DialogueRecord {
  DialogueRecordKind kind = DialogueRecordKind::kNpcLine;
  LineNumber number = 0;
  std::string text;                   // field 2; an empty field is one blank
  std::string female_text_or_gender;  // field 3
  std::string minimum_iq;             // field 4; non-empty makes the record an option
  std::string speech_or_conditions;   // field 5
  // Field 6 of an option: the line it leads to, a negative number for "back
  // into the script at that script line", "0" for the end of the dialogue.
  std::string link;
  std::string actions;  // field 7
  // Where the record stands in its file: the line feeds read before its
  // seventh closing brace, counted from 0 as the event log counts them.
  int source_line = 0;
  // The record's bytes in the file: from its first opening brace to just
  // after its seventh closing brace (comments inside it included).
  std::size_t source_begin = 0;
  std::size_t source_end = 0;
  // How many fields the record was read with; only a record of 7 holds more
  // than its number and text.
  int field_count = 7;

  bool is_npc_line() const { return kind == DialogueRecordKind::kNpcLine; }
  bool is_option() const { return kind == DialogueRecordKind::kPlayerOption; }
  // An NPC line's text for a female player character (field 3).
  const std::string& female_text() const { return female_text_or_gender; }
  // An NPC line's speech sample number (field 5).
  const std::string& speech_sample() const { return speech_or_conditions; }
  // An option's gender restriction (field 3): empty, or the gender it asks
  // for as a number (0 female, 1 male).
  const std::string& gender_restriction() const { return female_text_or_gender; }
  // An option's condition items (field 5).
  const std::string& conditions() const { return speech_or_conditions; }
};

// One report written to the event log, for listeners such as quorrin-cli check.
struct DialogueReport {
  std::string dialogue_path;
  int line = 0;
  std::string text;
  bool counted = false;
  bool warning = false;  // a warning: neither an error nor a link error
  // The messages.scp key the text was made from; empty for the reports that
  // have no key of their own there.
  std::string key;
  // The table index of the record the report is about, or -1 when it is
  // about no record that was kept (braces of a dropped text, a line of text).
  RecordIndex record = -1;
};

// The key of the report on a record that has not seven fields. The reader
// shows it in a box, as it always did, and tells the listener, but neither
// logs nor counts it.
inline constexpr std::string_view kWrongFieldCountKey = "ParameterCountInvalid";

// What the "DLG Error Log" window shows: the whole event log, and the
// dialogue its "Edit File" button opens.
struct DialogueErrorLogModel {
  TextModel memo;
  std::string dialogue_path;
  ShowRequest show;
};

// The box for a line number no record has.
std::string MissingLineWarning(LineNumber number);

class DialogueLibrary {
 public:
  static constexpr int kLineSlots = 1001;
  // What a lookup answers for a line number no record has. 999 is a slot of
  // the table, so a load keeps at most kMaxRecords records.
  static constexpr RecordIndex kNotFound = 999;
  static constexpr int kMaxRecords = 999;
  // The UTF-8 warnings of one load list at most this many lines; one more
  // entry tells how many lines were not listed.
  static constexpr int kMaxUtf8Lines = 100;

  explicit DialogueLibrary(Env& env);

  // Reads the program's texts into program_texts and takes the two line length
  // limits from them. Throws ConversionError when a limit is not a number
  // (the limits then stay unlimited).
  void LoadProgramTexts(std::string_view messages_path);

  // Reads the dialogue file into the line table, then runs the link checks
  // and the summary. A missing file ends the program (ProgramEnds, after its
  // message); any other error ends the load with the "Error loading DLG file"
  // message, keeping what was read. Returns whether the load ran to its end.
  bool LoadFile(std::string_view path);
  // The same for a dialogue held in memory (an editor's unsaved text): `bytes`
  // are read as the file's content, `path` names it in the reports. Nothing
  // is looked up on disk, so no box for a missing file.
  bool LoadText(std::string_view bytes, std::string_view path);

  // The lowest table index whose record has the number, or kNotFound: then
  // IndexOfLineOrWarn shows its warning first.
  RecordIndex IndexOfLineOrWarn(LineNumber number) const;
  RecordIndex IndexOfLine(LineNumber number) const;

  int record_count() const { return line_count_; }
  const DialogueRecord& record(RecordIndex index) const;
  // Where the record's fields, items and words stand in the file.
  const RecordPlace& place(RecordIndex index) const;

  MacroState& program_texts() { return messages_; }
  const MacroState& program_texts() const { return messages_; }
  // A text of program_texts, as GetVariableOrWarn gives it (the failure box included).
  std::string ProgramText(std::string_view key) const;

  void StartLog(const std::filesystem::path& folder);
  void LogReport(std::string_view dialogue_path, int line, std::string_view text, bool counted);
  // Appends a warning entry: laid out as LogReport's, never counted.
  void LogWarning(std::string_view dialogue_path, int line, std::string_view text);
  void LogSummary(std::string_view dialogue_path, std::string_view text);
  const EventLog& log() const { return log_; }

  std::int32_t npc_line_max_length() const { return npc_line_max_length_; }
  std::int32_t player_line_max_length() const { return player_line_max_length_; }
  int error_count() const { return error_count_; }
  int link_error_count() const { return link_error_count_; }
  // Lines of the last load that hold UTF-8 text (warnings, not errors).
  int utf8_line_count() const { return utf8_lines_; }
  // The line feeds read by the last load, where an error ended it.
  int lines_read() const { return physical_line_; }

  DialogueErrorLogModel& error_log_model() { return error_log_window_; }
  void set_report_listener(std::function<void(const DialogueReport&)> listener) {
    report_listener_ = std::move(listener);
  }

 private:
  // Reads the key's text and, when it has arguments, formats it; then logs it.
  void Report(std::string_view key, std::initializer_list<FormatArg> args, bool counted,
              std::string_view path, RecordIndex record);
  // Resets the counts and the table for a new load.
  void StartLoad();
  // The box of a load that an error ended.
  void ShowLoadFailure();
  // Logs an entry and tells the listener.
  void Log(const DialogueReport& report);
  void ReadRecords(std::string_view bytes, std::string_view path);
  // Turns one record's text into the record at record_count (or drops it);
  // `at` holds where each byte of the text stands in the file. Both are
  // worked on in place.
  void ParseRecord(std::string& record, std::vector<std::size_t>& at, std::string_view path);
  // The warning for physical line `line` (from 1) when it holds UTF-8.
  void CheckEncoding(std::string_view line_bytes, int line, std::string_view path);
  // A text of program_texts, or `fallback` when messages.scp has no such key.
  std::string MessageOr(std::string_view key, std::string_view fallback) const;
  void CheckLinks(std::string_view path);
  void Summarise(std::string_view path);

  Env& env_;
  MacroState messages_;
  EventLog log_;
  std::vector<std::unique_ptr<DialogueRecord>> lines_;
  std::vector<RecordPlace> places_;  // by record
  int line_count_ = 0;
  std::int32_t npc_line_max_length_;
  std::int32_t player_line_max_length_;
  int physical_line_ = 0;
  // Where the record being read begins and ends in the file's bytes.
  std::size_t record_begin_ = 0;
  std::size_t record_end_ = 0;
  int error_count_ = 0;
  int link_error_count_ = 0;
  int utf8_lines_ = 0;  // lines found holding UTF-8, listed or not
  bool overflow_reported_ = false;
  DialogueErrorLogModel error_log_window_;
  std::function<void(const DialogueReport&)> report_listener_;
};

}  // namespace quorrin
