// The language server on a byte stream as an editor would send it: frames
// read one after the other, each body handled, and the diagnostics due
// published after every message. Whatever comes in (headers that are
// wrong, lengths far past the input, bodies that are not JSON or not UTF-8,
// any field of any type), the server answers and goes on: nothing may leave
// it as an exception, and everything it sends must be one JSON-RPC message.

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "lsp/language_server.h"
#include "lsp/message_framing.h"

using namespace quorrin;

namespace {

void CheckSent(const std::string& body) {
  const nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
  if (message.is_discarded()) fuzz::Fail("the server sent a body that is not JSON: " + body.substr(0, 200));
  if (!message.is_object() || message.value("jsonrpc", "") != "2.0")
    fuzz::Fail("the server sent something that is not a JSON-RPC message: " + body.substr(0, 200));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::World& world = fuzz::TheWorld();
  world.Begin();
  std::istringstream in{std::string(fuzz::AsText(data, size))};
  LanguageServer server(CheckSent);
  // A clock that moves on by more than the quiet time with every message,
  // so every document's diagnostics are due once it was handled.
  auto now = std::chrono::steady_clock::time_point{};
  for (;;) {
    std::string body;
    const FrameStatus status = ReadFrame(in, body);
    if (status == FrameStatus::kEnd) break;
    if (status == FrameStatus::kMalformed) {
      server.HandleMalformedFrame(body);
      continue;
    }
    server.Handle(body, now);
    if (server.exited()) break;
    now += LanguageServer::kQuietTime * 2;
    server.PublishDue(now);
  }
  return 0;
}
