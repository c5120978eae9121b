// quorrin-lsp: the language server for dialogue files, on standard input and
// output. A thread reads the frames; the main thread answers them in order
// and publishes diagnostics when a document has been quiet long enough and
// no message waits: a burst of changes is read whole before the document is.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "lsp/language_server.h"
#include "lsp/message_framing.h"
#include "platform/process.h"

namespace {

struct Incoming {
  quorrin::FrameStatus status;
  std::string body;
};

class Inbox {
 public:
  void Put(Incoming incoming) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(incoming));
    }
    arrived_.notify_one();
  }

  bool Empty() {
    std::lock_guard lock(mutex_);
    return queue_.empty();
  }

  // The next frame, or nothing when `deadline` passed first.
  std::optional<Incoming> Take(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    const auto ready = [this] { return !queue_.empty(); };
    if (deadline) {
      if (!arrived_.wait_until(lock, *deadline, ready)) return std::nullopt;
    } else {
      arrived_.wait(lock, ready);
    }
    Incoming incoming = std::move(queue_.front());
    queue_.pop_front();
    return incoming;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Incoming> queue_;
};

}  // namespace

int main(int argc, char** argv) {
  // The one option: anything else on the command line is left alone, as
  // editors pass their own (such as --stdio).
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      std::cout << "quorrin-lsp " << QUORRIN_VERSION << '\n';
      return 0;
    }
  }
  quorrin::UseBinaryStandardStreams();
  Inbox inbox;
  std::thread reader([&inbox] {
    for (;;) {
      Incoming incoming{quorrin::FrameStatus::kEnd, {}};
      incoming.status = quorrin::ReadFrame(std::cin, incoming.body);
      const bool end = incoming.status == quorrin::FrameStatus::kEnd;
      inbox.Put(std::move(incoming));
      if (end) return;
    }
  });
  // The reader may be waiting for input when the server ends; the process
  // ends with it.
  reader.detach();

  quorrin::LanguageServer server([](const std::string& body) {
    std::cout << quorrin::Frame(body);
    std::cout.flush();
  });
  for (;;) {
    auto incoming = inbox.Take(server.NextPublication());
    if (!incoming) {
      server.PublishDue(std::chrono::steady_clock::now());
      continue;
    }
    if (incoming->status == quorrin::FrameStatus::kEnd) break;
    if (incoming->status == quorrin::FrameStatus::kMalformed) {
      server.HandleMalformedFrame(incoming->body);
      continue;
    }
    server.Handle(incoming->body, std::chrono::steady_clock::now());
    if (server.exited()) break;
    if (inbox.Empty()) server.PublishDue(std::chrono::steady_clock::now());
  }
  // Without exit (the client went away) the status is that of an exit
  // without shutdown.
  const int status = server.exited() ? server.exit_status() : 1;
  std::cout.flush();
  std::_Exit(status);  // flushed above; nothing else is left to run
}
