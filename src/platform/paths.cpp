#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/files.h"

namespace quorrin {

std::string ShownPath(std::string_view name) {
  std::string shown(name);
#ifdef _WIN32
  constexpr char kSeparator = '\\';
#else
  constexpr char kSeparator = '/';
#endif
  for (char& c : shown) {
    if (c == '\\' || c == '/') c = kSeparator;
  }
  return shown;
}

std::string PlainFileName(std::string_view name) {
  auto cut = name.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

namespace {

// The entry of `folder` whose name equals `component` without regard to case.
std::filesystem::path MatchIgnoringCase(const std::filesystem::path& folder, const std::string& component) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
  if (error) return {};
  std::string wanted = AsciiLower(component);
  std::vector<std::string> matches;
  for (const auto& entry : it) {
    std::string name = PathText(entry.path().filename());
    if (AsciiLower(name) == wanted) matches.push_back(name);
  }
  if (matches.empty()) return {};
  return PathFromText(*std::min_element(matches.begin(), matches.end()));
}

}  // namespace

std::filesystem::path ResolvePath(const std::filesystem::path& base, std::string_view name) {
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  std::filesystem::path written = PathFromText(text);
  // On Windows a name like \scr\x.scr has a root but no drive: it stands
  // on the drive of `base`.
  const bool rooted = written.has_root_directory();
  std::filesystem::path result = written.is_absolute() ? written.root_path()
                                 : rooted              ? base.root_name() / written.root_directory()
                                                       : base;
  std::filesystem::path rest = rooted ? written.relative_path() : written;
  std::error_code error;
  for (const auto& part : rest) {
    std::string component = PathText(part);
    if (component.empty() || component == "." || component == "..") {
      result /= part;
      continue;
    }
    std::filesystem::path exact = result / part;
    if (std::filesystem::exists(exact, error)) {
      result = exact;
      continue;
    }
    std::filesystem::path other = MatchIgnoringCase(result, component);
    result = other.empty() ? exact : result / other;
  }
  // One kind of separator, as the system writes it, so a name reads the
  // same in every message whichever way it was written.
  result.make_preferred();
  return result;
}

std::filesystem::path DefaultProgramFolder() {
#ifdef _WIN32
  // Windows keeps a user's program state under %LOCALAPPDATA%.
  if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && *local != L'\0') {
    return std::filesystem::path(local) / "Quorrin";
  }
#endif
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state != '\0') {
    return std::filesystem::path(state) / "quorrin";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "state" / "quorrin";
  }
  return std::filesystem::temp_directory_path() / "quorrin";
}

}  // namespace quorrin
