/*
 * Reads and writes walk files: settings as NAME: VALUE lines, then optional transcript and
 * variables sections whose lines begin with '|'. ParseWalk splits the text into lines and checks
 * them one at a time, so that an error can name its line. WalkText is the reverse and keeps the
 * settings of a parsed walk as they were written, comments included. Two further functions convert
 * between a dialogue's path and the form stored relative to the walk file.
 */
#include "analysis/walk_file.h"

#include <algorithm>
#include <charconv>

#include "platform/files.h"
#include "platform/paths.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

constexpr std::string_view kTranscriptSection = "transcript";
constexpr std::string_view kVariablesSection = "variables";

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// One line of a walk file with its number, for the error messages.
class WalkParser {
 public:
  // Both texts are only viewed, so they must outlive the parser. Parse moves the record out, so a
  // parser serves for one call.
  WalkParser(std::string_view text, std::string_view name) : text_(text), name_(name) {}

  WalkRecord Parse() {
    const std::vector<std::string> lines = SplitLines(text_);
    std::size_t settings_end = lines.size();
    std::vector<std::string>* section = nullptr;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::string_view line = lines[k];
      line_number_ = static_cast<int>(k + 1);
      // Recorded lines must follow their heading without a gap. A blank line or a comment ends the
      // section, and a '|' line after that is read as a setting and rejected.
      if (section != nullptr && !line.empty() && line.front() == '|') {
        line.remove_prefix(1);
        // Removes just the one space AppendSection adds, so a recorded line keeps its own
        // indentation: "|  a" gives " a", and "|" gives an empty line.
        if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        section->emplace_back(line);
        continue;
      }
      section = nullptr;
      const std::string trimmed = Trim(line);
      if (trimmed.empty() || trimmed.front() == '#') continue;
      // The first colon separates, so a value may contain more of them, as a path with a drive
      // letter does.
      const auto colon = trimmed.find(':');
      if (colon == std::string::npos) Fail("'" + trimmed + "' is not a setting (NAME: VALUE)");
      const std::string key = Trim(std::string_view(trimmed).substr(0, colon));
      const std::string value = Trim(std::string_view(trimmed).substr(colon + 1));

      if (key == kTranscriptSection || key == kVariablesSection) {
        if (!value.empty()) Fail("the lines of '" + key + ":' follow it, each beginning with '|'");
        auto& target = key == kTranscriptSection ? walk_.transcript : walk_.variables;
        if (target) Fail("a second '" + key + ":'");
        // Makes an empty section differ from an absent one: a heading with no lines still counts
        // as recorded.
        target.emplace();
        section = &*target;
        // Marks the first section heading. Settings after it are refused, so the lines before it
        // hold all of them.
        settings_end = std::min(settings_end, k);
        continue;
      }
      if (settings_end < lines.size()) {
        Fail("the setting '" + key + "' stands after the recorded transcript or variables");
      }
      Setting(key, value);
    }
    if (walk_.dialogue.empty()) {
      line_number_ = 0;
      Fail("it names no dialogue (dialogue: FILE)");
    }
    // Comments and blank lines are kept too, but line ends become plain line feeds.
    for (std::size_t k = 0; k < settings_end; ++k) walk_.settings_text += lines[k] + "\n";
    return std::move(walk_);
  }

  [[noreturn]] void Fail(const std::string& text) const {
    std::string where(name_);
    if (line_number_ > 0) where += ":" + IntToStr(line_number_);
    throw WalkFileError(where + ": " + text);
  }

  std::int32_t Number(const std::string& text, std::string_view what) const {
    auto number = TryStrToInt(text);
    if (!number) Fail("the " + std::string(what) + " '" + text + "' is not a whole number");
    return *number;
  }

  // A second dialogue is an error, while member, set and choose lines add up in file order.
  void Setting(const std::string& key, const std::string& value) {
    if (key == "dialogue") {
      if (value.empty()) Fail("the dialogue is empty");
      if (!walk_.dialogue.empty()) Fail("a second dialogue");
      walk_.dialogue = value;
    } else if (key == "character") {
      if (!walk_.character_file.empty()) Fail("a second character file");
      walk_.character_file = value;
    } else if (key == "member") {
      auto assignment = Assignment(value);
      try {
        // The assignment is tried on a throwaway character, so a bad name or value is reported
        // with its line now, not when the walk is played. Only the text is kept.
        TestCharacter probe;
        SetCharacterMember(probe, assignment.first, assignment.second);
      } catch (const QuorrinError& error) {
        Fail(error.what());
      }
      walk_.members.push_back(std::move(assignment));
    } else if (key == "set") {
      walk_.sets.push_back(Assignment(value));
    } else if (key == "seed") {
      std::uint32_t seed = 0;
      const char* first = value.data();
      const char* last = value.data() + value.size();
      // The whole value must be consumed: "12x" stops early, "-1" does not parse as unsigned, and
      // 4294967296 is out of range.
      auto [end, error] = std::from_chars(first, last, seed);
      if (value.empty() || error != std::errc() || end != last) {
        Fail("the seed '" + value + "' is not a whole number from 0 to 4294967295");
      }
      walk_.seed = seed;
    } else if (key == "start") {
      walk_.start = Number(value, "start line");
    } else if (key == "choose") {
      std::string word;
      // The added space closes the last number. For "12, 7" the comma stores 12, the space after
      // it finds an empty word, and the added space stores 7.
      for (char c : value + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
          if (!word.empty()) walk_.choices.push_back(Number(word, "option line"));
          word.clear();
        } else {
          word += c;
        }
      }
    } else {
      Fail("unknown setting '" + key + "'");
    }
  }

  std::pair<std::string, std::string> Assignment(const std::string& value) const {
    try {
      return SplitAssignment(value);
    } catch (const QuorrinError& error) {
      Fail(error.what());
    }
  }

  std::string_view text_;
  std::string_view name_;
  int line_number_ = 0;
  WalkRecord walk_;
};

// An empty line is written as a bare '|' without a trailing space; Parse reads both forms alike.
void AppendSection(std::string& text, std::string_view title, const std::vector<std::string>& lines) {
  text += std::string(title) + ":\n";
  for (const auto& line : lines) text += line.empty() ? std::string("|\n") : "| " + line + "\n";
}

}  // namespace

WalkRecord ParseWalk(std::string_view text, std::string_view name) { return WalkParser(text, name).Parse(); }

// Accepts both kinds of line end. A final line feed starts no further line: "a\n" is one line,
// while "a\n\nb" is three with an empty one between.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t offset = 0;
  while (offset < text.size()) {
    std::size_t end = text.find('\n', offset);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(offset, end - offset);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    offset = end + 1;
  }
  return lines;
}

WalkRecord ReadWalkFile(const std::filesystem::path& file) {
  return ParseWalk(ReadWholeFile(file), PathText(file));
}

// Writes the settings in the form Setting reads, leaving out those that are not set. The heading
// goes in unchanged, so it must end with a line feed if it is not empty, and its lines need a '#'
// to be read back as comments.
std::string WalkSettingsText(const WalkRecord& walk, std::string_view heading) {
  std::string text(heading);
  text += "dialogue: " + walk.dialogue + "\n";
  if (!walk.character_file.empty()) text += "character: " + walk.character_file + "\n";
  for (const auto& [name, value] : walk.members) text += "member: " + name + "=" + value + "\n";
  for (const auto& [name, value] : walk.sets) text += "set: " + name + "=" + value + "\n";
  if (walk.seed) text += "seed: " + IntToStr(*walk.seed) + "\n";
  if (walk.start) text += "start: " + IntToStr(*walk.start) + "\n";
  for (std::int32_t choice : walk.choices) text += "choose: " + IntToStr(choice) + "\n";
  return text;
}

std::string WalkText(const WalkRecord& walk) {
  // Settings text from a parsed file takes precedence over the fields, so a change to members or
  // choices reaches the file only if settings_text is cleared.
  std::string text = walk.settings_text;
  if (text.empty()) {
    text = WalkSettingsText(walk,
                            "# A walk through a dialogue, recorded by quorrin-cli play --record.\n"
                            "# quorrin-cli replay plays it again and compares what comes out.\n");
  }
  // The sections go last because Parse refuses settings after them.
  if (walk.transcript) AppendSection(text, kTranscriptSection, *walk.transcript);
  if (walk.variables) AppendSection(text, kVariablesSection, *walk.variables);
  return text;
}

void WriteWalkFile(const std::filesystem::path& file, const WalkRecord& walk) {
  WriteFileAtomically(file, WalkText(walk));
}

// Both paths are made canonical first, so that links and ".." do not spoil the lexical comparison.
// From walks/a to dialogues/b the result is "../dialogues/b". Where no relative path exists, as
// between two drives, the full path is stored.
std::string WalkRelativePath(const std::filesystem::path& target, const std::filesystem::path& walk_file) {
  std::error_code error;
  const auto folder =
      std::filesystem::weakly_canonical(std::filesystem::absolute(walk_file, error), error).parent_path();
  const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(target, error), error);
  const auto relative = full.lexically_relative(folder);
  return GenericPathText(relative.empty() ? full : relative);
}

std::filesystem::path WalkResolvePath(std::string_view name, const std::filesystem::path& walk_file) {
  std::error_code error;
  std::string text(name);
  // Names written with backslashes are thus split into folders on systems that use only '/'.
  std::replace(text.begin(), text.end(), '\\', '/');
  // ".." is taken lexically, so a walk kept in a folder that is gone (or
  // behind a link) still finds its dialogue; then letter case as on disk.
  const auto joined =
      (std::filesystem::absolute(walk_file, error).parent_path() / PathFromText(text)).lexically_normal();
  return ResolvePath({}, PathText(joined));
}

std::pair<std::string, std::string> SplitAssignment(std::string_view text) {
  const auto equals = text.find('=');
  std::string name = Trim(text.substr(0, equals));
  // The first '=' separates, so "a=b=c" gives "a" and "b=c". The value may be empty, the name may
  // not.
  if (equals == std::string_view::npos || name.empty()) {
    throw InvalidOperation("'" + std::string(text) + "' is not NAME=VALUE");
  }
  return {std::move(name), Trim(text.substr(equals + 1))};
}

}  // namespace quorrin
