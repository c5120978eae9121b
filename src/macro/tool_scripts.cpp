/*
 * Runs the two selector scripts and turns the user's pick into text. Both paths share the host's
 * tool_state: the script is read into it, the candidates are added as numbered variables with a
 * count, and one helper runs the commands and reads the result variables back. Reading must come
 * first, because it empties the state and would wipe candidates defined earlier.
 */
#include "macro/tool_scripts.h"

#include "macro/executor.h"
#include "macro/reader.h"
#include "macro/variables.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// Runs tool_state, which holds the script and its candidates, and reads
// the user's choice back.
std::optional<std::string> RunAndReadChoice(MacroHost& host) {
  MacroState& tools = host.tool_state();
  RunMacroCommands(tools, host);
  // Tested before `selection` is read, so a script that ends with another result need not define
  // `selection`.
  if (Compare(GetVariableOrWarn("listboxresult", tools), ScriptValue::Integer(1)) != 0) return std::nullopt;
  return GetVariableOrWarn("selection", tools).ToText();
}

}  // namespace

std::string NameWithoutExtension(std::string_view file_name) {
  std::size_t dot = file_name.rfind('.');
  std::size_t separator = file_name.find_last_of("\\/");
  // A dot before the last separator belongs to a folder, so "v1.2/Ann" stays whole, while
  // "a.b.chr" gives "a.b".
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) {
    return std::string(file_name);
  }
  return std::string(file_name.substr(0, dot));
}

std::optional<std::string> RunDialogueSelectorScript(std::string_view script_path,
                                                     const std::vector<std::string>& dialogue_names,
                                                     MacroHost& host) {
  MacroState& tools = host.tool_state();
  ReadMacroFile(script_path, tools, host.env());
  for (std::size_t n = 0; n < dialogue_names.size(); ++n) {
    DefineVariable("datfiles[" + IntToStr(static_cast<std::int64_t>(n)) + "]", "char",
                   ScriptValue::Text(dialogue_names[n]), tools);
  }
  DefineVariable("datfiles_cnt", "int",
                 ScriptValue::Integer(static_cast<std::int32_t>(dialogue_names.size())), tools);
  return RunAndReadChoice(host);
}

std::optional<std::string> RunCharacterSelectorScript(
    std::string_view script_path, const std::function<std::vector<std::string>()>& list_character_files,
    MacroHost& host) {
  MacroState& tools = host.tool_state();
  ReadMacroFile(script_path, tools, host.env());
  const std::vector<std::string> character_files = list_character_files();
  // By now tool_state already holds the new script, but none of its candidates.
  if (character_files.empty()) return std::nullopt;
  for (std::size_t n = 0; n < character_files.size(); ++n) {
    // Both arrays share this suffix, so charnames[k] belongs to chars[k]: "Ann.chr" at 0 gives
    // chars[0] "Ann.chr" and charnames[0] "Ann".
    std::string at = "[" + IntToStr(static_cast<std::int64_t>(n)) + "]";
    DefineVariable("chars" + at, "char", ScriptValue::Text(character_files[n]), tools);
    DefineVariable("charnames" + at, "char", ScriptValue::Text(NameWithoutExtension(character_files[n])),
                   tools);
  }
  DefineVariable("chars_cnt", "int", ScriptValue::Integer(static_cast<std::int32_t>(character_files.size())),
                 tools);
  return RunAndReadChoice(host);
}

}  // namespace quorrin
