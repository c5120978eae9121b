#pragma once
// quorrin-lsp's protocol handling: the messages of the Language Server
// Protocol (3.17) that it knows, on open dialogue documents.
//
// Lifecycle: initialize (settings in initializationOptions: programFolder,
// gameFolder; a client that answers workspace/configuration is asked for
// the section "quorrin" once initialized and when its settings change),
// initialized, shutdown, exit. The documents are synchronised whole
// (didOpen, didChange with the full text, didClose). Answers: hover,
// definition, references, rename (with prepareRename), completion, folding
// ranges, document symbols; diagnostics are published on open and once a
// document has had no change for kQuietTime. Unknown requests get
// MethodNotFound, requests about a document that is not open get
// RequestFailed; a message that cannot be read gets ParseError or
// InvalidRequest, and the server goes on.
//
// Nothing here reads a stream or a clock: the caller hands in each message
// body with the time it arrived and asks for due publications, and `send`
// gets each outgoing message body. So tests drive it without a process.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "lsp/dialogue_document.h"
#include "lsp/document_text.h"

namespace quorrin {

class LanguageServer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // How long a document stays unchanged before its diagnostics go out.
  static constexpr std::chrono::milliseconds kQuietTime{150};

  explicit LanguageServer(std::function<void(const std::string&)> send);
  ~LanguageServer();

  // One message body as it came in.
  void Handle(std::string_view body, TimePoint now);
  // A frame whose body could not be found: answered like unreadable JSON.
  void HandleMalformedFrame(const std::string& problem);

  // When the next publication is due, if one is waiting.
  std::optional<TimePoint> NextPublication() const;
  // Publishes the diagnostics of every document due at `now`.
  void PublishDue(TimePoint now);

  bool exited() const { return exited_; }
  // 0 when exit came after shutdown, 1 otherwise.
  int exit_status() const { return shut_down_ ? 0 : 1; }

 private:
  struct Document {
    std::string uri;
    std::filesystem::path file;
    int version = 0;
    std::unique_ptr<DocumentText> text;
    std::optional<DocumentAnalysis> analysis;  // empty after a change
    std::optional<TimePoint> publish_at;
  };

  void Request(const nlohmann::json& id, const std::string& method, const nlohmann::json& params);
  void Notification(const std::string& method, const nlohmann::json& params, TimePoint now);
  nlohmann::json Initialize(const nlohmann::json& params);
  nlohmann::json Hover(const nlohmann::json& params);
  nlohmann::json Definition(const nlohmann::json& params);
  nlohmann::json Symbols(const nlohmann::json& params);
  nlohmann::json References(const nlohmann::json& params);
  nlohmann::json PrepareRename(const nlohmann::json& params);
  nlohmann::json Rename(const nlohmann::json& params);
  nlohmann::json Completion(const nlohmann::json& params);
  nlohmann::json Folding(const nlohmann::json& params);

  // workspace/configuration: asked once initialized and when the client
  // says the settings changed; the answer replaces the folders it names.
  void AskForConfiguration();
  void Answered(const nlohmann::json& id, const nlohmann::json& message, TimePoint now);
  void ApplySettings(const nlohmann::json& settings, TimePoint now);

  // The open document the request's textDocument names; throws the
  // RequestFailed answer when it is not open.
  Document& DocumentOf(const nlohmann::json& params);
  const DocumentAnalysis& AnalysisOf(Document& document);
  void Publish(Document& document);
  nlohmann::json RangeOf(const Document& document, TextSpan span) const;
  std::size_t OffsetOfPosition(const Document& document, const nlohmann::json& params) const;

  void Send(const nlohmann::json& message);
  void SendResult(const nlohmann::json& id, nlohmann::json result);
  void SendError(const nlohmann::json& id, int code, const std::string& message);

  std::function<void(const std::string&)> send_;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
  bool asks_configuration_ = false;
  int last_request_id_ = 0;
  std::set<int> configuration_requests_;
  AnalyzerSettings settings_;
  std::unique_ptr<DialogueAnalyzer> analyzer_;
  std::map<std::string, Document> documents_;
};

// The file URI of a file ("/home/a/b c.dlg" is file:///home/a/b%20c.dlg).
std::string UriOfFile(const std::filesystem::path& file);

// The file a document's URI names ("file:///home/a/b%20c.dlg" is
// /home/a/b c.dlg); empty for a URI of another scheme.
std::filesystem::path FileOfUri(std::string_view uri);

}  // namespace quorrin
