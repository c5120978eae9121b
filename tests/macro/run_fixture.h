#pragma once
// A host with both views attached, a scripted Ui, a working folder of its
// own and an input stream the test fills; scripts are read from text into
// tool_state and run there.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "macro/executor.h"
#include "macro/macro_host.h"
#include "macro/reader.h"
#include "macro/variables.h"
#include "platform/clock.h"
#include "platform/scripted_ui.h"
#include "support/temp_folder.h"

namespace quorrin::testing {

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() {
    host_.AttachScriptView(&view_);
    host_.AttachMessageLog(&log_);
    host_.set_input(input_);
    tools().set_diagnostics(&diagnostics_);
  }

  MacroState& tools() { return host_.tool_state(); }
  void Read(std::string_view text) { ReadMacroText(text, "test.scp", tools()); }
  void Run(std::string_view text) {
    Read(text);
    RunMacroCommands(tools(), host_);
  }
  ScriptValue Value(std::string_view name) { return GetVariableOrWarn(name, tools()); }
  const std::vector<std::string>& ViewLines() const { return view_.lines(); }

  ScriptedUi ui_;
  FixedClock clock_{LocalTime{}};
  TempFolder folder_;
  Env env_{ui_, clock_, folder_.path()};
  MacroHost host_{env_};
  TextLinesModel view_;
  TextLinesModel log_;
  std::istringstream input_;
  std::ostringstream diagnostics_;
};

}  // namespace quorrin::testing
