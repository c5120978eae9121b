#pragma once
// What a running macro script reaches outside its own state: the tool-script
// state on which every host function acts, the registered macro scripts, the
// shortcut sections, the pending list box, the views a host may attach, the
// program-wide binary file, standard input and the loaded game script's data.
//
// One MacroHost lives as long as its owner (the session) and is never
// cleared. It works through the Env it is given: its Ui shows every box and
// dialog, its working folder resolves relative file names (RegisterScript,
// fopen); the process's current folder is never used.
//
// The views are optional. With no ScriptView attached, print, printf and
// ReplaceShortcuts do nothing; with no MessageLog, DebugPrint does nothing.
// Compile and NewScript always do nothing: there is no script editor.
//
// The tables are bounded: 101 macro scripts, 251 shortcut sections, 501
// entries in a section. A call past them throws LimitError and changes
// nothing.

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "macro/macro_command.h"
#include "macro/macro_state.h"
#include "platform/env.h"
#include "platform/models.h"

namespace quorrin {

// One registered macro script.
struct RegisteredMacroScript {
  std::string name;
  std::string file;
  std::string description;
};

// One text shortcut of a section.
struct ShortcutEntry {
  std::string word;         // the shortcut word
  std::string description;  // its description
  bool restricted = false;
  std::int32_t restriction_opcode = 0;       // the opcode the restriction refers to
  std::string replacement;                   // the replacement
  std::int32_t restriction_word_number = 0;  // the word number the restriction refers to
};

// One section of text shortcuts; entries 0 to count - 1 are in use.
struct ShortcutSection {
  std::string description;
  std::vector<ShortcutEntry> entries;
  std::int32_t count = 0;
};

// What ImportScriptData hands to a script from the loaded game script.
struct GameScriptData {
  std::int32_t line_count = 0;
  std::int32_t id = 0;
  std::string description_bytes;  // up to the first NUL of the description
  std::string flags;              // the flags as text
  std::uint32_t local_flags = 0;
  std::int32_t max_line_alloc = 0;
};

// The arguments of one host function call: the count and the operand slots
// of the first six arguments in the state being run.
struct HostArgs {
  const MacroState& running;
  std::string_view function;  // the name called, for messages
  int arg_count = 0;
  std::array<std::int32_t, 6> operand_slots{};
};

class MacroHost {
 public:
  static constexpr int kMacroScriptSlots = 101;
  static constexpr int kSectionSlots = 251;
  static constexpr int kSectionEntrySlots = 501;

  explicit MacroHost(Env& env);
  MacroHost(const MacroHost&) = delete;
  MacroHost& operator=(const MacroHost&) = delete;

  Env& env() const { return *env_; }
  Ui& ui() const { return env_->ui(); }

  // The state every host function reads and writes variables in; tool
  // scripts are read into it and run on it.
  MacroState& tool_state() { return tool_scripts_; }
  // The state registered macro scripts are read into (never run).
  MacroState& registered_scripts_state() { return macro_script_state_; }

  const std::vector<RegisteredMacroScript>& MacroScripts() const { return macro_scripts_; }
  int MacroScriptCount() const { return static_cast<int>(macro_scripts_.size()); }
  // Sections 0 to current_section() - 1 are finished; the one at
  // current_section() is being filled (present once something was written).
  const std::vector<ShortcutSection>& shortcut_sections() const { return sections_; }
  int current_section() const { return current_section_; }

  // Whether InitItems started a list box that ShowListBox has not shown yet.
  bool ListBoxPending() const { return list_box_.has_value(); }

  void AttachScriptView(TextLinesModel* view) { script_view_ = view; }
  TextLinesModel* ScriptView() const { return script_view_; }
  void AttachMessageLog(TextLinesModel* log) { message_log_ = log; }
  TextLinesModel* MessageLog() const { return message_log_; }

  // The lines the input statement reads: std::cin unless a host sets another.
  // A terminal's lines are UTF-8; the input statement turns them into the
  // program's cp1252 text (characters cp1252 lacks become '?').
  enum class InputText { kCp1252, kUtf8 };
  void set_input(std::istream& in, InputText text = InputText::kCp1252) {
    input_ = &in;
    input_text_ = text;
  }
  std::istream& input() const { return *input_; }
  InputText input_text() const { return input_text_; }

  // Opened by fopen with binaryrewrite or binaryreset; nothing reads or
  // writes it, and it stays open until the next such fopen.
  std::fstream& BinaryFile() { return binary_file_; }

  // Where ImportScriptData takes the loaded game script from. Without a
  // provider ImportScriptData fails with InvalidOperation.
  void set_script_data(std::function<GameScriptData()> provider) { script_data_ = std::move(provider); }

  // Runs the host function whose number is call.kind(); any other kind does
  // nothing. Errors the function does not handle reach the caller.
  void CallHostFunction(const MacroCommand& call, const MacroState& running);

  // The host functions, in the order of their numbers (8192 to 8208).
  void RegisterScript(const HostArgs& a);
  void DebugPrint(const HostArgs& a);
  void ReplaceShortcuts(const HostArgs& a);
  void Compile(const HostArgs& a);
  void InputBox(const HostArgs& a);
  void ShowMessage(const HostArgs& a);
  void ImportShortcuts(const HostArgs& a);
  void AddReplaceString(const HostArgs& a);
  void AddSectionDesc(const HostArgs& a);
  void SetRestriction(const HostArgs& a);
  void InputBoxInt(const HostArgs& a);
  void EndSection(const HostArgs& a);
  void ImportScriptData(const HostArgs& a);
  void AddListBoxItem(const HostArgs& a);
  void ShowListBox(const HostArgs& a);
  void InitItems(const HostArgs& a);
  void NewScript(const HostArgs& a);

 private:
  struct ListBoxItems {
    std::vector<std::string> values;
    std::vector<std::string> captions;
  };

  // The section being filled, made on first use. Throws LimitError once all
  // 251 sections are finished.
  ShortcutSection& Current(std::string_view function);
  // The pending list box. Throws InvalidOperation when there is none.
  ListBoxItems& PendingListBox(std::string_view function);

  Env* env_;
  MacroState tool_scripts_;
  MacroState macro_script_state_;
  std::vector<RegisteredMacroScript> macro_scripts_;
  std::vector<ShortcutSection> sections_;
  std::int32_t current_section_ = 0;
  std::optional<ListBoxItems> list_box_;
  TextLinesModel* script_view_ = nullptr;
  TextLinesModel* message_log_ = nullptr;
  std::istream* input_;
  InputText input_text_ = InputText::kCp1252;
  std::fstream binary_file_;
  std::function<GameScriptData()> script_data_;
};

}  // namespace quorrin
