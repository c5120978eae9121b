// quorrin-cli mes count FILE
// quorrin-cli mes read FILE N
//
// A writer's look into the game's message files, answering exactly as the
// program's own reader does.

#include <CLI/CLI.hpp>

#include "cli/context.h"
#include "text/mes_file.h"
#include "text/numbers.h"

namespace quorrin {

// Registers two subcommands under a parent that insists on one of them. Parsing fills the strings
// bound to the options, then the chosen callback passes them to the message file reader and prints
// its answer to the context's output.
void AddMesCommands(CLI::App& app, CliContext& context) {
  auto* mes = app.add_subcommand("mes", "Read the game's message files (.mes)");
  mes->require_subcommand(1);

  auto* count = mes->add_subcommand("count", "Count the entry lines of a message file");
  // Held by shared_ptr because the callback runs during parsing, after this function has returned;
  // the copy it captures keeps the string alive.
  auto count_file = std::make_shared<std::string>();
  count->add_option("FILE", *count_file, "The message file")->required();
  count->callback([&context, count_file] {
    int entries = CountMesFileEntries(*count_file, context.env);
    context.out << entries << '\n';
  });

  auto* read = mes->add_subcommand("read", "Print the text of one entry of a message file");
  auto read_file = std::make_shared<std::string>();
  auto read_number = std::make_shared<std::string>();
  read->add_option("FILE", *read_file, "The message file")->required();
  read->add_option("N", *read_number, "The entry number (decimal, or hexadecimal after $ or 0x)")->required();
  read->callback([&context, read_file, read_number] {
    int n = StrToInt(*read_number);
    std::string text = ReadMesFileEntry(n, *read_file, context.env);
    // Empty text counts as a missing entry. The message shows the parsed number, so asking for $10
    // names entry 16.
    if (text.empty()) {
      context.err << "No entry " << n << " in " << *read_file << '\n';
      context.status = 1;
      return;
    }
    context.out << TerminalText(text) << '\n';
  });
}

}  // namespace quorrin
