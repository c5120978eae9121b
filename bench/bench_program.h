#pragma once
// The messages.scp of a benchmark's program folder: long lines allowed, no
// extended trace and no sound, so that only the engine's own work is timed.

namespace quorrin {

inline constexpr const char* kBenchProgramTexts =
    "int NPC_LINE_MAX_LENGTH = 400;\n"
    "int PLAYER_LINE_MAX_LENGTH = 200;\n"
    "int EXTENDED_DLGTRACE_INFO = 0;\n"
    "int INIT_SOUND = 0;\n";

}  // namespace quorrin
