// The macro-script reader and runner: the input is read as a script into the
// host's tool_state and run there, with both views attached, an input
// stream of a few lines, a game script to import, and a Ui that answers
// every box.
//
// Scripts may open and register files by name. So that no input can touch a
// file outside the work folder, the names in fopen and RegisterScript calls
// are turned into plain names before the run (the language has no way to
// make a file name at run time: both take the operand's own text).

#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "macro/executor.h"
#include "macro/host_names.h"
#include "macro/macro_host.h"
#include "macro/reader.h"
#include "platform/errors.h"
#include "platform/models.h"

using namespace quorrin;

namespace {

std::string PlainName(const std::string& name) {
  std::string plain;
  for (char c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (keep && plain.size() < 24) plain += c;
  }
  return "f_" + plain;
}

void MakeFileNamesPlain(MacroState& state) {
  const std::int32_t register_script = HostFunctionNumber("RegisterScript");
  for (std::int32_t i = 0; i < state.command_count; ++i) {
    MacroCommand& statement = state.commands[static_cast<std::size_t>(i)];
    int k = -1;
    if (statement.kind() == kStmtFopen && statement.arg_count() >= 1) k = 0;
    if (statement.kind() == register_script && statement.arg_count() >= 2) k = 1;
    if (k < 0) continue;
    const std::int32_t slot = statement.arg_slot(k);
    if (slot < 0 || slot >= state.operand_count) continue;
    ScriptValue& value = state.operands[static_cast<std::size_t>(slot)].value;
    value = ScriptValue::Text(PlainName(value.ToText()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::World& world = fuzz::TheWorld();
  world.Begin();
  MacroHost host(world.env);
  TextLinesModel view;
  TextLinesModel log;
  std::istringstream input("12\r\nBryn\n\n-3\n");
  std::ostringstream diagnostics;
  host.AttachScriptView(&view);
  host.AttachMessageLog(&log);
  host.set_input(input);
  host.set_script_data(
      [] { return GameScriptData{3, 42, "a script", "flags MAGICAL_TRAP ", 0x80000001u, 300}; });
  MacroState& tools = host.tool_state();
  tools.set_diagnostics(&diagnostics);
  try {
    ReadMacroText(fuzz::AsText(data, size), "fuzz.scp", tools);
    MakeFileNamesPlain(tools);
    RunMacroCommands(tools, host);
  } catch (const QuorrinError&) {
  } catch (const ProgramEnds&) {
  }
  return 0;
}
