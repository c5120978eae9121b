#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "platform/scripted_ui.h"
#include "platform/terminal_ui.h"

namespace quorrin {
namespace {

TEST(ScriptedUiTest, recordsInOrderAndAnswersFromItsQueuesThenCancels) {
  ScriptedUi ui;
  ui.QueueInput("Arden");
  ui.QueueListChoice({true, 1});
  ui.ShowMessage(MessageKind::kWarning, "careful");
  EXPECT_EQ(ui.InputBox("Name", "Your name:"), "Arden");
  // The queue held one answer, so the second question is cancelled.
  EXPECT_EQ(ui.InputBox("Name", "Again:"), std::nullopt);
  ListChoice choice = ui.ChooseFromList("Pick", {"a", "b"});
  EXPECT_TRUE(choice.ok);
  EXPECT_EQ(choice.index, 1);
  EXPECT_FALSE(ui.ChooseFromList("Pick", {"a"}).ok);
  EXPECT_EQ(ui.ChooseFile({"Open", "*.dlg", "/"}), std::nullopt);

  using Type = ScriptedUi::EventType;
  std::vector<std::tuple<Type, std::string, std::vector<std::string>>> events;
  // The message kind is left out of the tuples and checked separately below. Cancelled questions
  // are recorded like answered ones.
  for (const auto& event : ui.events()) events.emplace_back(event.type, event.text, event.items);
  EXPECT_EQ(events, (std::vector<std::tuple<Type, std::string, std::vector<std::string>>>{
                        {Type::kMessage, "careful", {}},
                        {Type::kInput, "Name", {"Your name:"}},
                        {Type::kInput, "Name", {"Again:"}},
                        {Type::kList, "Pick", {"a", "b"}},
                        {Type::kList, "Pick", {"a"}},
                        {Type::kFile, "Open", {"*.dlg", "/"}},
                    }));
  EXPECT_EQ(ui.events()[0].kind, MessageKind::kWarning);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"careful"});
}

TEST(TerminalUiTest, messagesGoToTheErrorStreamAsUtf8Lines) {
  std::istringstream in;
  std::ostringstream err;
  TerminalUi ui(in, err);
  // The text comes in as cp1252 with CRLF: \xE9 goes out as the two bytes C3 A9, and the line
  // break as a single LF.
  ui.ShowMessage(MessageKind::kPlain, "caf\xE9\r\nline two");
  ui.ShowMessage(MessageKind::kWarning, "w");
  ui.ShowMessage(MessageKind::kError, "e");
  EXPECT_EQ(err.str(), "caf\xC3\xA9\nline two\nWarning: w\nError: e\n");
}

TEST(TerminalUiTest, choicesAreReadFromTheInputAndEndOfInputCancels) {
  // The calls share this input in order: the list takes "7" and "2", the input box "hello", the
  // start line "30".
  std::istringstream in("7\n2\nhello\n30\n");
  std::ostringstream err;
  TerminalUi ui(in, err);
  ListChoice choice = ui.ChooseFromList("Pick a file", {"a.dlg", "b.dlg"});
  EXPECT_TRUE(choice.ok);
  EXPECT_EQ(choice.index, 1);  // "7" was refused, "2" taken
  EXPECT_EQ(ui.InputBox("Caption", "Prompt"), "hello");
  // The user types the line's number, 30, but the result is its position, 1.
  EXPECT_EQ(ui.ChooseStartLine({{10, "Hi"}, {30, "Bye"}}), 1);
  EXPECT_FALSE(ui.ChooseFromList("Again", {"a"}).ok);
  EXPECT_EQ(ui.InputBox("Caption", "Prompt"), std::nullopt);
  // The list is shown counting from 1, while the returned index counts from 0.
  EXPECT_NE(err.str().find("  2. b.dlg"), std::string::npos);
}

}  // namespace
}  // namespace quorrin
