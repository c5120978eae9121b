// The host functions scripts call like statements, and the table that maps
// a compiled call's number to its function.
//
// Every function acts on tool_state, whichever state is being run: it
// defines and sets variables there and looks argument words up there. The
// argument operands themselves are read from the state being run, because
// that is where the reader made them.

#include <filesystem>
#include <iostream>

#include "macro/host_names.h"
#include "macro/macro_host.h"
#include "macro/reader.h"
#include "macro/variables.h"
#include "platform/errors.h"
#include "platform/letter_case.h"
#include "platform/paths.h"
#include "text/numbers.h"
#include "text/words.h"

namespace quorrin {

namespace {

struct HostFunctionEntry {
  std::string_view name;
  std::int32_t number;
  void (MacroHost::*function)(const HostArgs&);
};

// ORDER: the same names and numbers as kHostFunctionNames.
constexpr std::array<HostFunctionEntry, 17> kHostFunctions = {{
    {"RegisterScript", 8192, &MacroHost::RegisterScript},
    {"debugprint", 8193, &MacroHost::DebugPrint},
    {"ReplaceShortcuts", 8194, &MacroHost::ReplaceShortcuts},
    {"Compile", 8195, &MacroHost::Compile},
    {"InputBox", 8196, &MacroHost::InputBox},
    {"ShowMessage", 8197, &MacroHost::ShowMessage},
    {"Import_Shortcuts", 8198, &MacroHost::ImportShortcuts},
    {"AddReplaceString", 8199, &MacroHost::AddReplaceString},
    {"AddSectionDesc", 8200, &MacroHost::AddSectionDesc},
    {"SetRestriction", 8201, &MacroHost::SetRestriction},
    {"InputBoxINT", 8202, &MacroHost::InputBoxInt},
    {"EndSection", 8203, &MacroHost::EndSection},
    {"ImportScriptData", 8204, &MacroHost::ImportScriptData},
    {"AddListBoxItem", 8205, &MacroHost::AddListBoxItem},
    {"ShowListBox", 8206, &MacroHost::ShowListBox},
    {"InitItems", 8207, &MacroHost::InitItems},
    {"NewScript", 8208, &MacroHost::NewScript},
}};

constexpr bool TableMatchesNames() {
  for (std::size_t i = 0; i < kHostFunctions.size(); ++i) {
    if (kHostFunctions[i].name != kHostFunctionNames[i].name ||
        kHostFunctions[i].number != kHostFunctionNames[i].number) {
      return false;
    }
  }
  return true;
}
static_assert(TableMatchesNames(), "the host function table must follow kHostFunctionNames");

// Argument k's operand. A call written with fewer arguments than the
// function reads is refused rather than reading some other operand.
const MacroOperand& Operand(const HostArgs& a, int k) {
  if (k >= a.arg_count) {
    throw InvalidOperation(std::string(a.function) + ": argument " + IntToStr(k + 1) + " is missing");
  }
  std::int32_t slot = a.operand_slots[static_cast<std::size_t>(k)];
  if (slot < 0 || slot >= a.running.operand_count) {
    throw InvalidOperation(std::string(a.function) + ": argument " + IntToStr(k + 1) + " names no operand");
  }
  return a.running.operands[static_cast<std::size_t>(slot)];
}

// The text of an argument: the operand's own value as text, even when the
// word names a variable.
std::string Text(const HostArgs& a, int k) { return Operand(a, k).value.ToText(); }

}  // namespace

MacroHost::MacroHost(Env& env)
    : env_(&env), tool_scripts_(env.ui()), macro_script_state_(env.ui()), input_(&std::cin) {}

void MacroHost::CallHostFunction(const MacroCommand& call, const MacroState& running) {
  for (const HostFunctionEntry& entry : kHostFunctions) {
    if (entry.number != call.kind()) continue;
    HostArgs args{running, entry.name, call.arg_count(), {}};
    for (int k = 0; k < static_cast<int>(args.operand_slots.size()); ++k) {
      args.operand_slots[static_cast<std::size_t>(k)] = call.arg_slot(k);
    }
    (this->*entry.function)(args);
    return;
  }
}

namespace {

// The resolved text of an argument: the text of the variable its word names,
// or else the argument's own text.
std::string ResolvedText(const HostArgs& a, int k, const MacroState& tools) {
  std::string word = Text(a, k);
  return VariableExists(word, tools) ? VariableText(word, tools) : word;
}

// The value of the variable an argument names, or else its own value.
ScriptValue VariableOrValue(const HostArgs& a, int k, const MacroState& tools) {
  const MacroOperand& operand = Operand(a, k);
  std::string word = operand.value.ToText();
  return VariableExists(word, tools) ? GetVariableOrWarn(word, tools) : operand.value;
}

// The parts of ShowMessage and DebugPrint: argument 0, then 1, then 2, as
// many as were given (up to three). Joined by the + rule of the language,
// starting from the empty text, so a number among texts turns the joining
// numeric and may fail with a conversion error.
template <typename PartValue>
std::string JoinParts(int parts, PartValue value) {
  ScriptValue text = ScriptValue::Text("");
  for (int k = 0; k < parts; ++k) text = Add(text, value(k));
  return text.ToText();
}

}  // namespace

// RegisterScript(name, file, description)
void MacroHost::RegisterScript(const HostArgs& a) {
  std::string name = Text(a, 0);
  std::string file = Text(a, 1);
  std::string description = Text(a, 2);
  std::error_code error;
  if (!std::filesystem::is_regular_file(env_->Resolve(file), error)) {
    ui().ShowMessage(MessageKind::kPlain,
                     "MacroScript \"" + file + "\" does not exist! It has been ignored.");
    return;
  }
  if (MacroScriptCount() >= kMacroScriptSlots) {
    throw LimitError("RegisterScript: at most " + IntToStr(kMacroScriptSlots) +
                     " macro scripts can be registered (\"" + file + "\" was refused)");
  }
  ReadMacroFile(file, macro_script_state_, *env_);
  macro_scripts_.push_back({name, file, description});
}

// DebugPrint(part [, part [, part]])
void MacroHost::DebugPrint(const HostArgs& a) {
  if (message_log_ == nullptr) return;
  std::string line;
  if (a.arg_count >= 1 && a.arg_count <= 3) {
    line = JoinParts(a.arg_count, [&](int k) {
      std::string word = Text(a, k);
      // A variable joins as its text, so numbers held in variables stay text.
      if (VariableExists(word, tool_scripts_)) return ScriptValue::Text(VariableText(word, tool_scripts_));
      return Operand(a, k).value;
    });
  }
  message_log_->Append(line);
}

// ReplaceShortcuts()
void MacroHost::ReplaceShortcuts(const HostArgs&) {
  if (script_view_ == nullptr) return;
  std::vector<std::string> lines = script_view_->lines();
  for (std::string& line : lines) {
    for (std::int32_t s = 0; s < current_section_ && s < static_cast<std::int32_t>(sections_.size()); ++s) {
      const ShortcutSection& section = sections_[static_cast<std::size_t>(s)];
      for (std::int32_t e = section.count - 1; e >= 0; --e) {
        const ShortcutEntry& entry = section.entries[static_cast<std::size_t>(e)];
        line = ReplaceAll(AsciiLower(entry.word), entry.replacement, line);
        line = ReplaceAll(AsciiUpper(entry.word), entry.replacement, line);
        line = ReplaceAll("\\n", "\r\n", line);
      }
    }
  }
  script_view_->SetLines(std::move(lines));
}

// Compile(): there is no script editor to compile.
void MacroHost::Compile(const HostArgs&) {}

// InputBox(caption, prompt, target)
void MacroHost::InputBox(const HostArgs& a) {
  std::string caption = Text(a, 0);
  std::string prompt = Text(a, 1);
  std::string target = Text(a, 2);
  std::string typed = ui().InputBox(caption, prompt).value_or("");
  SetVariable(target, ScriptValue::Text(typed), tool_scripts_);
}

// ShowMessage(part [, part [, part]])
void MacroHost::ShowMessage(const HostArgs& a) {
  int parts = a.arg_count >= 1 && a.arg_count <= 3 ? a.arg_count : 1;
  std::string text = JoinParts(parts, [&](int k) { return VariableOrValue(a, k, tool_scripts_); });
  ui().ShowMessage(MessageKind::kPlain, text);
}

// ImportShortcuts()
void MacroHost::ImportShortcuts(const HostArgs&) {
  if (VariableExists("sectioncnt", tool_scripts_)) return;
  MacroState& tools = tool_scripts_;
  DefineVariable("sectioncnt", "int", ScriptValue::Integer(current_section_), tools);
  int k = 0;
  for (std::int32_t s = 0; s < current_section_; ++s) {
    static const ShortcutSection kUnwritten;
    const ShortcutSection& section =
        s < static_cast<std::int32_t>(sections_.size()) ? sections_[static_cast<std::size_t>(s)] : kUnwritten;
    DefineVariable("macrosectiondesc[" + IntToStr(k) + "]", "char", ScriptValue::Text(section.description),
                   tools);
    for (std::int32_t e = 0; e < section.count; ++e) {
      const ShortcutEntry& entry = section.entries[static_cast<std::size_t>(e)];
      std::string at = "[" + IntToStr(k) + "]";
      DefineVariable("macro" + at, "char", ScriptValue::Text(entry.word), tools);
      DefineVariable("macrodata" + at, "char", ScriptValue::Text(entry.replacement), tools);
      DefineVariable("macrodesc" + at, "char", ScriptValue::Text(entry.description), tools);
      DefineVariable("macrorestrict" + at, "bool", ScriptValue::Integer(entry.restricted ? 1 : 0), tools);
      DefineVariable("macroopcode" + at, "int", ScriptValue::Integer(entry.restriction_opcode), tools);
      DefineVariable("macrowordtoreplace" + at, "int", ScriptValue::Integer(entry.restriction_word_number),
                     tools);
      ++k;
    }
    DefineVariable("section[" + IntToStr(s) + "]macro_cnt", "int", ScriptValue::Integer(section.count),
                   tools);
  }
}

ShortcutSection& MacroHost::Current(std::string_view function) {
  if (current_section_ >= kSectionSlots) {
    throw LimitError(std::string(function) + ": all " + IntToStr(kSectionSlots) +
                     " shortcut sections are in use");
  }
  if (sections_.size() <= static_cast<std::size_t>(current_section_)) {
    sections_.resize(static_cast<std::size_t>(current_section_) + 1);
  }
  return sections_[static_cast<std::size_t>(current_section_)];
}

// AddReplaceString(word, replacement, description)
void MacroHost::AddReplaceString(const HostArgs& a) {
  std::string word = Text(a, 0);
  std::string replacement = Text(a, 1);
  const ScriptValue& description = Operand(a, 2).value;
  ShortcutSection& section = Current("AddReplaceString");
  if (section.count >= kSectionEntrySlots) {
    throw LimitError("AddReplaceString: a shortcut section holds at most " + IntToStr(kSectionEntrySlots) +
                     " entries (\"" + word + "\" was refused)");
  }
  // A section described anew starts again at entry 0; the rewritten entry
  // must not keep the description or restriction of the one it replaces.
  ShortcutEntry entry;
  entry.word = word;
  entry.replacement = replacement;
  if (description != ScriptValue::Text("NULL")) entry.description = description.ToText();
  auto at = static_cast<std::size_t>(section.count);
  if (section.entries.size() <= at) section.entries.resize(at + 1);
  section.entries[at] = std::move(entry);
  ++section.count;
}

// AddSectionDesc(description)
void MacroHost::AddSectionDesc(const HostArgs& a) {
  std::string description = Text(a, 0);
  ShortcutSection& section = Current("AddSectionDesc");
  section.description = description;
  section.count = 0;
}

// SetRestriction(word, opcode, word number)
void MacroHost::SetRestriction(const HostArgs& a) {
  std::string word = Text(a, 0);
  std::int32_t opcode = Operand(a, 1).value.ToInteger();
  std::int32_t word_number = Operand(a, 2).value.ToInteger();
  ShortcutSection& section = Current("SetRestriction");
  std::size_t found = 0;
  for (std::int32_t e = 0; e < section.count; ++e) {
    if (section.entries[static_cast<std::size_t>(e)].word == word) {
      found = static_cast<std::size_t>(e);
      break;
    }
  }
  // When no entry holds the word, entry 0 of the section is marked.
  if (section.entries.size() <= found) section.entries.resize(found + 1);
  ShortcutEntry& entry = section.entries[found];
  entry.restricted = true;
  entry.restriction_opcode = opcode;
  entry.restriction_word_number = word_number;
}

// InputBoxInt(caption, prompt, target)
void MacroHost::InputBoxInt(const HostArgs& a) {
  std::string caption = Text(a, 0);
  std::string prompt = Text(a, 1);
  std::string target = Text(a, 2);
  std::int32_t number = StrToInt(ui().InputBox(caption, prompt).value_or(""));
  SetVariable(target, ScriptValue::Integer(number), tool_scripts_);
}

// EndSection()
void MacroHost::EndSection(const HostArgs&) {
  if (current_section_ >= kSectionSlots) {
    throw LimitError("EndSection: all " + IntToStr(kSectionSlots) + " shortcut sections are in use");
  }
  ++current_section_;
}

// ImportScriptData()
void MacroHost::ImportScriptData(const HostArgs&) {
  if (!script_data_) throw InvalidOperation("ImportScriptData: no game script is loaded");
  GameScriptData data = script_data_();
  MacroState& tools = tool_scripts_;
  DefineVariable("script_linecount", "int", ScriptValue::Integer(data.line_count), tools);
  DefineVariable("script_id", "int", ScriptValue::Integer(data.id), tools);
  DefineVariable("script_desc", "char", ScriptValue::Text(data.description_bytes), tools);
  DefineVariable("script_flags", "char", ScriptValue::Text(data.flags), tools);
  // Read as unsigned: a word of 2147483648 or more does not fit an int and
  // fails with a conversion error.
  DefineVariable("script_localflags", "int", ScriptValue::Text(IntToStr(data.local_flags)), tools);
  DefineVariable("script_maxlinealloc", "char", ScriptValue::Integer(data.max_line_alloc), tools);
}

MacroHost::ListBoxItems& MacroHost::PendingListBox(std::string_view function) {
  if (!list_box_) {
    throw InvalidOperation(std::string(function) + ": no list box is pending; call InitItems() first");
  }
  return *list_box_;
}

// AddListBoxItem(value, caption)
void MacroHost::AddListBoxItem(const HostArgs& a) {
  ListBoxItems& lists = PendingListBox("AddListBoxItem");
  std::string value = ResolvedText(a, 0, tool_scripts_);
  std::string caption = ResolvedText(a, 1, tool_scripts_);
  lists.values.push_back(std::move(value));
  lists.captions.push_back(std::move(caption));
}

// ShowListBox(target, caption)
void MacroHost::ShowListBox(const HostArgs& a) {
  ListBoxItems& lists = PendingListBox("ShowListBox");
  std::string target = Text(a, 0);
  std::string caption = Text(a, 1);
  ListChoice choice = ui().ChooseFromList(caption, lists.captions);
  if (choice.ok) {
    if (choice.index < 0 || choice.index >= static_cast<int>(lists.values.size())) {
      // OK with no row selected: the lists stay pending, as nothing was chosen.
      throw InvalidOperation("List index out of bounds (" + IntToStr(choice.index) + ")");
    }
    SetVariable(target, ScriptValue::Text(lists.values[static_cast<std::size_t>(choice.index)]),
                tool_scripts_);
    SetVariable("listboxresult", ScriptValue::Integer(1), tool_scripts_);
  } else {
    SetVariable("listboxresult", ScriptValue::Integer(0), tool_scripts_);
  }
  list_box_.reset();
}

// InitItems()
void MacroHost::InitItems(const HostArgs&) {
  list_box_.emplace();
  DefineVariable("listboxresult", "int", ScriptValue::Integer(0), tool_scripts_);
}

// NewScript(): there is no script editor to start a script in.
void MacroHost::NewScript(const HostArgs&) {}

}  // namespace quorrin
