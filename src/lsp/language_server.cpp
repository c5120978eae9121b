#include "lsp/language_server.h"

#include <exception>
#include <utility>

#include "lsp/dialogue_answers.h"
#include "platform/encoding.h"

namespace quorrin {

using nlohmann::json;

namespace {

// Error codes of JSON-RPC and of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

// Symbol kinds of the protocol for an NPC line and a player option.
constexpr int kSymbolKindEvent = 24;
constexpr int kSymbolKindEnumMember = 22;

// A request that is answered with an error.
struct RequestError {
  int code;
  std::string message;
};

std::string Wire(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string OptionalText(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::filesystem::path FileOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return {};
  uri.remove_prefix(kScheme.size());
  // "file://host/path": only the local host is ours.
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return {};
  uri.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && HexDigit(uri[i + 1]) >= 0 && HexDigit(uri[i + 2]) >= 0) {
      path += static_cast<char>(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // "/c:/games/x.dlg" names a file on a drive.
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
  return std::filesystem::path(path);
}

LanguageServer::LanguageServer(std::function<void(const std::string&)> send) : send_(std::move(send)) {}

LanguageServer::~LanguageServer() = default;

void LanguageServer::Send(const json& message) {
  send_(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void LanguageServer::SendResult(const json& id, json result) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LanguageServer::SendError(const json& id, int code, const std::string& message) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void LanguageServer::HandleMalformedFrame(const std::string& problem) {
  SendError(nullptr, kParseError, "Malformed message frame: " + problem);
}

void LanguageServer::Handle(std::string_view body, TimePoint now) {
  const json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    SendError(nullptr, kParseError, "The message is not valid JSON.");
    return;
  }
  if (!message.is_object()) {
    SendError(nullptr, kInvalidRequest, "The message is not a JSON object.");
    return;
  }
  const auto id_at = message.find("id");
  const bool has_id = id_at != message.end() && (id_at->is_number_integer() || id_at->is_string());
  const json id = has_id ? *id_at : json(nullptr);
  const auto method_at = message.find("method");
  if (method_at == message.end() || !method_at->is_string()) {
    // An answer to a request of ours; the server sends none, so none is awaited.
    if (has_id && (message.contains("result") || message.contains("error"))) return;
    SendError(id, kInvalidRequest, "The message has no method.");
    return;
  }
  const std::string method = method_at->get<std::string>();
  const json params = message.contains("params") ? message["params"] : json::object();
  if (!has_id) {
    try {
      Notification(method, params, now);
    } catch (...) {
      // A notification has no answer: a malformed one is dropped.
    }
    return;
  }
  try {
    Request(id, method, params);
  } catch (const RequestError& failure) {
    SendError(id, failure.code, failure.message);
  } catch (const json::exception& failure) {
    SendError(id, kInvalidParams, std::string("Invalid parameters: ") + failure.what());
  } catch (const std::exception& failure) {
    SendError(id, kInternalError, failure.what());
  } catch (...) {
    SendError(id, kInternalError, "The request failed.");
  }
}

void LanguageServer::Request(const json& id, const std::string& method, const json& params) {
  if (method == "initialize") {
    if (initialized_) throw RequestError{kInvalidRequest, "The server is initialized already."};
    SendResult(id, Initialize(params));
    return;
  }
  if (!initialized_) throw RequestError{kServerNotInitialized, "The server is not initialized yet."};
  if (shut_down_) throw RequestError{kInvalidRequest, "The server is shut down."};
  if (method == "shutdown") {
    shut_down_ = true;
    SendResult(id, nullptr);
  } else if (method == "textDocument/hover") {
    SendResult(id, Hover(params));
  } else if (method == "textDocument/definition") {
    SendResult(id, Definition(params));
  } else if (method == "textDocument/documentSymbol") {
    SendResult(id, Symbols(params));
  } else {
    throw RequestError{kMethodNotFound, "Unknown method: " + method};
  }
}

void LanguageServer::Notification(const std::string& method, const json& params, TimePoint now) {
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shut_down_) return;
  if (method == "textDocument/didOpen") {
    const json& item = params.at("textDocument");
    Document document;
    document.uri = item.at("uri").get<std::string>();
    document.file = FileOfUri(document.uri);
    if (document.file.empty()) document.file = std::filesystem::path(document.uri).filename();
    document.version = item.value("version", 0);
    document.text = std::make_unique<DocumentText>(item.at("text").get<std::string>());
    document.publish_at = now;
    const std::string uri = document.uri;
    documents_.insert_or_assign(uri, std::move(document));
  } else if (method == "textDocument/didChange") {
    const auto found = documents_.find(params.at("textDocument").at("uri").get<std::string>());
    if (found == documents_.end()) return;
    Document& document = found->second;
    const json& changes = params.at("contentChanges");
    // Whole-document sync: the last change holds the text as it is now.
    if (!changes.is_array() || changes.empty()) return;
    // Read all before changing anything: the text and its analysis go together.
    auto text = std::make_unique<DocumentText>(changes.back().at("text").get<std::string>());
    const int version = params.at("textDocument").value("version", document.version);
    document.text = std::move(text);
    document.version = version;
    document.analysis.reset();
    document.publish_at = now + kQuietTime;
  } else if (method == "textDocument/didClose") {
    const auto found = documents_.find(params.at("textDocument").at("uri").get<std::string>());
    if (found == documents_.end()) return;
    const std::string uri = found->second.uri;
    documents_.erase(found);
    Send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
  }
  // initialized, $/cancelRequest, $/setTrace and the rest need nothing.
}

json LanguageServer::Initialize(const json& params) {
  const json options = params.is_object() && params.contains("initializationOptions")
                           ? params["initializationOptions"]
                           : json::object();
  const std::string program_folder = OptionalText(options, "programFolder");
  if (!program_folder.empty()) settings_.program_folder = std::filesystem::path(program_folder);
  settings_.game_folder = OptionalText(options, "gameFolder");
  analyzer_ = std::make_unique<DialogueAnalyzer>(settings_);
  initialized_ = true;
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"documentSymbolProvider", true}}},
          {"serverInfo", {{"name", "quorrin-lsp"}, {"version", QUORRIN_VERSION}}}};
}

LanguageServer::Document& LanguageServer::DocumentOf(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const auto found = documents_.find(uri);
  if (found == documents_.end()) throw RequestError{kRequestFailed, "The document is not open: " + uri};
  return found->second;
}

const DocumentAnalysis& LanguageServer::AnalysisOf(Document& document) {
  if (document.analysis) return *document.analysis;
  try {
    document.analysis = analyzer_->Analyze(document.file, *document.text);
  } catch (...) {
    // Whatever the text holds, the server goes on: the document then has
    // no records, and says why.
    document.analysis = DocumentAnalysis{document.file, {}, {}};
    document.analysis->diagnostics.push_back(
        {document.text->LineSpan(0), DiagnosticSeverity::kError, "The dialogue could not be read."});
  }
  return *document.analysis;
}

json LanguageServer::RangeOf(const Document& document, TextSpan span) const {
  const TextPosition start = document.text->PositionOf(span.begin);
  const TextPosition end = document.text->PositionOf(span.end);
  return {{"start", {{"line", start.line}, {"character", start.character}}},
          {"end", {{"line", end.line}, {"character", end.character}}}};
}

json LanguageServer::Hover(const json& params) {
  Document& document = DocumentOf(params);
  const DocumentAnalysis& analysis = AnalysisOf(document);
  const json& position = params.at("position");
  const std::size_t offset =
      document.text->OffsetOf({position.at("line").get<int>(), position.at("character").get<int>()});
  const Env folder(names_ui_, names_clock_, document.file.parent_path());
  const auto answer = HoverAt(analysis, *document.text, offset, SubjectNames(folder));
  names_ui_.messages.clear();
  if (!answer) return nullptr;
  return {{"contents", {{"kind", "plaintext"}, {"value", Wire(answer->text)}}},
          {"range", RangeOf(document, answer->span)}};
}

json LanguageServer::Definition(const json& params) {
  Document& document = DocumentOf(params);
  const DocumentAnalysis& analysis = AnalysisOf(document);
  const json& position = params.at("position");
  const std::size_t offset =
      document.text->OffsetOf({position.at("line").get<int>(), position.at("character").get<int>()});
  const auto target = DefinitionAt(analysis, *document.text, offset);
  if (!target) return nullptr;
  return {{"uri", document.uri},
          {"range", RangeOf(document, analysis.records[static_cast<std::size_t>(*target)].span)}};
}

json LanguageServer::Symbols(const json& params) {
  Document& document = DocumentOf(params);
  const auto symbols = DocumentSymbols(AnalysisOf(document));
  const std::function<json(const DialogueSymbol&)> to_json = [&](const DialogueSymbol& symbol) {
    json children = json::array();
    for (const DialogueSymbol& child : symbol.children) children.push_back(to_json(child));
    return json{{"name", Wire(symbol.name)},
                {"kind", symbol.npc_line ? kSymbolKindEvent : kSymbolKindEnumMember},
                {"range", RangeOf(document, symbol.span)},
                {"selectionRange", RangeOf(document, symbol.selection)},
                {"children", std::move(children)}};
  };
  json result = json::array();
  for (const DialogueSymbol& symbol : symbols) result.push_back(to_json(symbol));
  return result;
}

void LanguageServer::Publish(Document& document) {
  document.publish_at.reset();
  json diagnostics = json::array();
  for (const DocumentDiagnostic& diagnostic : AnalysisOf(document).diagnostics) {
    diagnostics.push_back({{"range", RangeOf(document, diagnostic.span)},
                           {"severity", static_cast<int>(diagnostic.severity)},
                           {"source", "quorrin"},
                           {"message", Wire(diagnostic.message)}});
  }
  Send({{"jsonrpc", "2.0"},
        {"method", "textDocument/publishDiagnostics"},
        {"params", {{"uri", document.uri}, {"version", document.version}, {"diagnostics", diagnostics}}}});
}

std::optional<LanguageServer::TimePoint> LanguageServer::NextPublication() const {
  std::optional<TimePoint> next;
  for (const auto& [uri, document] : documents_) {
    if (document.publish_at && (!next || *document.publish_at < *next)) next = document.publish_at;
  }
  return next;
}

void LanguageServer::PublishDue(TimePoint now) {
  for (auto& [uri, document] : documents_) {
    if (document.publish_at && *document.publish_at <= now) Publish(document);
  }
}

}  // namespace quorrin
