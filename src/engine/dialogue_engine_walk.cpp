// The walk through a dialogue: presenting NPC lines with the options that
// pass, generic lines, speech, the transcript, and the player's choices.

#include <array>

#include "engine/dialogue_engine.h"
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

std::string WithPlayerName(std::string text, const std::string& name) {
  return ReplaceAll("@pcname@", name, ReplaceAll("@PCNAME@", name, text));
}

}  // namespace

DialogEngine::DialogEngine(EngineServices services)
    : env_(services.env),
      dlg_(services.dlg),
      scr_(services.scr),
      dat_(services.dat),
      speech_archive_(services.speech_archive),
      audio_(services.audio),
      vars_(services.env) {
  vars_.SetDefaultRows();
}

bool DialogEngine::IsGenericCode(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kCodes = {"G:", "A:", "F:", "E:", "W:", "N:", "K:", "Y:"};
  for (std::string_view code : kCodes) {
    if (text == code) return true;
  }
  return false;
}

std::string DialogEngine::GenericLine(std::string_view code, std::int32_t intelligence, bool met,
                                      std::int32_t gender) {
  const std::string letter(code.substr(0, code.find(':')));
  // A: has no list of its own; it shows nothing.
  if (letter == "A") return {};
  const std::string list =
      letter == "G" ? std::string("G_default_") + (met ? "met" : "notmet") + "_" + (gender == 1 ? "m" : "f")
                    : letter + "_" + (intelligence > 4 ? "smart" : "dumb");
  const perl_rec& messages = dlg_.DlgMessages();
  // A missing list has had its GetVarData box and gives nothing to draw
  // from; a count that is there must be a whole number.
  const std::string count_name = list + "_cnt";
  if (!VariableExists(count_name, messages)) {
    GetVarData(count_name, messages);
    return {};
  }
  const std::int32_t count = StrToInt(GetVarData(count_name, messages).ToText());
  if (count <= 0) return {};
  const int k = env_.random().Below(count);
  return GetVarData(list + "[" + IntToStr(k) + "]", messages).ToText();
}

void DialogEngine::TranscriptAppend(std::string_view text) const {
  std::string entry(text);
  entry += kCrLf;
  AppendToFile(program_folder / "dialog_transcript.txt", entry);
}

void DialogEngine::DlgBeginTest() {
  script_window_.Clear();
  tracer_.Clear();
  show_script_window.Request();
  show_tracer.Request();
  DlgRunning = false;
  if (load.NoScriptMode) {
    DlgRunning = true;
    DlgShowNode(load.StartLine, false);
  } else {
    ScriptRunFrom(0);
  }
}

void DialogEngine::EndWalk() {
  DlgRunning = false;
  OptionCount = 0;
  options_.Clear();
  npc_line_.Set("");
  presented_line_text_.clear();
}

void DialogEngine::SetShowLineNumbers(bool shown) {
  show_line_numbers_ = shown;
  if (DlgRunning) ShowPresentedTexts();
}

std::string DialogEngine::Numbered(std::int32_t number, const std::string& text) const {
  return show_line_numbers_ ? "(" + IntToStr(number) + ") " + text : text;
}

void DialogEngine::ShowPresentedTexts() {
  // Only what is on screen changes: the node is not presented again, so no
  // action runs, no sample plays and nothing is traced or transcribed.
  npc_line_.Set(Numbered(presented_line_number_, presented_line_text_));
  options_.Clear();
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(OptionCount); ++slot) {
    options_.Append(Numbered(OptionNumbers[slot], OptionTexts[slot]));
  }
}

void DialogEngine::DlgShowNode(std::int32_t number, bool hide_options) {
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
    ShowNode(number, hide_options);
  } catch (...) {
    --presentation_depth_;
    throw;
  }
  --presentation_depth_;
}

std::optional<std::filesystem::path> DialogEngine::ExtractSpeech(const std::string& speech_number,
                                                                 bool female) {
  // A female character hears the female sample where the archive has one.
  const std::string file = "v" + speech_number;
  const std::string female_name = load.SpeechFolder + "\\" + file + "_f.mp3";
  const bool use_female = female && DatFileExists(female_name, speech_archive_);
  const std::string name = use_female ? female_name : load.SpeechFolder + "\\" + file + "_m.mp3";
  // Every speech copy of this run goes, wherever it was extracted to.
  dat_.DatCleanTempFiles(speech_archive_);
  try {
    // The archive may store the name in other letter case than asked for:
    // the sample is loaded from the file really written.
    if (auto written = dat_.DatExtractFile(speech_archive_, name)) return *written;
  } catch (const CopyInTheWayError& blocked) {
    tracer_.Append("No speech for line " + IntToStr(DlgCurrentNode) + ": " + PathText(blocked.file()) +
                   " is in the way, a file this program did not extract; it was left as it is.");
    return std::nullopt;
  }
  return env_.working_folder() / (file + (use_female ? "_f.mp3" : "_m.mp3"));
}

void DialogEngine::ShowNode(std::int32_t n, bool hide) {
  DlgCurrentNode = n;
  const int i = dlg_.DlgFindLine(n);
  // A line that is not there has had its warning; there is nothing to show.
  if (i == DlgLib::kNotFound) return;
  const dlgfilex r = dlg_.DlgLines(i);  // a copy: actions may present other lines

  // Generic parameters: "G: text, code target, ..." where code 9 hands the
  // presentation to another line.
  bool generic = false;
  std::string t = ReplaceAll("  ", " ", ReplaceAll("G:", "G: ", r.text));
  if (ExtractWord(1, t, kBlank) == "G:" && WordCount(t, kComma) >= 2) {
    t = ReplaceAll("G: ", "", t);
    const int c = WordCount(t, kComma);
    for (int k = 2; k <= c; ++k) {
      const std::string parameter = ExtractWord(k, t, kComma);
      env_.ui().ShowMessage(MessageKind::kPlain, "Test " + IntToStr(k) + " = " + parameter);
      const std::int32_t code = StrToInt(ExtractWord(1, parameter, kBlank));
      const bool flash = ExtractWord(2, parameter, kBlank) == "fl";
      const std::int32_t target = StrToInt(ExtractWord(flash ? 3 : 2, parameter, kBlank));
      if (code == 9) {
        DlgShowNode(target, flash);
        return;
      }
    }
    generic = true;
  }

  const bool male_variant = character_.gender == 1 || r.genderField == r.text;
  std::string s = male_variant ? r.text : r.genderField;
  const std::string v = s;
  if (generic) s = "G:";
  if (IsGenericCode(s))
    s = GenericLine(s, character_.stat_intelligence, character_.metbefore, character_.gender);

  bool speech_in_the_way = false;
  if (load.SpeechEnabled && !r.conditionField.empty() && v != "G:") {
    if (const auto p = ExtractSpeech(r.conditionField, !male_variant)) {
      if (male_variant && INIT_SOUND) audio_.LoadSpeechSample(*p);
      tracer_.Append("Playing " + p->string());
      if (!male_variant && INIT_SOUND) audio_.LoadSpeechSample(*p);
    } else {
      // The line goes on without speech; the previous line's sample must not
      // be heard in its place.
      speech_in_the_way = true;
    }
  }

  if (!r.actionField.empty()) DlgRunActions(r.actionField, r.number);

  s = WithPlayerName(s, character_.charname);
  npc_line_.Set("");
  options_.Clear();
  OptionCount = 0;
  presented_line_number_ = n;
  presented_line_text_ = s;
  s = Numbered(n, s);
  TranscriptAppend(WrapText(load.NpcName + ": " + s, kTranscriptWidth));
  npc_line_.Set(s);
  node_shown.Notify(n);

  if (INIT_SOUND && load.SpeechEnabled && audio_.speech_sample() != 0 && !speech_in_the_way) {
    audio_.PlaySpeechSample();
  }
  if (hide) return;

  int shown = 0;
  int examined = 0;
  int blocked = 0;
  int unlisted = 0;
  for (int j = i + 1; j < dlg_.DlgLineCount() && dlg_.DlgLines(j).lineKind == DLG_PLAYER_OPTION; ++j) {
    ++examined;
    if (!DlgEvalOption(j)) {
      ++blocked;
      continue;
    }
    const dlgfilex& option = dlg_.DlgLines(j);
    if (OptionCount >= kMaxOptions) {
      ++unlisted;
      continue;
    }
    std::string o = WithPlayerName(option.text, character_.charname);
    if (IsGenericCode(o))
      o = GenericLine(o, character_.stat_intelligence, character_.metbefore, character_.gender);
    const std::int32_t link = option.responseField.empty() ? 0 : StrToInt(option.responseField);
    const auto slot = static_cast<std::size_t>(OptionCount);
    OptionActions[slot] = option.actionField;
    OptionLinks[slot] = link;
    OptionNumbers[slot] = option.number;
    options_.Append(Numbered(option.number, o));
    OptionTexts[slot] = std::move(o);
    ++OptionCount;
    ++shown;
  }
  if (unlisted > 0) {
    tracer_.Append(IntToStr(unlisted) + " more options pass but are not listed: a line lists at most " +
                   IntToStr(kMaxOptions) + ".");
  }
  if (extended_trace) {
    tracer_.Append(Format("Node %0.3d: %d / %d options were displayed. %d options blocked out.",
                          {n, shown, examined, blocked}));
  }
}

void DialogEngine::DlgChooseOption(int position) {
  if (!DlgRunning || position < 0 || position >= OptionCount) return;
  const auto slot = static_cast<std::size_t>(position);
  TranscriptAppend(character_.charname + ": " + options_.lines().at(slot));
  const std::int32_t link = OptionLinks[slot];
  const std::string actions = OptionActions[slot];
  const std::int32_t option_number = OptionNumbers[slot];
  if (link < 0) {
    if (!actions.empty()) DlgRunActions(actions, option_number);
    const std::int64_t line = -static_cast<std::int64_t>(link);
    tracer_.Append("Jumping back to script on line " + IntToStr(line));
    DlgRunning = false;
    if (line <= INT32_MAX) ScriptRunFrom(static_cast<std::int32_t>(line));
  } else if (link > 0) {
    DlgRunActions(actions, option_number);
    tracer_.Append("Going to line " + IntToStr(link));
    DlgShowNode(link, false);
  } else {
    if (!actions.empty()) DlgRunActions(actions, option_number);
    tracer_.Append("dialogue stopped.");
    options_.Clear();
    DlgRunning = false;
  }
}

}  // namespace quorrin
