#include "macro/reader.h"

#include <filesystem>

#include "macro/host_names.h"
#include "macro/tokenizer.h"
#include "macro/variables.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/letter_case.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

class StatementPass {
 public:
  StatementPass(const std::vector<std::string>& tokens, MacroState& state)
      : tokens_(tokens), state_(state), ui_(state.ui()) {}

  void Run() {
    try {
      Pass();
    } catch (...) {
      // Reading stops here, but the commands kept so far are run: an if
      // opened before the error still needs the end of its block. The
      // error's own box is the one message; an if it left open is no news.
      EndUnclosedIfs(false);
      throw;
    }
    EndUnclosedIfs(true);
  }

 private:
  void Pass() {
    // Every check is made at every position, in this order; several may act
    // on one token and none skips positions.
    for (pos_ = 0; pos_ < static_cast<long>(tokens_.size()); ++pos_) {
      const std::string& word = T(0);
      const std::string lower = AsciiLower(word);
      if (word == "/*" || word == "*/") {
        ui_.ShowMessage(MessageKind::kPlain, "Comment begin specifier \"/*\" was parsed in! ERROR!");
      }
      if (word == "{") ++depth_;
      if (word == "}") --depth_;
      if (lower == "int" || lower == "char" || lower == "bool" || lower == "float") Declaration();
      if (lower == "input") Input();
      if (lower == "fclose") Fclose();
      if (lower == "defarray") Defarray();
      if (std::int32_t number = HostFunctionNumber(word); number != 0) HostCall(number);
      if (word == "header") state_.header = T(1);
      Assignment();
      if (lower == "slong") DefineVariable(T(1), "int", ScriptValue::Integer(0), state_);
      if (lower == "add_text") AddText();
      if (lower == "for") For();
      if (word == "}") CloseFor();
      if (lower == "if") If();
      if (word == "}") CloseIf();
      if (lower == "fopen") Fopen();
      if (lower == "sprintf") Sprintf();
      if (lower == "printf" || lower == "fprintf") Printf(lower == "printf" ? kStmtPrintf : kStmtFprintf);
      if (lower == "print" || lower == "fprint") Print(lower == "print" ? kStmtPrint : kStmtFprint);
    }
  }

  // Token k places after the current one; empty outside the list.
  const std::string& T(long k) const {
    static const std::string kNone;
    long at = pos_ + k;
    return at < 0 || at >= static_cast<long>(tokens_.size()) ? kNone : tokens_[static_cast<std::size_t>(at)];
  }
  bool Within(long k) const { return pos_ + k < static_cast<long>(tokens_.size()); }
  void Expect(long k, std::string_view expected, std::string_view context) {
    ExpectToken(T(k), expected, context, ui_);
  }
  void Commit() { ++state_.command_count; }
  MacroCommand& Building() { return state_.commands.at(static_cast<std::size_t>(state_.command_count)); }
  void Argument(std::string_view token) {
    NewOperand(token, state_);
    ++Building().arg_count();
  }

  // decl -> TYPE name '=' value ';' | TYPE name {',' name} ';'
  void Declaration() {
    const std::string& type = T(0);
    if (T(2) == "=") {
      if (type == "char") {
        DefineVariable(T(1), "char", ScriptValue::Text(T(3)), state_);
      } else if (type == "int") {
        std::string value = T(3) == "-" ? T(3) + T(4) : T(3);
        DefineVariable(T(1), "int", ScriptValue::Text(value), state_);
      } else if (type == "float") {
        DefineVariable(T(1), "float", ScriptValue::Text(T(3)), state_);
      }
      return;
    }
    if (type != "char" && type != "int") return;
    for (long k = 1; Within(k) && T(k) != ";"; ++k) {
      if (T(k) == ",") continue;
      DefineVariable(T(k), type, type == "char" ? ScriptValue::Text("") : ScriptValue::Integer(0), state_);
    }
  }

  // input -> 'input' '(' name ')'
  void Input() {
    Expect(1, "(", AsciiUpper(T(0)) + ": Expected \"(\"");
    MacroCommand& c = NewCommand(state_);
    c.kind() = kStmtInput;
    c.arg_slot(0) = RequireVariableSlot(T(2), state_);
    c.arg_count() = 1;
    Commit();
  }

  // fclose -> 'fclose'
  void Fclose() {
    NewCommand(state_).kind() = kStmtFclose;
    Commit();
  }

  // defarray -> 'defarray' name '=' '(' [item {',' item}] ')' ';'
  void Defarray() {
    const std::string up = AsciiUpper(T(0));
    const std::string name = T(1);
    Expect(2, "=", up + ": Expected \"=\"");
    DefineVariable(name + "_cnt", "int", ScriptValue::Text("0"), state_);
    Expect(3, "(", up + ": Expected \"(\"");
    long k = 4;
    int n = 0;
    while (Within(k) && T(k) != ")") {
      DefineVariable(name + "[" + IntToStr(n) + "]", "char", ScriptValue::Text(T(k)), state_);
      ++k;
      if (Within(k) && T(k) != ")") {
        Expect(k, ",", up + ": Expected \",\", got " + T(k));
        ++k;
      }
      ++n;
    }
    SetVariable(name + "_cnt", ScriptValue::Text(IntToStr(n)), state_);
    Expect(k + 1, ";", "Expected semicolon in the end of an array definition");
  }

  // hostcall -> NAME '(' [arg {',' arg}] ')'; an argument is the one token
  // before a ',' or the closing ')'
  void HostCall(std::int32_t number) {
    NewCommand(state_);
    for (long k = 2; Within(k) && T(k) != ")"; ++k) {
      if (T(k) == ",") {
        Argument(T(k - 1));
      } else if (T(k + 1) == ")") {
        Argument(T(k));
      }
    }
    Building().kind() = number;
    Commit();
  }

  // assignment -> name '=' operand {op operand} ';', recognised only after
  // ';', or after ')' when followed by '='
  void Assignment() {
    if (pos_ == 0 || !VariableExists(T(0), state_)) return;
    if (!(T(-1) == ";" || (T(-1) == ")" && T(1) == "="))) return;
    MacroCommand& c = NewCommand(state_);
    c.kind() = kStmtAssignment;
    Argument(T(0));
    const bool char_target = VariableTypeCode(T(0), state_) == kTypeChar;
    for (long k = 2; Within(k) && T(k) != ";"; ++k) {
      const std::string& token = T(k);
      std::int32_t op = 0;
      const char* refused = nullptr;
      switch (token.front()) {
        case '+':
          op = kOpAdd;
          break;
        case '-':
          op = kOpSubtract;
          refused = "substract";
          break;
        case '*':
          op = kOpMultiply;
          refused = "multiply";
          break;
        case '/':
          op = kOpDivide;
          refused = "division";
          break;
        default:
          Argument(token);
          continue;
      }
      if (refused != nullptr && char_target) {
        ShowParseError(ui_,
                       "Variable '" + T(0) + "' is of type CHAR, " + refused + " operation not allowed.");
      }
      if (op == kOpMultiply) state_.Diagnostic("multiplu!");
      c.operator_before(c.arg_count()) = op;
    }
    Commit();
  }

  // add_text -> 'add_text' '(' a ',' b ',' name ',' value ')'
  void AddText() {
    state_.Diagnostic("Add text: " + T(2) + " ... " + T(4) + " ... " + T(6));
    DefineVariable(T(6), "char", ScriptValue::Text(T(8)), state_);
  }

  // for -> 'for' '(' var '=' start ('to' | 'downto') end ')' '{' body '}'
  void For() {
    Expect(1, "(", "Expected '('");
    if (!VariableExists(T(2), state_)) ShowParseError(ui_, "Undeclared variable '" + T(2) + "'");
    MacroCommand& c = NewCommand(state_);
    c.kind() = kStmtFor;
    Argument(T(2));
    Expect(3, "=", "Expected '='");
    Argument(T(4));
    ExpectOneOf(T(5), "to/downto", ui_);
    Argument(T(6));
    open_for_ = state_.command_count;
    c.loop_start() = open_for_ + 1;
    Commit();
    for_open_ = true;
  }

  // The '}' that brings the depth back to 0 ends the body of the open for,
  // unless an if block is open.
  void CloseFor() {
    if (depth_ != 0 || !for_open_ || if_open_) return;
    state_.commands.at(static_cast<std::size_t>(open_for_)).loop_end() = state_.command_count;
    for_open_ = false;
  }

  // if -> 'if' '(' cond {sep cond} ')' '{' block '}';  cond -> left op right
  void If() {
    Expect(1, "(", "IFVAL: Expected \"(\" for parameter group start ");
    MacroCommand& c = NewCommand(state_);
    c.kind() = kStmtIf;
    int j = 0;
    long k = 2;
    while (Within(k) && T(k) != ")") {
      const std::string left = T(k);
      ++k;
      if (T(k) == ")" || !Within(k)) {
        // A lone word has no comparison: it is kept as a condition that never holds.
        ShowParseError(ui_, "Condition \"" + left + "\" has no comparison");
        StoreCondition(c, j++, left, "", 0);
        break;
      }
      const std::string op = T(k);
      std::int32_t code = ComparisonCode(op);
      if (code == 0) ShowParseError(ui_, "Ifval type \"" + op + "\" not supported..");
      ++k;
      const std::string right = T(k);
      ++k;
      if (Within(k) && T(k) != ")") ++k;  // any one token separates conditions
      StoreCondition(c, j++, left, right, code);
    }
    c.cond_count() = j;
    open_if_ = state_.command_count;
    c.then_target() = open_if_ + 1;
    Commit();
    if_open_ = true;
  }

  static std::int32_t ComparisonCode(const std::string& op) {
    if (op == "=") return kCondEqual;
    if (op == ">") return kCondGreater;
    if (op == "leq") return kCondLeqMeansGreaterOrEqual;
    if (op == "lseq") return kCondLseqMeansGreater;
    if (op == "<") return kCondLess;
    if (AsciiLower(op) == "not") return kCondNot;
    return 0;
  }

  void StoreCondition(MacroCommand& c, int j, const std::string& left, const std::string& right,
                      std::int32_t code) {
    std::int32_t& left_slot = c.cond_left_slot(j);  // refuses a twelfth condition first
    left_slot = AddOperand(ScriptValue::Text(left), state_);
    c.cond_right_slot(j) = AddOperand(TypeConditionWord(right), state_);
    c.cond_comparison(j) = code;
  }

  // The first '}' after an if ends its block, at any depth.
  void CloseIf() {
    if (!if_open_) return;
    state_.commands.at(static_cast<std::size_t>(open_if_)).else_target() = state_.command_count;
    if_open_ = false;
  }

  // An if whose block was never closed (a second if opened inside it, or no
  // '}' at all) would send a failed condition back to command 0 for ever; its
  // failed condition ends the script instead.
  void EndUnclosedIfs(bool report) {
    for (std::int32_t i = 0; i < state_.command_count; ++i) {
      MacroCommand& c = state_.commands[static_cast<std::size_t>(i)];
      if (c.kind() == kStmtIf && c.else_target() == 0) {
        if (report) {
          ShowParseError(ui_, "The block of the if at statement " + IntToStr(i) +
                                  " is never closed; when its condition fails the script ends");
        }
        c.else_target() = state_.command_count;
      }
    }
  }

  // fopen -> 'fopen' '(' name ',' mode ')'
  void Fopen() {
    const std::string up = AsciiUpper(T(0));
    Expect(1, "(", up + ": Expected \"(\"");
    MacroCommand& c = NewCommand(state_);
    c.kind() = kStmtFopen;
    Argument(T(2));
    Expect(3, ",", up + ": Expected file open mode");
    Argument(AsciiUpper(T(4)));
    const std::string mode = AsciiLower(T(4));
    if (mode != "binaryrewrite" && mode != "binaryreset" && mode != "rewrite" && mode != "append" &&
        mode != "reset") {
      ShowParseError(ui_, "Invalid file open mode \"" + T(4) + "\"");
    }
    Expect(5, ")", up + ": Expected \")\"");
    Commit();
  }

  // Arguments after a format: {',' arg} up to ')'.
  void FormatArguments(long k, const std::string& up) {
    while (Within(k + 1) && T(k) != ")") {
      Expect(k, ",", up + ": Expected format variable separator [',']");
      Argument(T(k + 1));
      k += 2;
    }
  }

  // sprintf -> 'sprintf' '(' target ',' format {',' arg} ')' ';'
  void Sprintf() {
    const std::string up = AsciiUpper(T(0));
    Expect(1, "(", up + ": Expected \"(\"");
    NewCommand(state_).kind() = kStmtSprintf;
    Argument(T(2));
    Argument(T(4));
    FormatArguments(5, up);
    Commit();
  }

  // printf -> ('printf' | 'fprintf') '(' format {',' arg} ')' ';'
  void Printf(std::int32_t kind) {
    const std::string up = AsciiUpper(T(0));
    Expect(1, "(", up + ": Expected \"(\"");
    NewCommand(state_).kind() = kind;
    Argument(T(2));
    FormatArguments(3, up);
    Commit();
  }

  // print -> ('print' | 'fprint') '(' arg {',' arg} ')' ';'
  void Print(std::int32_t kind) {
    const std::string up = AsciiUpper(T(0));
    MacroCommand& c = NewCommand(state_);
    c.kind() = kind;
    c.cond_count() = 0;
    Expect(1, "(", up + ": Expected \"(\"");
    long k = 2;
    for (; Within(k) && T(k) != ";"; ++k) {
      if (T(k) != "," && T(k) != ")") Argument(T(k));
    }
    Expect(k - 1, ")", up + ": Expected \")\"");
    Commit();
  }

  const std::vector<std::string>& tokens_;
  MacroState& state_;
  Ui& ui_;
  long pos_ = 0;
  int depth_ = 0;
  bool for_open_ = false;
  bool if_open_ = false;
  std::int32_t open_for_ = 0;
  std::int32_t open_if_ = 0;
};

}  // namespace

void ExpectToken(std::string_view actual, std::string_view expected, std::string_view context, Ui& ui) {
  if (actual == expected) return;
  ShowParseError(ui, std::string(context) + " - but '" + std::string(actual) + "' found.");
}

void ExpectOneOf(std::string_view actual, std::string_view expected, Ui& ui) {
  auto slash = expected.find('/');
  if (slash == std::string_view::npos) {
    if (actual != expected) {
      ShowParseError(ui, std::string(expected) + " expected - but '" + std::string(actual) + "' found.");
    }
    return;
  }
  std::string_view first = expected.substr(0, slash);
  std::string_view second = expected.substr(slash + 1);
  if (actual == first || actual == second) return;
  ShowParseError(ui, "'" + std::string(first) + "' or '" + std::string(second) + "'" + " expected - but '" +
                         std::string(actual) + "' found.");
}

void CompileTokens(const std::vector<std::string>& tokens, MacroState& state) {
  StatementPass(tokens, state).Run();
}

void ReadMacroText(std::string_view text, std::string_view display_name, MacroState& state) {
  state.Reset();
  try {
    CompileTokens(Tokenize(text), state);
  } catch (const std::exception& error) {
    state.ui().ShowMessage(MessageKind::kPlain,
                           "ERROR loading " + std::string(display_name) + "\r\n" + error.what());
  }
}

void ReadMacroFile(std::string_view path, MacroState& state, const Env& env) {
  auto file = env.Resolve(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    state.ui().ShowMessage(MessageKind::kPlain, "Cannot find macroscript file '" + std::string(path) + "'!");
    return;
  }
  std::string text = ReadWholeFile(file);  // a file that cannot be opened is the caller's
  ReadMacroText(text, path, state);
}

}  // namespace quorrin
