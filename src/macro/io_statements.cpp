/*
 * Runs one compiled text or file statement at a time: RunOutputStatement picks a function by the
 * command's kind, and arguments are reached through the slots stored in the command. Text is built
 * by joining values or by filling placeholders, then goes to the script view, a variable or the
 * run's text file. fopen sets the mode word and the stream that later writes and fclose check, so
 * it has to come before them. input works the other way, from the host's stream into a variable.
 */
#include "macro/io_statements.h"

#include <filesystem>

#include "macro/variables.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "text/format.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// The characters that end a placeholder, each included in it.
constexpr std::string_view kPrintfTerminators = " ";
constexpr std::string_view kFprintfTerminators = " '";
constexpr std::string_view kSprintfTerminators = " /\\";

// Two lookups are checked here: arg_slot refuses k outside 0 to 10, and at() throws for a slot
// past the stored operands. The result refers into state.operands, so it must not be kept while
// operands are added.
const ScriptValue& OperandValue(const MacroCommand& statement, int k, const MacroState& state) {
  return state.operands.at(static_cast<std::size_t>(statement.arg_slot(k))).value;
}

std::string OperandText(const MacroCommand& statement, int k, const MacroState& state) {
  return OperandValue(statement, k, state).ToText();
}

// The value of the variable an argument's word names, or else its own value.
ScriptValue ArgumentValue(const MacroCommand& statement, int k, const MacroState& state) {
  // A text argument that happens to spell a variable's name yields that variable's value, not the
  // word itself.
  const ScriptValue& own = OperandValue(statement, k, state);
  std::string word = own.ToText();
  return VariableExists(word, state) ? GetVariableOrWarn(word, state) : own;
}

// print's text: every argument joined by the + rule, from the empty text.
std::string JoinArguments(const MacroCommand& statement, const MacroState& state) {
  ScriptValue text = ScriptValue::Text("");
  for (int k = 0; k < statement.arg_count(); ++k) text = Add(text, ArgumentValue(statement, k, state));
  return text.ToText();
}

// Fills the placeholders of `working` with arguments `first` onward. Each
// argument takes the first "%" left in the text, up to and including the
// first terminator (or to the end); it must name a variable, whose value is
// formatted with that placeholder. The search starts again from the
// beginning each time, so a "%" inside an inserted text is taken by the next
// argument.
std::string FillPlaceholders(std::string working, const MacroCommand& statement, int first,
                             std::string_view terminators, const MacroState& state) {
  for (int k = first; k < statement.arg_count(); ++k) {
    std::size_t at = working.find('%');
    // With no "%" left, the remaining arguments are skipped without their variables being looked
    // up. In the opposite case, placeholders beyond the last argument stay in the text as written.
    if (at == std::string::npos) continue;
    std::size_t end = working.find_first_of(terminators, at + 1);
    // The terminator goes through Format with the placeholder and comes back in its result. With
    // "n=%d items", a space as terminator and the value 5, at is 2, end is 4 and length is 3; "%d
    // " is cut out, "5 " is put back at 2, and the text becomes "n=5 items".
    std::size_t length = end == std::string::npos ? working.size() - at : end - at + 1;
    std::string placeholder = working.substr(at, length);
    working.erase(at, length);
    ScriptValue value = GetVariableOrWarn(OperandText(statement, k, state), state);
    std::string inserted;
    switch (value.kind()) {
      case ScriptValue::Kind::kInteger:
        inserted = Format(placeholder, {value.integer()});
        break;
      case ScriptValue::Kind::kFloat:
        inserted = Format(placeholder, {value.real()});
        break;
      case ScriptValue::Kind::kText:
        inserted = Format(placeholder, {value.text()});
        break;
      // An empty value inserts nothing, so the placeholder disappears together with its
      // terminator.
      case ScriptValue::Kind::kEmpty:
        break;
    }
    working.insert(at, inserted);
  }
  return working;
}

// The mode word belongs to the latest fopen, not to the stream, and fclose leaves it. A write
// after a reset file was closed therefore ends here and not with the "no file is open" error.
void RefuseReadMode(const MacroRun& run) {
  if (run.file_mode == "RESET") EndWithScriptError(run.state.ui(), "Cannot write to file in read mode!");
}

void WriteTextFile(MacroRun& run, std::string_view statement_word, const std::string& text) {
  if (!run.text_file.is_open()) {
    throw IoError(std::string(statement_word) + ": no file is open for writing");
  }
  run.text_file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushing after each write makes a failure of the buffered output show in the check below,
  // while the statement that caused it is still running. No line break is added to the text.
  run.text_file.flush();
  if (!run.text_file) throw IoError("Cannot write to file \"" + run.text_file_name + "\"");
}

// print(a, b, ...)
void Print(const MacroCommand& statement, MacroRun& run) {
  TextLinesModel* view = run.host.ScriptView();
  // Without a view the arguments are not evaluated at all, so no lookup warning can appear.
  if (view == nullptr) return;
  std::string line;
  try {
    line = JoinArguments(statement, run.state);
  } catch (const std::exception&) {
    run.state.ui().ShowMessage(MessageKind::kPlain, "ERROR!");
    return;
  }
  view->Append(std::move(line));
}

// printf(format, a, ...)
void Printf(const MacroCommand& statement, MacroRun& run) {
  TextLinesModel* view = run.host.ScriptView();
  if (view == nullptr) return;
  view->Append(
      FillPlaceholders(OperandText(statement, 0, run.state), statement, 1, kPrintfTerminators, run.state));
}

// sprintf(target, format, a, ...)
void Sprintf(const MacroCommand& statement, MacroRun& run) {
  // The whole text is finished before the target is set, so the target may also be one of the
  // arguments and still supplies its old value.
  std::string text =
      FillPlaceholders(OperandText(statement, 1, run.state), statement, 2, kSprintfTerminators, run.state);
  SetVariable(OperandText(statement, 0, run.state), ScriptValue::Text(text), run.state);
}

// fprint(a, b, ...)
void Fprint(const MacroCommand& statement, MacroRun& run) {
  RefuseReadMode(run);
  WriteTextFile(run, "FPRINT", JoinArguments(statement, run.state));
}

// fprintf(format, a, ...)
void Fprintf(const MacroCommand& statement, MacroRun& run) {
  // The mode is checked before formatting, so a refused statement looks up no variables.
  RefuseReadMode(run);
  std::string text =
      FillPlaceholders(OperandText(statement, 0, run.state), statement, 1, kFprintfTerminators, run.state);
  WriteTextFile(run, "FPRINTF", text);
}

[[noreturn]] void CannotOpen(const std::string& name, std::string_view purpose) {
  throw IoError("Cannot open file \"" + name + "\" " + std::string(purpose));
}

// The error_code overload turns a failed status query into false where the other one would throw.
// A folder also gives false, since it is not a regular file.
bool FileExists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error);
}

// fopen(name, mode)
void Fopen(const MacroCommand& statement, MacroRun& run) {
  std::string name = OperandText(statement, 0, run.state);
  // The mode is stored before anything can fail, so even an fopen that throws leaves its own word
  // for later writes to check.
  run.file_mode = OperandText(statement, 1, run.state);
  const std::string& mode = run.file_mode;
  std::filesystem::path file = run.host.env().Resolve(name);
  using std::ios;
  // The binary modes touch only the host's stream. A text file that is already open stays open,
  // and later text writes still go to it.
  if (mode == "BINARYREWRITE" || mode == "BINARYRESET") {
    std::fstream& binary = run.host.BinaryFile();
    if (binary.is_open()) binary.close();
    binary.clear();
    if (mode == "BINARYREWRITE") {
      binary.open(file, ios::out | ios::trunc | ios::binary);
      if (!binary.is_open()) CannotOpen(name, "to create it");
    } else {
      if (!FileExists(file)) CannotOpen(name, "to read it: the file does not exist");
      binary.open(file, ios::in | ios::binary);
      if (!binary.is_open()) CannotOpen(name, "to read it");
    }
    return;
  }
  ios::openmode open_mode{};
  if (mode == "REWRITE") {
    open_mode = ios::out | ios::trunc | ios::binary;
  } else if (mode == "APPEND") {
    // Opening with ios::app would create a missing file, so this check is what makes append demand
    // an existing one.
    if (!FileExists(file)) CannotOpen(name, "to append to it: the file does not exist");
    open_mode = ios::out | ios::app | ios::binary;
  } else if (mode == "RESET") {
    if (!FileExists(file)) CannotOpen(name, "to read it: the file does not exist");
    open_mode = ios::in | ios::binary;
  } else {
    // An unknown mode stops here, before the text file opened earlier is closed.
    EndWithScriptError(run.state.ui(), "Script runtime error: Unknown filemode \"" + mode + "\"");
  }
  // A file still open from an earlier fopen is closed first, so its
  // contents are not lost.
  if (run.text_file.is_open()) run.text_file.close();
  run.text_file.clear();
  run.text_file.open(file, open_mode);
  run.text_file_name = name;
  if (!run.text_file.is_open()) CannotOpen(name, mode == "RESET" ? "to read it" : "to write to it");
}

// fclose
void Fclose(MacroRun& run) {
  // Closing writes out what is still buffered, so the stream is tested again afterwards to catch a
  // failure at that point. The mode word is left unchanged.
  if (!run.text_file.is_open()) throw IoError("FCLOSE: no file is open");
  run.text_file.close();
  if (!run.text_file) throw IoError("Cannot close file \"" + run.text_file_name + "\"");
}

// The code is used only in the diagnostic line that input writes.
int VariantTypeCode(const ScriptValue& value) {
  switch (value.kind()) {
    case ScriptValue::Kind::kEmpty:
      return 0;
    case ScriptValue::Kind::kInteger:
      return 3;
    case ScriptValue::Kind::kFloat:
      return 5;
    case ScriptValue::Kind::kText:
      return 256;
  }
  return 0;
}

// input(name): the reader stored the variable's slot.
void Input(const MacroCommand& statement, MacroRun& run) {
  std::string line;
  if (!std::getline(run.host.input(), line)) throw IoError("INPUT: no line to read from standard input");
  // getline removes the line feed only; a line ending in CR LF would otherwise keep its CR and be
  // stored with it.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (run.host.input_text() == MacroHost::InputText::kUtf8) line = Utf8ToCp1252(line);
  // For input the argument word indexes the variables, not the operands, so OperandValue must not
  // be used on it.
  const std::string name = run.state.variable_at(statement.arg_slot(0)).name;
  // A line that reads as a whole number is stored as an integer, so "12" becomes 12, while "abc"
  // stays text.
  std::optional<std::int32_t> whole = TryStrToInt(line);
  ScriptValue value = whole ? ScriptValue::Integer(*whole) : ScriptValue::Text(line);
  try {
    SetVariable(name, value, run.state);
  } catch (const ConversionError&) {
    EndWithScriptError(run.state.ui(), "Invalid integer / string value!");
  }
  // The variable is read again after the store, so the line reports the kind it now holds, which
  // need not be the kind chosen for the typed line.
  run.state.Diagnostic("Vartype of " + name + " = " +
                       IntToStr(VariantTypeCode(run.state.variable_at(statement.arg_slot(0)).value)));
}

}  // namespace

bool RunOutputStatement(const MacroCommand& statement, MacroRun& run) {
  switch (statement.kind()) {
    case kStmtPrint:
      Print(statement, run);
      return true;
    case kStmtPrintf:
      Printf(statement, run);
      return true;
    case kStmtSprintf:
      Sprintf(statement, run);
      return true;
    case kStmtFprint:
      Fprint(statement, run);
      return true;
    case kStmtFprintf:
      Fprintf(statement, run);
      return true;
    case kStmtFopen:
      Fopen(statement, run);
      return true;
    case kStmtFclose:
      Fclose(run);
      return true;
    case kStmtInput:
      Input(statement, run);
      return true;
    // The false result tells the caller that nothing was done and the command is still to be
    // handled.
    default:
      return false;
  }
}

}  // namespace quorrin
