/*
 * Reads a dialogue file into a table of records and reports what is wrong with it. LoadFile hands
 * the bytes to LoadText, which resets the counters, cuts the bytes into records, parses each one,
 * checks the links and sums up. LoadProgramTexts has to run first, because the message templates
 * and length limits come from it. Reports pass through Log, which writes them to the event log,
 * counts the errors and tells the listener. Record slots are reused from one load to the next, so
 * line_count_ alone decides which of them are valid.
 */
#include "engine/dialogue_library.h"

#include <limits>

#include "engine/dialogue_rules.h"
#include "engine/record_places.h"
#include "macro/reader.h"
#include "macro/variables.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

// Each key is paired with a fallback for message files that lack it. A fallback must take the same
// arguments in the same order as its message, since both are formatted by the same call.
constexpr std::string_view kTooManyLinesKey = "TooManyDialogLines";
constexpr std::string_view kTooManyLinesFallback =
    "The dialogue has more than %d lines; this line and the ones after it are not read.";
constexpr std::string_view kUtf8LineKey = "Utf8TextOnLine";
constexpr std::string_view kUtf8LineFallback = "line %d holds UTF-8 text; the game reads Windows-1252";
constexpr std::string_view kUtf8MoreKey = "Utf8TextOnMoreLines";
constexpr std::string_view kUtf8MoreFallback = "%d more lines hold UTF-8 text; they are not listed";
constexpr std::string_view kUtf8SummaryKey = "Utf8LinesFound";
constexpr std::string_view kUtf8SummaryFallback =
    "%d line(s) of %s hold UTF-8 text; the game reads Windows-1252.\nThe event log %s lists them.";

}  // namespace

// The length limits start at the largest 32-bit value, so no practical text counts as too long
// until LoadProgramTexts has read the real limits.
DialogueLibrary::DialogueLibrary(Env& env)
    : env_(env),
      messages_(env.ui()),
      log_(env.clock()),
      lines_(kLineSlots),
      npc_line_max_length_(std::numeric_limits<std::int32_t>::max()),
      player_line_max_length_(std::numeric_limits<std::int32_t>::max()) {}

void DialogueLibrary::LoadProgramTexts(std::string_view messages_path) {
  ReadMacroFile(messages_path, messages_, env_);
  // Empties the table: a dialogue loaded earlier can no longer be reached through record() and has
  // to be loaded again.
  line_count_ = 0;
  npc_line_max_length_ = GetVariableOrWarn("NPC_LINE_MAX_LENGTH", messages_).ToInteger();
  player_line_max_length_ = GetVariableOrWarn("PLAYER_LINE_MAX_LENGTH", messages_).ToInteger();
}

std::string DialogueLibrary::ProgramText(std::string_view key) const {
  return GetVariableOrWarn(key, messages_).ToText();
}

std::string DialogueLibrary::MessageOr(std::string_view key, std::string_view fallback) const {
  // Looking for the key first avoids the warning that ProgramText would give for a missing one.
  return VariableExists(key, messages_) ? ProgramText(key) : std::string(fallback);
}

// The bound is line_count_, not the size of the table, because slots past it can hold records of
// an earlier load. A reference taken here does not outlive a load: the next one fills the same
// slot with another record.
const DialogueRecord& DialogueLibrary::record(RecordIndex index) const {
  if (index < 0 || index >= line_count_) {
    throw LimitError("No dialogue line at table index " + IntToStr(index));
  }
  return *lines_[static_cast<std::size_t>(index)];
}

const RecordPlace& DialogueLibrary::place(RecordIndex index) const {
  if (index < 0 || index >= line_count_) {
    throw LimitError("No dialogue line at table index " + IntToStr(index));
  }
  return places_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------
// The event log

void DialogueLibrary::StartLog(const std::filesystem::path& folder) {
  log_.Start(folder / "debuglog.log", "MorDLGLib");
}

void DialogueLibrary::LogReport(std::string_view dialogue_path, int line, std::string_view text,
                                bool counted) {
  Log({std::string(dialogue_path), line, std::string(text), counted, false, {}, -1});
}

void DialogueLibrary::LogWarning(std::string_view dialogue_path, int line, std::string_view text) {
  Log({std::string(dialogue_path), line, std::string(text), false, true, {}, -1});
}

// Only reports marked as counted raise error_count_; warnings and link reports are written and
// passed on without it. The listener is called last, when the entry is written and counted.
void DialogueLibrary::Log(const DialogueReport& report) {
  std::string entry =
      log_.Now() + " (" + PlainFileName(report.dialogue_path) + ", line " + IntToStr(report.line) + ") ";
  entry += kCrLf;
  entry += report.text;
  entry += kCrLf;
  log_.Append(entry);
  if (report.counted) ++error_count_;
  if (report_listener_) report_listener_(report);
}

// An entry for the whole file: it has no line number, is not counted and does not reach the
// listener.
void DialogueLibrary::LogSummary(std::string_view dialogue_path, std::string_view text) {
  std::string entry = log_.Now() + " (" + PlainFileName(dialogue_path) + ") ";
  entry += kCrLf;
  entry += text;
  entry += kCrLf;
  log_.Append(entry);
}

void DialogueLibrary::Report(std::string_view key, std::initializer_list<FormatArg> args, bool counted,
                             std::string_view path, RecordIndex record) {
  std::string text = ProgramText(key);
  // A message without arguments skips Format, so its text is used exactly as it stands.
  if (args.size() > 0) text = Format(text, args);
  Log({std::string(path), physical_line_, std::move(text), counted, false, std::string(key), record});
}

// ---------------------------------------------------------------------------
// Reading

void DialogueLibrary::StartLoad() {
  physical_line_ = 0;
  error_count_ = 0;
  link_error_count_ = 0;
  utf8_lines_ = 0;
  // The records themselves are not freed. With the count at 0 they are out of reach, and
  // ParseRecord fills their slots again.
  line_count_ = 0;
  overflow_reported_ = false;
}

void DialogueLibrary::ShowLoadFailure() {
  env_.ui().ShowMessage(MessageKind::kError, "Error loading DLG file: \r\nThere must be some crap on line " +
                                                 IntToStr(physical_line_));
}

// The two failures end differently: a missing file shows a message and throws ProgramEnds, while a
// file that cannot be read shows a box and returns false. Both leave the table empty, because
// StartLoad runs first.
bool DialogueLibrary::LoadFile(std::string_view path) {
  auto file = env_.Resolve(path);
  std::error_code exists_error;
  if (!std::filesystem::is_regular_file(file, exists_error)) {
    StartLoad();
    std::string message = Format("Couldn't open %s: File not found", {std::string(path)});
    env_.ui().ShowMessage(MessageKind::kPlain, message);
    throw ProgramEnds(message);
  }
  std::string bytes;
  try {
    bytes = ReadWholeFile(file);
  } catch (const std::exception&) {
    // Also sets the line number to 0, so the failure box does not name a line of the file loaded
    // before.
    StartLoad();
    ShowLoadFailure();
    return false;
  }
  return LoadText(bytes, path);
}

// The order of the steps matters. Links may point forward, so they can be checked only when all
// records are in the table, and the summary needs the totals of both steps. An exception from any
// of them ends the load with a box and false.
bool DialogueLibrary::LoadText(std::string_view bytes, std::string_view path) {
  StartLoad();
  try {
    ReadRecords(bytes, path);
    CheckLinks(path);
    Summarise(path);
    return true;
  } catch (const std::exception&) {
    ShowLoadFailure();
    return false;
  }
}

// Cuts the bytes into records by counting closing braces outside comments. The seventh ends a
// record wherever the line breaks fall, so a record may run over several lines and several may
// share one. For example, "{1}{Hi}{}{}{}{}{}" is one complete record.
void DialogueLibrary::ReadRecords(std::string_view bytes, std::string_view path) {
  bool comment = false;
  bool inside = false;
  int closing_braces = 0;
  // One buffer for every record: its room is kept from one to the next.
  std::string buffer;
  // Holds the file offset of each character in the buffer. The two must grow, shrink and be
  // cleared together, or the places of the fields would point at the wrong bytes.
  std::vector<std::size_t> buffer_at;
  std::size_t line_start = 0;
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    const char c = bytes[pos];
    // A single slash is enough, inside a record too, and the comment lasts to the end of the line.
    // It is set before the append below, so the slash itself is not kept.
    if (c == '/') comment = true;
    if (c == '\n') {
      ++physical_line_;
      comment = false;
      CheckEncoding(bytes.substr(line_start, pos - line_start), physical_line_, path);
      line_start = pos + 1;
    }
    // Line breaks are left out of the record's text.
    if (!comment && c != '\r' && c != '\n') {
      buffer += c;
      buffer_at.push_back(pos);
    }
    // Only the first brace of a record marks its beginning; the braces of its other fields find
    // `inside` already set.
    if (c == '{' && !comment && !inside) {
      inside = true;
      record_begin_ = pos;
    }
    // A closing brace before any opening one is not counted, so it cannot shift where the next
    // record ends.
    if (c == '}' && inside && !comment) ++closing_braces;
    if (closing_braces == 7) {
      record_end_ = pos + 1;
      // ParseRecord accepts only text that starts with a brace, so a space between two records has
      // to go, together with its offset.
      if (!buffer.empty() && buffer.front() == ' ') {
        buffer.erase(0, 1);
        buffer_at.erase(buffer_at.begin());
      }
      ParseRecord(buffer, buffer_at, path);
      buffer.clear();
      buffer_at.clear();
      inside = false;
      closing_braces = 0;
    }
  }
  // A record left open at the end of the file is dropped.
  if (line_start < bytes.size()) CheckEncoding(bytes.substr(line_start), physical_line_ + 1, path);
  // With a limit of 3 and 10 such lines found, three are listed and this one warning stands for
  // the other 7.
  if (utf8_lines_ > kMaxUtf8Lines) {
    LogWarning(path, physical_line_,
               Format(MessageOr(kUtf8MoreKey, kUtf8MoreFallback), {utf8_lines_ - kMaxUtf8Lines}));
  }
}

void DialogueLibrary::CheckEncoding(std::string_view line_bytes, int line, std::string_view path) {
  if (!HoldsUtf8Sequence(line_bytes)) return;
  // Lines past the listed ones are only counted: a file saved as UTF-8 can
  // have it on every line.
  if (++utf8_lines_ > kMaxUtf8Lines) return;
  Log({std::string(path), line, Format(MessageOr(kUtf8LineKey, kUtf8LineFallback), {line}), false, true,
       std::string(kUtf8LineKey), -1});
}

// Edits the text and its offsets in step, then fills the slot at line_count_. The record joins the
// table only when the count is raised at the end, so a return before that leaves the slot free for
// the next record.
void DialogueLibrary::ParseRecord(std::string& text, std::vector<std::size_t>& at, std::string_view path) {
  // Once the table is full and that was said, the rest of the file is
  // dropped unread: a megabyte of brace runs would otherwise log a report
  // for each of its hundred thousand records.
  if (line_count_ >= kMaxRecords && overflow_reported_) return;
  const PlacedText placed{text, at};
  DropPlaced(placed, '\t');
  TightenBraces(placed);
  std::string& s = placed.text;

  // The text may yet be dropped: these two name no record.
  if (Contains(s, "}}")) Report("MissingRightBrace", {}, true, path, -1);
  if (Contains(s, "{{")) Report("MissingLeftBrace", {}, true, path, -1);

  // Other text in front of the first brace, or a field that is exactly Y, drops the record here
  // without a further report.
  if (s.empty() || s.front() != '{' || s.back() != '}' || Contains(s, "{Y}")) return;

  if (line_count_ >= kMaxRecords) {
    if (!overflow_reported_) {
      overflow_reported_ = true;
      Log({std::string(path), physical_line_,
           Format(MessageOr(kTooManyLinesKey, kTooManyLinesFallback), {kMaxRecords}), true, false,
           std::string(kTooManyLinesKey), -1});
    }
    return;
  }

  // From here on an empty field holds one space, which is why the tests below compare with " ".
  OpenEmptyFields(placed);
  // The places of a slot are filled again in place, as its record is.
  if (places_.size() <= static_cast<std::size_t>(line_count_)) places_.resize(static_cast<std::size_t>(line_count_) + 1);
  PlaceOf(placed, places_[static_cast<std::size_t>(line_count_)]);
  auto& slot = lines_[static_cast<std::size_t>(line_count_)];
  // Allocated once and then reused, so the slot may still hold a record of an earlier load. Every
  // path below must assign or clear each field.
  if (!slot) slot = std::make_unique<DialogueRecord>();
  DialogueRecord& r = *slot;
  r.source_line = physical_line_;
  r.source_begin = record_begin_;
  r.source_end = record_end_;
  r.field_count = 7;
  // The first record has no predecessor; its missing number counts on from 0.
  const std::int32_t previous =
      line_count_ > 0 ? lines_[static_cast<std::size_t>(line_count_ - 1)]->number : 0;

  const std::string field1 = ExtractWord(1, s, kBraces);
  // A missing or unreadable number continues from the record before: after 12 the record becomes
  // 13, and it is reported either way.
  if (field1 == " ") {
    r.number = previous + 1;
    // The index passed on is the one this record is about to get. record() refuses it until the
    // count is raised at the end, so a listener cannot look the record up during the report.
    Report("MissingLineNumber", {r.number}, true, path, line_count_);
  } else if (auto number = TryStrToInt(field1)) {
    r.number = *number;
  } else {
    r.number = previous + 1;
    Report("InvalidLineNumber", {field1, r.number}, true, path, line_count_);
  }
  r.text = ExtractWord(2, s, kBraces);

  const int words = WordCount(s, kBraces);
  if (words != 7) {
    const std::string warning = "Warning! Parameter count invalid here: " + IntToStr(words) + " params found.";
    env_.ui().ShowMessage(MessageKind::kPlain, s + "\r\n^^^\r\n" + warning);
    // Told, but neither logged nor counted.
    if (report_listener_) {
      report_listener_({std::string(path), physical_line_, warning, false, false, std::string(kWrongFieldCountKey),
                        line_count_});
    }
    // Only the number and the text could be read; nothing of an earlier file
    // may survive in the rest, so the record becomes a bare NPC line.
    r.kind = DialogueRecordKind::kNpcLine;
    r.field_count = words;
    r.female_text_or_gender.clear();
    r.minimum_iq.clear();
    r.speech_or_conditions.clear();
    r.link.clear();
    r.actions.clear();
    // The record still takes its place in the table, so links to its number find it.
    ++line_count_;
    return;
  }

  r.female_text_or_gender = ExtractWord(3, s, kBraces);
  r.minimum_iq = ExtractWord(4, s, kBraces);
  r.speech_or_conditions = ExtractWord(5, s, kBraces);
  r.link = ExtractWord(6, s, kBraces);
  r.actions = ExtractWord(7, s, kBraces);
  // The text is left out on purpose: a text of one space stays, and the check for a missing female
  // line below looks for it.
  for (std::string* field :
       {&r.minimum_iq, &r.speech_or_conditions, &r.link, &r.actions, &r.female_text_or_gender}) {
    if (*field == " ") field->clear();
  }

  // The minimum IQ decides the kind: with one the record is a player option, without one an NPC
  // line. An option without a link gets "0", which ChooseOption takes as the end of the dialogue.
  if (!r.minimum_iq.empty()) {
    if (r.link.empty()) r.link = "0";
    // In an option the third field is a gender and must be a number if it is filled; in an NPC
    // line the same field holds the female text.
    if (!r.female_text_or_gender.empty() && !TryStrToInt(r.female_text_or_gender)) {
      Report("InvalidGenderField", {r.female_text_or_gender, r.number}, true, path, line_count_);
    }
    if (r.minimum_iq == "0") Report("InvalidMinimumIQ", {r.number}, true, path, line_count_);
    r.kind = DialogueRecordKind::kPlayerOption;
    const auto length = static_cast<std::int64_t>(r.text.size());
    if (length > player_line_max_length_) {
      Report("PlayerOptionTooLong", {r.number, length, player_line_max_length_}, true, path, line_count_);
    }
  } else {
    r.kind = DialogueRecordKind::kNpcLine;
    // Lengths are counted in bytes, and a text exactly at the limit passes.
    const auto male_length = static_cast<std::int64_t>(r.text.size());
    const auto female_length = static_cast<std::int64_t>(r.female_text_or_gender.size());
    if (male_length > npc_line_max_length_) {
      Report("MaleNPCOptionTooLong", {r.number, npc_line_max_length_, male_length}, true, path, line_count_);
    }
    if (female_length > npc_line_max_length_) {
      Report("FemaleNPCOptionTooLong", {r.number, npc_line_max_length_, female_length}, true, path,
             line_count_);
    }
    // Has to come before the next test: a generic line gets its own code as female text and is
    // therefore not reported as lacking one.
    if (r.female_text_or_gender.empty() && r.text == kGenericLineCode) r.female_text_or_gender = kGenericLineCode;
    if (r.female_text_or_gender.empty() && r.text != " ")
      Report("MissingFemaleNPCLine", {r.number}, true, path, line_count_);
  }
  ++line_count_;
}

// ---------------------------------------------------------------------------
// Lookups

RecordIndex DialogueLibrary::IndexOfLine(LineNumber number) const {
  // Searches in file order, so where two records share a number the first one is found and the
  // later one cannot be reached by its number.
  for (int i = 0; i < line_count_; ++i) {
    if (lines_[static_cast<std::size_t>(i)]->number == number) return i;
  }
  return kNotFound;
}

std::string MissingLineWarning(LineNumber number) {
  return "Warning! dialog line " + IntToStr(number) +
         " was not found.\r\nThis will probably crash the program. \r\nCover your ears!";
}

RecordIndex DialogueLibrary::IndexOfLineOrWarn(LineNumber number) const {
  int index = IndexOfLine(number);
  if (index == kNotFound) env_.ui().ShowMessage(MessageKind::kPlain, MissingLineWarning(number));
  return index;
}

// ---------------------------------------------------------------------------
// Link checks and summary

void DialogueLibrary::CheckLinks(std::string_view path) {
  for (int i = 0; i < line_count_; ++i) {
    const DialogueRecord& option = *lines_[static_cast<std::size_t>(i)];
    if (option.kind != DialogueRecordKind::kPlayerOption || option.link.empty() || option.link == "0") {
      continue;
    }
    auto link = TryStrToInt(option.link);
    if (!link) {
      Report("ResponseLineContainsCrap", {option.link, option.number}, false, path, i);
      continue;
    }
    int target = IndexOfLine(*link);
    if (target == kNotFound) {
      if (*link > 0) {
        Report("InvalidPlayerOptionLink", {option.number, *link}, false, path, i);
        // Link errors have a total of their own, so their reports are passed with `counted` false
        // and do not add to error_count_ as well.
        ++link_error_count_;
      }
      continue;
    }
    const DialogueRecord& linked = *lines_[static_cast<std::size_t>(target)];
    // A link must lead to an NPC line, since the options listed are those that follow the linked
    // record.
    if (linked.is_option()) {
      Report("LinkRefersToPlayerOption", {option.number, linked.number}, false, path, i);
      ++link_error_count_;
    }
  }
}

// The message follows from which totals are above zero: 2 errors and no link errors give
// "ErrorsFound" with 2, and both kinds together give the combined text. A load without errors or
// UTF-8 lines just leaves a log entry and opens no window.
void DialogueLibrary::Summarise(std::string_view path) {
  const std::string log_path = log_.path().string();
  std::string text;
  if (error_count_ == 0 && link_error_count_ == 0) {
    LogSummary(path, std::string("No errors.") + std::string(kCrLf));
    // Warnings alone are shown too, but the load has no errors.
    if (utf8_lines_ == 0) return;
    text =
        Format(MessageOr(kUtf8SummaryKey, kUtf8SummaryFallback), {utf8_lines_, std::string(path), log_path});
  } else if (link_error_count_ == 0) {
    text = Format(ProgramText("ErrorsFound"), {error_count_, std::string(path), log_path});
  } else if (error_count_ == 0) {
    text = Format(ProgramText("LinkErrorsFound"), {link_error_count_, std::string(path), log_path});
  } else {
    text = Format(ProgramText("ErrorsFoundWithLinkErrors"),
                  {error_count_, link_error_count_, std::string(path), log_path});
  }
  env_.ui().ShowMessage(MessageKind::kWarning, text);
  // The window's text and path are set before it is asked to show, so it opens with this load's
  // log. Without a started log the text is empty.
  error_log_window_.memo.Set(log_.started() ? ReadWholeFile(log_.path()) : std::string());
  error_log_window_.dialogue_path = std::string(path);
  error_log_window_.show.Request();
}

}  // namespace quorrin
