// The language server on a dialogue of 999 records, in process, with the
// clock in our hand: what a writer waits for in the editor.
//
//   BM_DiagnosticsAfterChange  a didChange with the whole text, then the
//                              publication once the document is quiet: the
//                              time of the work only (reading the change,
//                              the analysis, the diagnostics as JSON), not
//                              of the quiet time the server waits for
//   BM_HoverOverCondition      a hover over a condition item near the end of
//                              the analysed document, its flag's name read
//                              from the name file
//   BM_HoverRightAfterChange   the same hover coming right after a change,
//                              before the diagnostics: the server analyses
//                              the new text to answer it
//
// The goals: diagnostics within 50 ms of a change, a hover within 5 ms.
// Each iteration is timed on its own; the counters give the median and the
// worst iteration in milliseconds, the goal, and met=1 when the median is
// within it. The last lines printed say the same in words.
//
// Run it from a build configured with the benchmarks (messages.scp comes
// from the build's share/quorrin):
//
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORRIN_BUILD_BENCH=ON
//   cmake --build build --target bench_lsp
//   build/bench/bench_lsp                              all three
//   build/bench/bench_lsp --benchmark_filter=Hover     the hovers only

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gamescripts/game_script_file.h"
#include "gamescripts/game_script_source.h"
#include "lsp/language_server.h"
#include "platform/files.h"

namespace quorrin {
namespace {

using nlohmann::json;

constexpr int kRecords = 999;
// A group of records: NPC line 10 * g with its options 10 * g + 1 and on.
// Nothing links to this group's NPC line.
constexpr int kUnreachedGroup = 137;

constexpr std::array<const char*, 12> kNpcSays = {
    "The tide's turning, traveller, and the ferry won't wait for anyone.",
    "Three coppers to cross, same as it's been since my father's day.",
    "You've the look of someone who's been walking the towpath all night.",
    "The lock keeper swears the upper gate was opened from the inside.",
    "Mind the rope. It bit a man's thumb clean off last spring.",
    "There's talk of barges sunk below the weir, and nobody asking why.",
    "I don't carry soldiers. Not after what they did at Millbrook.",
    "Fog's thick tonight. Hold the lantern high and say nothing.",
    "The widow at the landing pays well for news of her son.",
    "If it's the abbey you want, it's a day's walk from the far bank.",
    "Coin first, questions after. That's the rule on my boat.",
    "You again. Did you find what you were looking for upriver?",
};

constexpr std::array<const char*, 10> kPlayerSays = {
    "Take me across.",
    "What happened at the lock?",
    "Tell me about the sunken barges.",
    "I have news of the widow's son.",
    "How much for two?",
    "Who opened the upper gate?",
    "I'll find another way.",
    "Is the abbey safe to visit?",
    "Here's your coin. Now talk.",
    "Farewell.",
};

constexpr std::array<const char*, 8> kConditions = {
    "", "gf @F 1", "gv @V 5", "$$ 50", "qa @Q 2", "gf @F 0, lf 2 1", "ra 2", "ps 40",
};

constexpr std::array<const char*, 6> kActions = {
    "", "gf @F 1", "gv @V 20, re 2", "qu @Q 2", "re -3", "lf 2 1",
};

// A field pattern with its subjects: @F a flag, @V a variable, @Q a quest.
std::string Fill(std::string pattern, int seed) {
  const std::map<std::string, std::string> subjects = {{"@F", std::to_string(1 + seed % 300)},
                                                       {"@V", std::to_string(1 + seed % 100)},
                                                       {"@Q", std::to_string(1 + seed % 40)}};
  for (const auto& [mark, number] : subjects) {
    for (std::size_t at; (at = pattern.find(mark)) != std::string::npos;) pattern.replace(at, 2, number);
  }
  return pattern;
}

std::string Record(int number, const std::string& text, const std::string& female, const std::string& iq,
                   const std::string& conditions, const std::string& link, const std::string& actions) {
  return "{" + std::to_string(number) + "}{" + text + "}{" + female + "}{" + iq + "}{" + conditions + "}{" +
         link + "}{" + actions + "}\n";
}

// The ferryman's dialogue: NPC lines with one to four options each. The
// options lead on to the next line or further ahead, back a line, out of
// the dialogue or back into the script, under conditions on flags,
// variables, quests, money, race and persuasion. As in a draft, a few links
// lead to lines that are not there (so the lines they skip are never
// reached), one more group of lines is never reached, and the last option
// ends the dialogue.
std::string GeneratedDialogue() {
  const auto options_of = [](int group) { return 1 + group % 4; };
  int groups = 0;
  for (int records = 0; records < kRecords; records += 1 + options_of(groups)) ++groups;
  // The NPC line of a group, or the end of the dialogue past the last group.
  const auto line_of = [groups](int group) {
    if (group == kUnreachedGroup) ++group;
    return group > groups ? std::string("0") : std::to_string(10 * group);
  };

  std::string text = "// The ferryman at Thornwick Lock: his whole evening, as drafted\n";
  int records = 0;
  for (int g = 1; g <= groups; ++g) {
    const std::string says = kNpcSays[static_cast<std::size_t>(g) % kNpcSays.size()];
    const std::string again = kNpcSays[static_cast<std::size_t>(g + 5) % kNpcSays.size()];
    const std::string npc = g % 3 == 0 ? says + " " + again : says;
    const std::string female = g % 5 == 0 ? npc + " Begging your pardon, my lady." : npc;
    text += Record(10 * g, npc, female, "", "", "", g % 6 == 0 ? Fill("gf @F 1", g) : "");
    ++records;
    for (int k = 0; k < options_of(g) && records < kRecords; ++k, ++records) {
      const int seed = 4 * g + k;
      std::string link;
      switch (k) {
        case 0:
          link = line_of(g + 1);
          break;
        case 1:
          link = line_of(g + 3);
          break;
        case 2:
          link = line_of(g - 1);
          break;
        default:
          link = g % 2 == 0 ? "0" : "-2";
          break;
      }
      if (g % 100 == 50 && k == 0) link = std::to_string(10 * g + 9);  // a line that is not there
      const bool dumb = seed % 11 == 0;
      const std::string says_option =
          dumb ? "Me go boat." : kPlayerSays[static_cast<std::size_t>(seed) % kPlayerSays.size()];
      text += Record(10 * g + 1 + k, says_option, "",
                     dumb            ? "-3"
                     : seed % 7 == 0 ? "6"
                                     : "1",
                     Fill(kConditions[static_cast<std::size_t>(seed) % kConditions.size()], seed), link,
                     Fill(kActions[static_cast<std::size_t>(seed * 5) % kActions.size()], seed + 1));
    }
  }
  return text;
}

// Opens the dialogue at line 10; a return to script line 2 opens it again
// further on, a return to line 1 ends the conversation.
constexpr const char* kScript =
    "line then 4 n10\n"
    "line then 1\n"
    "line then 4 n1000\n";

std::string NameFile(const char* what, int count) {
  std::string text;
  for (int n = 1; n <= count; ++n)
    text += "{" + std::to_string(n) + "}{Thornwick Lock: " + what + " " + std::to_string(n) + "}\r\n";
  return text;
}

// The workspace as a writer has it: the dialogue in dlg/, its script in
// scr/, the name files in semes/ and mes/, and an empty program folder.
struct Workspace {
  std::filesystem::path program;
  std::string uri;
  std::string text;
};

Workspace WriteWorkspace() {
  const auto folder = std::filesystem::temp_directory_path() / "quorrin-lsp-bench";
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  for (const char* sub : {"program", "game/dlg", "game/scr", "game/semes", "game/mes"})
    std::filesystem::create_directories(folder / sub);
  WriteGameScriptFile(folder / "game" / "scr" / "00412Ferry.scr", CompileGameScriptSource(kScript));
  WriteFile(folder / "game" / "semes" / "globalflags.mes", NameFile("the ferry's flag", 300));
  WriteFile(folder / "game" / "semes" / "globalvars.mes", NameFile("coppers owed", 100));
  WriteFile(folder / "game" / "mes" / "gamequestlog.mes", NameFile("a ferryman's errand", 40));
  Workspace workspace;
  workspace.program = folder / "program";
  workspace.text = GeneratedDialogue();
  const auto dialogue = folder / "game" / "dlg" / "00412Ferry.dlg";
  WriteFile(dialogue, workspace.text);
  workspace.uri = "file://" + dialogue.generic_string();
  return workspace;
}

// A server with the dialogue open and its diagnostics published; `sent`
// gets what it sends.
class OpenServer {
 public:
  explicit OpenServer(const Workspace& workspace)
      : uri_(workspace.uri), server_([this](const std::string& body) { sent_.push_back(body); }) {
    Handle({{"jsonrpc", "2.0"},
            {"id", 1},
            {"method", "initialize"},
            {"params", {{"initializationOptions", {{"programFolder", workspace.program.string()}}}}}});
    Handle({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
    Handle({{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params",
             {{"textDocument",
               {{"uri", uri_}, {"languageId", "dlg"}, {"version", 1}, {"text", workspace.text}}}}}});
    server_.PublishDue(now_);
  }

  void Handle(const json& message) { server_.Handle(message.dump(), now_); }

  LanguageServer& server() { return server_; }
  std::vector<std::string>& sent() { return sent_; }
  const std::string& uri() const { return uri_; }
  LanguageServer::TimePoint& now() { return now_; }

 private:
  std::string uri_;
  std::vector<std::string> sent_;
  LanguageServer server_;
  LanguageServer::TimePoint now_{};
};

// What the last publication says, or why it is not what the dialogue holds:
// the program's texts unread, or none of the planted mistakes found.
std::string CheckPublication(const std::vector<std::string>& sent, int* diagnostics) {
  for (auto body = sent.rbegin(); body != sent.rend(); ++body) {
    const json message = json::parse(*body);
    if (message.value("method", "") != "textDocument/publishDiagnostics") continue;
    const json& found = message["params"]["diagnostics"];
    *diagnostics = static_cast<int>(found.size());
    bool missing_line = false;
    bool never_reached = false;
    for (const json& d : found) {
      const std::string text = d["message"].get<std::string>();
      if (text.find("cannot be read") != std::string::npos) return "no program texts: " + text;
      missing_line = missing_line || text.find("which does not exist") != std::string::npos;
      never_reached = never_reached || text.find("NPC line " + std::to_string(10 * kUnreachedGroup) +
                                                 " is never reached") != std::string::npos;
    }
    if (!missing_line || !never_reached) return "the planted mistakes are not among the diagnostics";
    return {};
  }
  return "nothing was published";
}

struct Measured {
  const char* what;
  double goal_ms;
  std::vector<double> ms;  // of the last run
};

Measured g_diagnostics{"Diagnostics of 999 records after a change", 50, {}};
Measured g_hover{"Hover over a condition item", 5, {}};
Measured g_hover_after_change{"Hover over a condition item right after a change", 5, {}};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void Report(benchmark::State& state, const Measured& measured) {
  const double median = Median(measured.ms);
  state.counters["median_ms"] = median;
  state.counters["worst_ms"] =
      measured.ms.empty() ? 0 : *std::max_element(measured.ms.begin(), measured.ms.end());
  state.counters["goal_ms"] = measured.goal_ms;
  state.counters["met"] = median < measured.goal_ms ? 1 : 0;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_DiagnosticsAfterChange(benchmark::State& state) {
  const Workspace workspace = WriteWorkspace();
  OpenServer open(workspace);
  int diagnostics = 0;
  if (const std::string problem = CheckPublication(open.sent(), &diagnostics); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  // The writer types a letter into an option near the middle, then takes it out.
  std::string typed = workspace.text;
  typed.insert(typed.find("Tell me about the sunken barges", typed.size() / 2) + 4, "ll");
  g_diagnostics.ms.clear();
  int version = 1;
  for (auto _ : state) {
    ++version;
    const std::string body =
        json{{"jsonrpc", "2.0"},
             {"method", "textDocument/didChange"},
             {"params",
              {{"textDocument", {{"uri", open.uri()}, {"version", version}}},
               {"contentChanges", {{{"text", version % 2 == 0 ? typed : workspace.text}}}}}}}
            .dump();
    open.sent().clear();
    open.now() += std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    open.server().Handle(body, open.now());
    open.server().PublishDue(open.now() + LanguageServer::kQuietTime);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    g_diagnostics.ms.push_back(Milliseconds(elapsed));
    if (open.sent().size() != 1) {
      g_diagnostics.ms.clear();
      state.SkipWithError("the change was not published once");
      return;
    }
  }
  state.counters["diagnostics"] = diagnostics;
  Report(state, g_diagnostics);
}
BENCHMARK(BM_DiagnosticsAfterChange)->Unit(benchmark::kMillisecond)->UseManualTime();

// A hover request over the number of the last "gf" in a conditions field.
std::string HoverRequest(const Workspace& workspace, const std::string& uri) {
  const std::size_t item = workspace.text.rfind("}{gf ") + 2;
  const std::size_t line_start = workspace.text.rfind('\n', item) + 1;
  const auto line =
      std::count(workspace.text.begin(), workspace.text.begin() + static_cast<long>(line_start), '\n');
  const auto character = static_cast<long>(item - line_start) + 3;
  return json{{"jsonrpc", "2.0"},
              {"id", 2},
              {"method", "textDocument/hover"},
              {"params",
               {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}}}}
      .dump();
}

// Empty when the last answer names the flag (so the name file was read), or what it was.
std::string CheckHover(const std::vector<std::string>& sent) {
  const json answer = sent.empty() ? json() : json::parse(sent.back());
  const bool named = answer.contains("result") && answer["result"].is_object() &&
                     answer["result"]["contents"]["value"].get<std::string>().find(
                         "(Thornwick Lock: the ferry's flag ") != std::string::npos;
  return named ? std::string() : "the hover does not name the flag: " + answer.dump();
}

// `after_change`: each hover comes right after a change, before the
// document is quiet, so the server analyses the new text first (the
// change itself is not timed).
void MeasureHover(benchmark::State& state, Measured& measured, bool after_change) {
  const Workspace workspace = WriteWorkspace();
  OpenServer open(workspace);
  const std::string hover = HoverRequest(workspace, open.uri());
  std::string change;
  if (after_change) {
    change = json{{"jsonrpc", "2.0"},
                  {"method", "textDocument/didChange"},
                  {"params",
                   {{"textDocument", {{"uri", open.uri()}, {"version", 2}}},
                    {"contentChanges", {{{"text", workspace.text}}}}}}}
                 .dump();
  }
  measured.ms.clear();
  for (auto _ : state) {
    if (after_change) open.server().Handle(change, open.now());
    open.sent().clear();
    const auto start = std::chrono::steady_clock::now();
    open.server().Handle(hover, open.now());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    measured.ms.push_back(Milliseconds(elapsed));
  }
  if (const std::string problem = CheckHover(open.sent()); !problem.empty()) {
    measured.ms.clear();
    state.SkipWithError(problem.c_str());
    return;
  }
  Report(state, measured);
}

void BM_HoverOverCondition(benchmark::State& state) { MeasureHover(state, g_hover, false); }
BENCHMARK(BM_HoverOverCondition)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HoverRightAfterChange(benchmark::State& state) { MeasureHover(state, g_hover_after_change, true); }
BENCHMARK(BM_HoverRightAfterChange)->Unit(benchmark::kMillisecond)->UseManualTime();

void PrintGoal(const Measured& measured) {
  if (measured.ms.empty()) return;
  const double median = Median(measured.ms);
  std::printf("%s: %.2f ms (median of %zu, worst %.2f ms); goal under %.0f ms: %s\n", measured.what, median,
              measured.ms.size(), *std::max_element(measured.ms.begin(), measured.ms.end()), measured.goal_ms,
              median < measured.goal_ms ? "met" : "NOT met");
}

}  // namespace
}  // namespace quorrin

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  quorrin::PrintGoal(quorrin::g_diagnostics);
  quorrin::PrintGoal(quorrin::g_hover);
  quorrin::PrintGoal(quorrin::g_hover_after_change);
  return 0;
}
