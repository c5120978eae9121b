// The walk through a dialogue: presenting NPC lines with the options that
// pass, generic lines, speech, the transcript, and the player's choices.

#include <array>

#include "engine/dialogue_engine.h"
#include "engine/dialogue_rules.h"
#include "macro/variables.h"
#include "platform/errors.h"
#include "platform/event_log.h"
#include "platform/files.h"
#include "text/format.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

constexpr std::size_t kTranscriptWidth = 80;

}  // namespace

DialogueEngine::DialogueEngine(EngineServices services)
    : env_(services.env),
      dialogue_library_(services.dialogue_library),
      game_script_library_(services.game_script_library),
      dat_library_(services.dat_library),
      speech_archive_(services.speech_archive),
      audio_(services.audio),
      vars_(services.env) {
  vars_.SetDefaultRows();
}

std::string DialogueEngine::GenericLine(std::string_view code, std::int32_t intelligence, bool met,
                                        std::int32_t gender) {
  const std::string list = GenericListName(code, intelligence, met, gender);
  // A: has no list of its own; it shows nothing.
  if (list.empty()) return {};
  const MacroState& messages = dialogue_library_.program_texts();
  // A missing list has had its GetVariableOrWarn box and gives nothing to draw
  // from; a count that is there must be a whole number.
  const std::string count_name = GenericCountName(list);
  if (!VariableExists(count_name, messages)) {
    GetVariableOrWarn(count_name, messages);
    return {};
  }
  const std::int32_t count = StrToInt(GetVariableOrWarn(count_name, messages).ToText());
  if (count <= 0) return {};
  const int k = env_.random().Below(count);
  return GetVariableOrWarn(GenericElementName(list, k), messages).ToText();
}

void DialogueEngine::TranscriptAppend(std::string_view text) {
  if (!write_transcript_ || transcript_not_written_) return;
  std::string entry(text);
  entry += kCrLf;
  try {
    AppendToFile(transcript_file(), entry);
  } catch (const IoError& failure) {
    // What it holds so far stays; the walk goes on without it.
    transcript_not_written_ = true;
    ShowBox(WalkBox::kNotWritten, MessageKind::kError,
            std::string(failure.what()) + "\nThe transcript stops here; the walk goes on without it.");
  }
}

void DialogueEngine::BeginTest() {
  transcript_not_written_ = false;
  speech_not_written_ = false;
  script_execution_.Clear();
  tracer_.Clear();
  show_script_window.Request();
  show_tracer.Request();
  dialogue_running_ = false;
  if (loaded_.no_script) {
    dialogue_running_ = true;
    PresentLine(loaded_.start_line, false);
  } else {
    RunScriptFrom(0);
  }
}

void DialogueEngine::BeginTestAt(LineNumber number) {
  if (loaded_.no_script) {
    const LineNumber start = loaded_.start_line;
    loaded_.start_line = number;
    try {
      BeginTest();
    } catch (...) {
      loaded_.start_line = start;
      throw;
    }
    loaded_.start_line = start;
    return;
  }
  BeginTest();
  tracer_.Append("Test from here: line " + IntToStr(number) + ".");
  dialogue_running_ = true;
  PresentLine(number, false);
}

void DialogueEngine::EndWalk() {
  dialogue_running_ = false;
  option_count_ = 0;
  options_.Clear();
  npc_line_.Set("");
  presented_line_text_.clear();
  ForgetEvaluations();
}

void DialogueEngine::SetShowLineNumbers(bool shown) {
  show_line_numbers_ = shown;
  if (dialogue_running_) ShowPresentedTexts();
}

std::string DialogueEngine::Numbered(std::int32_t number, const std::string& text) const {
  return show_line_numbers_ ? "(" + IntToStr(number) + ") " + text : text;
}

void DialogueEngine::ShowPresentedTexts() {
  // Only what is on screen changes: the node is not presented again, so no
  // action runs, no sample plays and nothing is traced or transcribed.
  npc_line_.Set(Numbered(presented_line_number_, presented_line_text_));
  options_.Clear();
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(option_count_); ++slot) {
    options_.Append(Numbered(listed_options_[slot].number, listed_options_[slot].text));
  }
}

void DialogueEngine::PresentLine(LineNumber number, bool hide_options) {
  if (presentation_depth_ >= kMaxPresentationDepth) {
    // The depth counts the presentations under way of all lines together,
    // not those of this line alone.
    std::string text = "Line " + IntToStr(number) + " would be presented inside " +
                       IntToStr(kMaxPresentationDepth) +
                       " presentations of lines still under way; the lines go round in a circle and the "
                       "presentation stops.";
    tracer_.Append(text);
    throw LimitError(text);
  }
  ++presentation_depth_;
  try {
    PresentLineUnguarded(number, hide_options);
  } catch (...) {
    --presentation_depth_;
    throw;
  }
  --presentation_depth_;
}

std::optional<std::filesystem::path> DialogueEngine::ExtractSpeech(const std::string& speech_number,
                                                                   bool female) {
  // A female character hears the female sample where the archive has one.
  const std::string female_name = SpeechSamplePath(loaded_.speech_folder, speech_number, true);
  const bool use_female = female && DatHasEntry(speech_archive_, female_name);
  const std::string name = use_female ? female_name : SpeechSamplePath(loaded_.speech_folder, speech_number, false);
  // Every speech copy of this run goes, wherever it was extracted to.
  dat_library_.DeleteExtractedCopies(speech_archive_);
  try {
    // The archive may store the name in other letter case than asked for:
    // the sample is loaded_ from the file really written.
    if (auto written = dat_library_.ExtractEntry(speech_archive_, name)) return *written;
  } catch (const CopyInTheWayError& blocked) {
    tracer_.Append("No speech for line " + IntToStr(current_line_) + ": " + PathText(blocked.file()) +
                   " is in the way, a file this program did not extract; it was left as it is.");
    return std::nullopt;
  } catch (const IoError& failure) {
    // A full or read-only folder: the line goes on without its speech.
    tracer_.Append("No speech for line " + IntToStr(current_line_) + ": " + failure.what());
    if (!speech_not_written_) {
      speech_not_written_ = true;
      ShowBox(WalkBox::kNotWritten, MessageKind::kError,
              std::string(failure.what()) + "\nThe walk goes on without speech.");
    }
    return std::nullopt;
  }
  return env_.working_folder() / SpeechSampleName(speech_number, use_female);
}

void DialogueEngine::PresentLineUnguarded(LineNumber n, bool hide) {
  current_line_ = n;
  const int i = dialogue_library_.IndexOfLine(n);
  // A line that is not there has had its warning; there is nothing to show.
  if (i == DialogueLibrary::kNotFound) {
    ShowBox(WalkBox::kMissingLine, MessageKind::kPlain, MissingLineWarning(n));
    return;
  }
  const DialogueRecord r = dialogue_library_.record(i);  // a copy: actions may present other lines

  // Generic parameters: "G: text, code target, ..." where code 9 hands the
  // presentation to another line.
  const GenericParameters generic = ReadGenericParameters(r.text);
  for (std::size_t k = 0; k < generic.parameters.size(); ++k) {
    const GenericParameter& parameter = generic.parameters[k];
    // The parameters are counted from 2: the text before them is the first part.
    ShowBox(WalkBox::kGenericParameter, MessageKind::kPlain,
            "Test " + IntToStr(static_cast<std::int64_t>(k) + 2) + " = " + parameter.text);
    const std::int32_t code = StrToInt(parameter.code);
    const std::int32_t target = StrToInt(parameter.target);
    if (code == kGenericHandOff) {
      PresentLine(target, parameter.flash);
      return;
    }
  }

  const bool male_variant = character_.gender == 1 || r.female_text() == r.text;
  std::string s = male_variant ? r.text : r.female_text();
  const std::string v = s;
  if (generic.generic) s = kGenericLineCode;
  if (IsGenericCode(s))
    s = GenericLine(s, character_.stat_intelligence, character_.met_before, character_.gender);

  bool speech_in_the_way = false;
  if (loaded_.has_speech && SpeaksSample(v, r.speech_sample())) {
    if (const auto p = ExtractSpeech(r.speech_sample(), !male_variant)) {
      if (male_variant && sound_enabled_) audio_.LoadSpeechSample(*p);
      tracer_.Append("Playing " + p->string());
      if (!male_variant && sound_enabled_) audio_.LoadSpeechSample(*p);
    } else {
      // The line goes on without speech; the previous line's sample must not
      // be heard in its place.
      speech_in_the_way = true;
    }
  }

  if (!r.actions.empty()) RunActions(r.actions, r.number);
  // A line its actions flashed was presented meanwhile; this one is
  // presented last, and its options are the ones listed.
  current_line_ = n;

  s = WithPlayerName(s, character_.name);
  npc_line_.Set("");
  options_.Clear();
  option_count_ = 0;
  ForgetEvaluations();
  presented_line_number_ = n;
  presented_line_text_ = s;
  s = Numbered(n, s);
  TranscriptAppend(WrapText(loaded_.npc_name + ": " + s, kTranscriptWidth));
  npc_line_.Set(s);
  line_presented.Notify(n);

  if (sound_enabled_ && loaded_.has_speech && audio_.speech_sample() != 0 && !speech_in_the_way) {
    audio_.PlaySpeechSample();
  }
  if (hide) return;

  int shown = 0;
  int examined = 0;
  int blocked = 0;
  int unlisted = 0;
  for (int j = i + 1; j < dialogue_library_.record_count() && dialogue_library_.record(j).is_option(); ++j) {
    ++examined;
    if (!OptionPasses(j)) {
      ++blocked;
      continue;
    }
    if (option_count_ >= kMaxOptions) {
      ++unlisted;
      continue;
    }
    ListOption(j);
    ++shown;
  }
  if (unlisted > 0) {
    tracer_.Append(IntToStr(unlisted) + " more options pass but are not listed: a line lists at most " +
                   IntToStr(kMaxOptions) + ".");
  }
  if (extended_trace_) {
    tracer_.Append(Format("Node %0.3d: %d / %d options were displayed. %d options blocked out.",
                          {n, shown, examined, blocked}));
  }
}

RecordIndex DialogueEngine::PresentedLineIndex() const {
  if (!dialogue_running_) return -1;
  const RecordIndex index = dialogue_library_.IndexOfLine(current_line_);
  return index == DialogueLibrary::kNotFound ? -1 : index;
}

ListPosition DialogueEngine::ListedPositionOf(LineNumber number) const {
  for (int position = 0; position < option_count_; ++position) {
    if (listed_options_[static_cast<std::size_t>(position)].number == number) return position;
  }
  return -1;
}

void DialogueEngine::ChooseDespiteConditions(RecordIndex index) {
  if (!dialogue_running_ || option_count_ >= kMaxOptions || index < 0 || index >= dialogue_library_.record_count()) {
    return;
  }
  const DialogueRecord& option = dialogue_library_.record(index);
  if (!option.is_option()) return;
  ListOption(index);
  tracer_.Append("Option " + IntToStr(option.number) + " is chosen although its conditions fail.");
  ChooseOption(option_count_ - 1);
}

void DialogueEngine::ListOption(RecordIndex index) {
  const DialogueRecord& option = dialogue_library_.record(index);
  std::string text = WithPlayerName(option.text, character_.name);
  if (IsGenericCode(text)) {
    text = GenericLine(text, character_.stat_intelligence, character_.met_before, character_.gender);
  }
  const std::int32_t link = option.link.empty() ? 0 : StrToInt(option.link);
  const auto slot = static_cast<std::size_t>(option_count_);
  listed_options_[slot].actions = option.actions;
  listed_options_[slot].link = link;
  listed_options_[slot].number = option.number;
  // Before the row is announced: the list shows the note with it.
  listed_options_[slot].skill_note = SkillNoteOf(index);
  listed_options_[slot].text = text;
  // Counted before the row is announced too: who hears of the row finds the
  // option listed (the blocked options are the others).
  ++option_count_;
  options_.Append(Numbered(option.number, text));
}

void DialogueEngine::ChooseOption(ListPosition position) {
  if (!dialogue_running_ || position < 0 || position >= option_count_) return;
  const auto slot = static_cast<std::size_t>(position);
  TranscriptAppend(character_.name + ": " + options_.lines().at(slot));
  const std::int32_t link = listed_options_[slot].link;
  const std::string actions = listed_options_[slot].actions;
  const std::int32_t option_number = listed_options_[slot].number;
  if (link < 0) {
    if (!actions.empty()) RunActions(actions, option_number);
    const std::int64_t line = -static_cast<std::int64_t>(link);
    tracer_.Append("Jumping back to script on line " + IntToStr(line));
    dialogue_running_ = false;
    if (line <= INT32_MAX) RunScriptFrom(static_cast<std::int32_t>(line));
  } else if (link > 0) {
    RunActions(actions, option_number);
    tracer_.Append("Going to line " + IntToStr(link));
    PresentLine(link, false);
  } else {
    if (!actions.empty()) RunActions(actions, option_number);
    tracer_.Append("dialogue stopped.");
    options_.Clear();
    dialogue_running_ = false;
  }
}

}  // namespace quorrin
