#pragma once
// The names and numbers of the host functions scripts call like statements
// (ShowListBox(selection, caption)). A call compiles into a command whose kind
// is the function's number. Names match case-sensitively.

#include <array>
#include <cstdint>
#include <string_view>

namespace quorrin {

struct HostFunctionName {
  std::string_view name;
  std::int32_t number;
};

// ORDER: the table order and numbers are fixed; compiled commands carry them.
inline constexpr std::array<HostFunctionName, 17> kHostFunctionNames = {{
    {"RegisterScript", 8192},
    {"debugprint", 8193},
    {"ReplaceShortcuts", 8194},
    {"Compile", 8195},
    {"InputBox", 8196},
    {"ShowMessage", 8197},
    {"Import_Shortcuts", 8198},
    {"AddReplaceString", 8199},
    {"AddSectionDesc", 8200},
    {"SetRestriction", 8201},
    {"InputBoxINT", 8202},
    {"EndSection", 8203},
    {"ImportScriptData", 8204},
    {"AddListBoxItem", 8205},
    {"ShowListBox", 8206},
    {"InitItems", 8207},
    {"NewScript", 8208},
}};

// The number of the host function named exactly `name`, or 0.
constexpr std::int32_t HostFunctionNumber(std::string_view name) {
  for (const auto& entry : kHostFunctionNames) {
    if (entry.name == name) return entry.number;
  }
  return 0;
}

}  // namespace quorrin
