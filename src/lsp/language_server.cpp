/*
 * Speaks JSON-RPC with an editor: Handle parses one message body, sorts it into answer,
 * notification or request, and sends replies through the callback given at construction.
 * Notifications keep the table of open documents up to date and set when each is due for
 * publishing; the owner passes in the time and calls PublishDue. Requests share one path: find the
 * open document, get its analysis, turn the position into a byte offset, ask a helper, and turn
 * spans back into ranges. The analysis is made on first need and kept until the text or the
 * settings change. Requests other than initialize are refused until it has succeeded.
 */
#include "lsp/language_server.h"

#include <exception>
#include <utility>

#include "lsp/completion.h"
#include "lsp/hover.h"
#include "lsp/line_references.h"
#include "lsp/outline.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "text/numbers.h"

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
// For a well-formed request that cannot be met, such as one for a document that is not open or a
// rename to a number already taken.
constexpr int kRequestFailed = -32803;

// Completion item kinds of the protocol for a code and a line number.
constexpr int kCompletionKindKeyword = 14;
constexpr int kCompletionKindReference = 18;

// Symbol kinds of the protocol for an NPC line and a player option.
constexpr int kSymbolKindEvent = 24;
constexpr int kSymbolKindEnumMember = 22;

// A request that is answered with an error.
struct RequestError {
  // Thrown from any depth of a handler and turned into the error reply in Handle. It does not
  // derive from std::exception, so it needs its own catch clause there.
  int code;
  std::string message;
};

// Texts of the core pass through here on their way into a message, since JSON strings are UTF-8
// and a cp1252 byte above 127 would not be valid there.
std::string Wire(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }

// The result -1 marks a character that is no hex digit, which FileOfUri uses to tell an escape
// from a bare percent sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A missing key, a value of another type and a container that is no object all give the empty
// string, so optional settings cannot make a request fail.
std::string OptionalText(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The slash is let through as well, because this is applied to whole paths whose separators must
// stay as they are.
bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string UriOfFile(const std::filesystem::path& file) {
  std::string path = GenericPathText(file);
  // "c:/games/x.dlg" is "/c:/games/x.dlg" in a URI.
  if (path.size() >= 2 && path[1] == ':') path.insert(0, "/");
  std::string uri = "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    // A colon stays bare only as the drive's, at index 2 after the added slash; elsewhere it is
    // written as %3A.
    if (Unreserved(c) || (c == ':' && i == 2 && path[0] == '/')) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      // The high four bits give the first digit and the low four the second: a space, 32, is 2 and
      // 0, hence %20.
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// The reverse of UriOfFile. An empty path means that the URI names no file, either for lack of the
// file scheme or for lack of a path; callers must test for it.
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
    // Both digits must be present and valid; otherwise the percent sign is copied as an ordinary
    // character. "%3A" gives 3 * 16 + 10 = 58, a colon, and the two digits are then skipped.
    if (uri[i] == '%' && i + 2 < uri.size() && HexDigit(uri[i + 1]) >= 0 && HexDigit(uri[i + 2]) >= 0) {
      path += static_cast<char>(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // "/c:/games/x.dlg" names a file on a drive.
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
  return PathFromText(path);
}

LanguageServer::LanguageServer(std::function<void(const std::string&)> send) : send_(std::move(send)) {}

LanguageServer::~LanguageServer() = default;

void LanguageServer::Send(const json& message) {
  // Written without line breaks. Bytes that are not valid UTF-8 are replaced instead of making
  // dump throw, so one bad string cannot keep a reply from going out.
  send_(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void LanguageServer::SendResult(const json& id, json result) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LanguageServer::SendError(const json& id, int code, const std::string& message) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// The body was not readable, so there is no id to answer to, and the error carries null in its
// place.
void LanguageServer::HandleMalformedFrame(const std::string& problem) {
  SendError(nullptr, kParseError, "Malformed message frame: " + problem);
}

void LanguageServer::Handle(std::string_view body, TimePoint now) {
  // Parsing with exceptions off gives a discarded value on bad input, which is tested next.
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
  // Only integers and strings count as ids. A message with a method and an id of another type,
  // null included, is therefore treated as a notification and gets no reply.
  const bool has_id = id_at != message.end() && (id_at->is_number_integer() || id_at->is_string());
  const json id = has_id ? *id_at : json(nullptr);
  const auto method_at = message.find("method");
  if (method_at == message.end() || !method_at->is_string()) {
    // An answer to a request of ours.
    if (has_id && (message.contains("result") || message.contains("error"))) {
      // Without a method but with a result or an error, the message answers something this server
      // asked. It must not be answered in turn.
      Answered(id, message, now);
      return;
    }
    SendError(id, kInvalidRequest, "The message has no method.");
    return;
  }
  const std::string method = method_at->get<std::string>();
  // Absent params become an empty object, so a handler's at() reports the missing key as invalid
  // parameters.
  const json params = message.contains("params") ? message["params"] : json::object();
  if (!has_id) {
    try {
      Notification(method, params, now);
    } catch (...) {
      // A notification has no answer: a malformed one is dropped.
    }
    return;
  }
  // The handlers build their whole result before SendResult runs, so one that throws has sent
  // nothing yet and the error is the only reply. The JSON library's exception derives from
  // std::exception and must be caught before it to get the code for invalid parameters.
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
    // Initialize is let through ahead of the two state checks below, but only once: a second one
    // would replace the analyzer under the open documents.
    if (initialized_) throw RequestError{kInvalidRequest, "The server is initialized already."};
    SendResult(id, Initialize(params));
    return;
  }
  if (!initialized_) throw RequestError{kServerNotInitialized, "The server is not initialized yet."};
  if (shut_down_) throw RequestError{kInvalidRequest, "The server is shut down."};
  if (method == "shutdown") {
    // Shutting down only sets the flag: later requests are refused, and of the notifications just
    // exit still has an effect.
    shut_down_ = true;
    SendResult(id, nullptr);
  } else if (method == "textDocument/hover") {
    SendResult(id, Hover(params));
  } else if (method == "textDocument/definition") {
    SendResult(id, Definition(params));
  } else if (method == "textDocument/documentSymbol") {
    SendResult(id, Symbols(params));
  } else if (method == "textDocument/references") {
    SendResult(id, References(params));
  } else if (method == "textDocument/prepareRename") {
    SendResult(id, PrepareRename(params));
  } else if (method == "textDocument/rename") {
    SendResult(id, Rename(params));
  } else if (method == "textDocument/completion") {
    SendResult(id, Completion(params));
  } else if (method == "textDocument/foldingRange") {
    SendResult(id, Folding(params));
  } else {
    throw RequestError{kMethodNotFound, "Unknown method: " + method};
  }
}

void LanguageServer::Notification(const std::string& method, const json& params, TimePoint now) {
  if (method == "exit") {
    // Accepted in every state, even before initialize. It only records the wish to leave.
    exited_ = true;
    return;
  }
  if (!initialized_ || shut_down_) return;
  if (method == "textDocument/didOpen") {
    const json& item = params.at("textDocument");
    Document document;
    document.uri = item.at("uri").get<std::string>();
    document.file = FileOfUri(document.uri);
    // A document not saved yet has a URI without a file behind it. The last part of the URI then
    // serves as a relative file name, so the analysis still has a path to work with.
    if (document.file.empty()) document.file = std::filesystem::path(document.uri).filename();
    document.version = item.value("version", 0);
    document.text = std::make_unique<DocumentText>(item.at("text").get<std::string>());
    // A newly opened document is due at once, while a changed one waits for kQuietTime.
    document.publish_at = now;
    // Copied first because the document is moved from in the next statement. Opening a URI that is
    // already open replaces the earlier entry.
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
    // The old analysis holds offsets into the old text, so it has to go along with it; the next
    // request or publication makes a new one.
    document.analysis.reset();
    // Each change moves the due time back, so a run of quick edits ends in one publication after
    // the typing pauses. A hover in between does not wait: it has the analysis made on the spot.
    document.publish_at = now + kQuietTime;
  } else if (method == "textDocument/didClose") {
    const auto found = documents_.find(params.at("textDocument").at("uri").get<std::string>());
    if (found == documents_.end()) return;
    // Taken out before the erase, which destroys the document that holds it.
    const std::string uri = found->second.uri;
    documents_.erase(found);
    // An empty list clears the problems the editor still shows for the closed document.
    Send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
  } else if (method == "initialized") {
    // The first question to the client waits for this notification rather than following the
    // initialize reply directly, and is put only to clients that said they can answer it.
    if (asks_configuration_) AskForConfiguration();
  } else if (method == "workspace/didChangeConfiguration") {
    // Settings pushed with the notification are taken as they are; a client
    // that sends none is asked for them.
    const json settings = params.is_object() && params.contains("settings") ? params["settings"] : json();
    if (settings.is_object() && settings.contains("quorrin")) {
      ApplySettings(settings["quorrin"], now);
    } else if (asks_configuration_) {
      AskForConfiguration();
    }
  }
  // $/cancelRequest, $/setTrace and the rest need nothing.
}

// Takes the folders from the client's options, builds the analyzer and reports what the server can
// do. The capabilities listed here must match the methods dispatched in Request.
json LanguageServer::Initialize(const json& params) {
  const json options = params.is_object() && params.contains("initializationOptions")
                           ? params["initializationOptions"]
                           : json::object();
  const std::string program_folder = OptionalText(options, "programFolder");
  if (!program_folder.empty()) settings_.program_folder = std::filesystem::path(program_folder);
  settings_.game_folder = OptionalText(options, "gameFolder");
  analyzer_ = std::make_unique<DialogueAnalyzer>(settings_);
  const json::json_pointer asks("/capabilities/workspace/configuration");
  // Looking up the whole path with contains() gives false when some level of it is missing, so the
  // value is read only where it exists.
  asks_configuration_ = params.contains(asks) && params[asks].is_boolean() && params[asks].get<bool>();
  // Set after the analyzer is built: if building it throws, the server stays uninitialized and
  // later handlers cannot meet a null analyzer.
  initialized_ = true;
  // Sync kind 1 asks for the whole text with each change, which the didChange handling relies on.
  // The utf-16 encoding matches the way DocumentText counts columns.
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"renameProvider", {{"prepareProvider", true}}},
            {"completionProvider", {{"triggerCharacters", json::array({"{", ",", " "})}}},
            {"foldingRangeProvider", true},
            {"documentSymbolProvider", true}}},
          {"serverInfo", {{"name", "quorrin-lsp"}, {"version", QUORRIN_VERSION}}}};
}

// Gives a reference into the table of open documents, good until that entry is erased or replaced.
// An unknown URI ends the request with an error instead of opening anything.
LanguageServer::Document& LanguageServer::DocumentOf(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const auto found = documents_.find(uri);
  if (found == documents_.end()) throw RequestError{kRequestFailed, "The document is not open: " + uri};
  return found->second;
}

// Makes the analysis on first use and keeps it, so several requests on an unchanged text cost one
// reading. The reference holds until the analysis is reset, which happens on a change of text or
// settings.
const DocumentAnalysis& LanguageServer::AnalysisOf(Document& document) {
  if (document.analysis) return *document.analysis;
  try {
    document.analysis = analyzer_->Analyze(document.file, *document.text);
  } catch (...) {
    // Whatever the text holds, the server goes on: the document then has
    // no records, and says why.
    document.analysis = DocumentAnalysis{};
    document.analysis->file = document.file;
    // The one problem is placed on the first line, which exists even in an empty text. The
    // fallback is cached as well, so a text that fails is not tried again on each request.
    document.analysis->diagnostics.push_back(
        {document.text->LineSpan(0), DiagnosticSeverity::kError, "The dialogue could not be read."});
  }
  return *document.analysis;
}

// Missing or wrongly typed members throw here and come back as invalid parameters; positions out
// of range are moved to the nearest end by OffsetOf.
std::size_t LanguageServer::OffsetOfPosition(const Document& document, const json& params) const {
  const json& position = params.at("position");
  return document.text->OffsetOf({position.at("line").get<int>(), position.at("character").get<int>()});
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
  // Built anew for each hover from the document's folder, so it is not kept between requests. It
  // must outlive the HoverAt call, which only gets a pointer to it.
  const SubjectNames names(DialogueFiles::Beside(document.file));
  HoverSources sources;
  sources.names = &names;
  sources.program_texts = &analyzer_->program_texts();
  // A null archive comes with its reason in speech_unavailable, which the hover text passes on.
  sources.speech_archive = analyzer_->SpeechArchive(sources.speech_unavailable);
  const auto answer = HoverAt(analysis, OffsetOfPosition(document, params), sources);
  if (!answer) return nullptr;
  return {{"contents", {{"kind", "plaintext"}, {"value", Wire(answer->text)}}},
          {"range", RangeOf(document, answer->span)}};
}

json LanguageServer::Definition(const json& params) {
  Document& document = DocumentOf(params);
  const DocumentAnalysis& analysis = AnalysisOf(document);
  const auto target = DefinitionAt(analysis, OffsetOfPosition(document, params));
  if (!target) return nullptr;
  // A target with a record index lies in this document; a negative index means a place in the
  // script instead.
  if (target->record >= 0) {
    return {{"uri", document.uri},
            {"range", RangeOf(document, analysis.records[static_cast<std::size_t>(target->record)].span)}};
  }
  // Start and end are the same, so the editor gets a point at the beginning of the script line and
  // not a stretch of text.
  const json at = {{"line", target->script_line}, {"character", 0}};
  return {{"uri", UriOfFile(analysis.script_file)}, {"range", {{"start", at}, {"end", at}}}};
}

json LanguageServer::Symbols(const json& params) {
  Document& document = DocumentOf(params);
  const auto symbols = DocumentSymbols(AnalysisOf(document));
  // Held in a std::function so that the lambda can call itself for the children. It captures by
  // reference and is used only within this call.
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

json LanguageServer::References(const json& params) {
  Document& document = DocumentOf(params);
  const DocumentAnalysis& analysis = AnalysisOf(document);
  const auto place = LineNumberAt(analysis, OffsetOfPosition(document, params));
  json locations = json::array();
  // No line number under the cursor gives an empty list, not null.
  if (!place) return locations;
  auto add = [&](TextSpan span) {
    locations.push_back({{"uri", document.uri}, {"range", RangeOf(document, span)}});
  };
  const json::json_pointer declaration("/context/includeDeclaration");
  const bool with_declaration =
      params.contains(declaration) && params[declaration].is_boolean() && params[declaration].get<bool>();
  // The line's own number counts as its declaration and is listed only when the client asks for it
  // explicitly.
  if (with_declaration) {
    for (const TextSpan& span : OwnNumbersOf(analysis, place->number)) add(span);
  }
  for (const LineReference& reference : LineReferences(analysis)) {
    if (reference.target == place->number) add(reference.span);
  }
  // The script is compiled: its lines are given by number, as the script
  // listings and the execution log count them.
  for (const ScriptOpening& opening : analysis.script_openings) {
    if (opening.line != place->number) continue;
    locations.push_back({{"uri", UriOfFile(analysis.script_file)},
                         {"range",
                          {{"start", {{"line", opening.script_line}, {"character", 0}}},
                           {"end", {{"line", opening.script_line}, {"character", 0}}}}}});
  }
  return locations;
}

// Tells the editor in advance whether a rename can start here. Null refuses it; otherwise the
// number under the cursor is marked and offered as the text to edit.
json LanguageServer::PrepareRename(const json& params) {
  Document& document = DocumentOf(params);
  const auto place = LineNumberAt(AnalysisOf(document), OffsetOfPosition(document, params));
  if (!place) return nullptr;
  return {{"range", RangeOf(document, place->span)}, {"placeholder", IntToStr(place->number)}};
}

// All the checks come before the first edit is built, so a refused rename changes nothing. The
// edits are only sent back, and the text here stays as it is until the editor reports the change.
json LanguageServer::Rename(const json& params) {
  Document& document = DocumentOf(params);
  const DocumentAnalysis& analysis = AnalysisOf(document);
  const auto place = LineNumberAt(analysis, OffsetOfPosition(document, params));
  if (!place)
    throw RequestError{kRequestFailed,
                       "Only a line number can be renamed: a line's own number or a link to it."};
  const std::string new_name = params.at("newName").get<std::string>();
  const auto number = TryStrToInt(new_name);
  // Writing the number out again and comparing it accepts just one spelling: "007" is read as 7,
  // comes back as "7" and is refused. The edits insert new_name as typed, so it has to be in that
  // form.
  if (!number || *number <= 0 || IntToStr(*number) != new_name) {
    throw RequestError{kRequestFailed,
                       "A line number is a whole number above 0: '" + new_name + "' is not one."};
  }
  // Keeping the same number is let through, as the line found would be the one being renamed. A
  // number in use elsewhere would make links to it ambiguous.
  if (*number != place->number && analysis.FindLine(*number) >= 0) {
    throw RequestError{kRequestFailed, "The dialogue has a line " + new_name + " already."};
  }
  // Openings live in the script file, and the edits below reach only this document, so one opening
  // is enough to refuse.
  for (const ScriptOpening& opening : analysis.script_openings) {
    if (opening.line != place->number) continue;
    throw RequestError{kRequestFailed,
                       "Line " + std::to_string(place->number) + " is opened by the script " +
                           analysis.script_file.filename().string() + " at script line " +
                           std::to_string(opening.script_line) +
                           ", which cannot be changed here: renaming it would leave the script "
                           "opening a line that is not there."};
  }
  json edits = json::array();
  auto edit = [&](TextSpan span) {
    edits.push_back({{"range", RangeOf(document, span)}, {"newText", new_name}});
  };
  // The line's own number and the references to it are changed in one answer; leaving out either
  // would break the links between them.
  for (const TextSpan& span : OwnNumbersOf(analysis, place->number)) edit(span);
  for (const LineReference& reference : LineReferences(analysis)) {
    if (reference.target == place->number) edit(reference.span);
  }
  return {{"changes", {{document.uri, std::move(edits)}}}};
}

json LanguageServer::Completion(const json& params) {
  Document& document = DocumentOf(params);
  const auto answer = CompletionAt(AnalysisOf(document), *document.text, OffsetOfPosition(document, params));
  json items = json::array();
  if (!answer) return items;
  // Shared by all the choices: whichever is picked replaces the same stretch of text.
  const json range = RangeOf(document, answer->replace);
  int order = 0;
  for (const CompletionChoice& choice : answer->choices) {
    json item = {{"label", Wire(choice.label)},
                 {"kind", choice.line_number ? kCompletionKindReference : kCompletionKindKeyword},
                 {"detail", Wire(choice.detail)},
                 {"sortText", IntToStr(100000 + order++)},
                 {"textEdit", {{"range", range}, {"newText", Wire(choice.label)}}}};
    if (!choice.documentation.empty())
      item["documentation"] = {{"kind", "plaintext"}, {"value", Wire(choice.documentation)}};
    items.push_back(std::move(item));
  }
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

json LanguageServer::Folding(const json& params) {
  Document& document = DocumentOf(params);
  json ranges = json::array();
  // The folds come as line numbers from the helper, so no conversion from byte offsets is needed.
  for (const FoldedLines& fold : FoldingRanges(AnalysisOf(document), *document.text)) {
    ranges.push_back({{"startLine", fold.first}, {"endLine", fold.last}, {"kind", "region"}});
  }
  return ranges;
}

void LanguageServer::AskForConfiguration() {
  // The id is remembered before the request goes out, so that Answered can recognize the reply
  // even if it comes during the send.
  const int id = ++last_request_id_;
  configuration_requests_.insert(id);
  // The explicit array keeps the inner braces an object in a list of one; the single entry is what
  // Answered later takes as the front of the result.
  Send({{"jsonrpc", "2.0"},
        {"id", id},
        {"method", "workspace/configuration"},
        {"params", {{"items", json::array({{{"section", "quorrin"}}})}}}});
}

void LanguageServer::Answered(const json& id, const json& message, TimePoint now) {
  // Erasing doubles as the check: it gives 0 for an id that was not asked or was answered already,
  // and such a reply is ignored. An error reply also uses up the id but leaves the settings alone.
  if (!id.is_number_integer() || configuration_requests_.erase(id.get<int>()) == 0) return;
  const auto result = message.find("result");
  if (result == message.end() || !result->is_array() || result->empty()) return;
  ApplySettings(result->front(), now);
}

void LanguageServer::ApplySettings(const json& settings, TimePoint now) {
  if (!settings.is_object() || !initialized_) return;
  // Starts from the current settings, so a key that is absent or no string keeps its value. An
  // empty string does count as a value and replaces the old folder.
  AnalyzerSettings changed = settings_;
  if (const auto found = settings.find("programFolder"); found != settings.end() && found->is_string())
    changed.program_folder = std::filesystem::path(found->get<std::string>());
  if (const auto found = settings.find("gameFolder"); found != settings.end() && found->is_string())
    changed.game_folder = found->get<std::string>();
  // Without a difference the analyzer and the analyses are kept, which spares a full reading when
  // a client reports unrelated changes.
  if (changed.program_folder == settings_.program_folder && changed.game_folder == settings_.game_folder)
    return;
  settings_ = changed;
  analyzer_ = std::make_unique<DialogueAnalyzer>(settings_);
  // Every open document is read again with the new folders.
  for (auto& [uri, document] : documents_) {
    // These results came from the old folders. Dropping them and making each document due now
    // refreshes the shown problems without waiting for an edit.
    document.analysis.reset();
    document.publish_at = now;
  }
}

void LanguageServer::Publish(Document& document) {
  // Cleared before the work starts, so the document is not due again until an edit, a reopening or
  // new settings set another time.
  document.publish_at.reset();
  json diagnostics = json::array();
  for (const DocumentDiagnostic& diagnostic : AnalysisOf(document).diagnostics) {
    diagnostics.push_back({{"range", RangeOf(document, diagnostic.span)},
                           {"severity", static_cast<int>(diagnostic.severity)},
                           {"source", "quorrin"},
                           {"message", Wire(diagnostic.message)}});
  }
  // The version tells the editor which state of the text the ranges belong to.
  Send({{"jsonrpc", "2.0"},
        {"method", "textDocument/publishDiagnostics"},
        {"params", {{"uri", document.uri}, {"version", document.version}, {"diagnostics", diagnostics}}}});
}

// The earliest due time among the open documents, or nothing when none is waiting. Whoever runs
// the server can wait for input until then and call PublishDue.
std::optional<LanguageServer::TimePoint> LanguageServer::NextPublication() const {
  std::optional<TimePoint> next;
  for (const auto& [uri, document] : documents_) {
    if (document.publish_at && (!next || *document.publish_at < *next)) next = document.publish_at;
  }
  return next;
}

void LanguageServer::PublishDue(TimePoint now) {
  for (auto& [uri, document] : documents_) {
    // A time equal to now counts as due, so waking exactly at NextPublication's time publishes.
    // Publish changes the document but not the table, which keeps this loop valid.
    if (document.publish_at && *document.publish_at <= now) Publish(document);
  }
}

}  // namespace quorrin
