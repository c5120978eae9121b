#!/usr/bin/env python3
"""A client of quorrin-lsp: runs the server as a child process and drives it
through scripted sessions over its standard input and output, as an editor
would, checking every answer.

Usage: lsp_session_test.py PATH/TO/quorrin-lsp

The workspace is made in a temporary folder: a game folder with a broken
dialogue in dlg/ and the flag names in semes/, and an empty program folder
(so messages.scp comes from QUORRIN_DATA_DIR, never from the user's own).
"""

import json
import os
import queue
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

SERVER = None

# Waiting for an answer that never comes ends the test instead of hanging
# it; nothing is measured.
NO_ANSWER = 60

# The dialogue as first opened, one record a line after a comment line.
# Line 3 asks for an intelligence of 0, line 4 (NPC line 20) has no female
# text, line 5 links to a line that does not exist, line 6 (NPC line 30) is
# reached by nothing. Line 5 holds a character beyond the Basic Multilingual
# Plane: columns after it count it twice.
BROKEN = (
    "// A small dialogue with mistakes\n"
    "{10}{Hello there.}{Hello there.}{}{}{}{}\n"
    "{11}{Open the gate.}{}{1}{gf 21 1, gf21 0}{20}{}\n"
    "{12}{Goodbye.}{}{0}{}{0}{re 5, fl 20}\n"
    "{20}{The gate is open.}{}{}{}{}{}\n"
    "{21}{Merci, tr\u00e8s bien \U0001F600!}{}{1}{}{99}{}\n"
    "{30}{Nobody comes here.}{Nobody comes here.}{}{}{}{}\n"
)
# The link of line 5 mended, and the text of line 2 changed.
MENDED = BROKEN.replace("{99}", "{10}").replace("Hello there.}{Hello", "Good day.}{Good day")


def utf16_column(line, index):
    """The protocol's column of the character at `index` of a str."""
    return len(line[:index].encode("utf-16-le")) // 2


def field_range(text, line_number, field):
    """The range of field `field` (from 1) of the record on a line: its text,
    or its two braces when it is empty."""
    line = text.split("\n")[line_number]
    start = -1
    for _ in range(field):
        start = line.index("{", start + 1)
    end = line.index("}", start)
    if end == start + 1:
        first, last = start, end + 1
    else:
        first, last = start + 1, end
    return {
        "start": {"line": line_number, "character": utf16_column(line, first)},
        "end": {"line": line_number, "character": utf16_column(line, last)},
    }


def apply_edits(text, edits):
    """The text with the protocol's text edits made, from the last one back."""
    lines = text.split("\n")

    def index(position):
        line = lines[position["line"]]
        units = 0
        for i, character in enumerate(line):
            if units >= position["character"]:
                return sum(len(l) + 1 for l in lines[: position["line"]]) + i
            units += len(character.encode("utf-16-le")) // 2
        return sum(len(l) + 1 for l in lines[: position["line"]]) + len(line)

    for edit in sorted(edits, key=lambda e: (e["range"]["start"]["line"], e["range"]["start"]["character"]),
                       reverse=True):
        start, end = index(edit["range"]["start"]), index(edit["range"]["end"])
        text = text[:start] + edit["newText"] + text[end:]
    return text


def position_of(text, line_number, needle, offset=0):
    line = text.split("\n")[line_number]
    return {"line": line_number, "character": utf16_column(line, line.index(needle) + offset)}


class Server:
    """quorrin-lsp as a child process, with a thread reading its messages."""

    def __init__(self, env):
        self.process = subprocess.Popen(
            [SERVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env
        )
        self.messages = queue.Queue()
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.process.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.rstrip(b"\r\n")
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value.strip())
            body = out.read(length)
            self.messages.put(json.loads(body.decode("utf-8")))

    def send_raw(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode("utf-8")
        self.send_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def request(self, method, params=None):
        """Sends a request and answers its response; the notifications that
        come before it are kept for expect_diagnostics."""
        request_id = self.next_id
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": request_id, "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)
        return self.wait_for(lambda m: m.get("id") == request_id and "method" not in m)

    def wait_for(self, wanted):
        self.pending = getattr(self, "pending", [])
        for i, message in enumerate(self.pending):
            if wanted(message):
                return self.pending.pop(i)
        while True:
            message = self.messages.get(timeout=NO_ANSWER)
            if message is None:
                raise AssertionError("the server closed its output")
            if wanted(message):
                return message
            self.pending.append(message)

    def expect_diagnostics(self, uri, version):
        """The diagnostics published for the document at `version` (earlier
        versions' publications are skipped)."""
        message = self.wait_for(
            lambda m: m.get("method") == "textDocument/publishDiagnostics"
            and m["params"]["uri"] == uri
            and m["params"].get("version") == version
        )
        return message["params"]["diagnostics"]

    def finish(self):
        """Closes the server's input and answers its exit status."""
        self.process.stdin.close()
        return self.process.wait(timeout=NO_ANSWER)


class LanguageServerSession(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = Path(self.folder.name)
        (root / "game" / "dlg").mkdir(parents=True)
        (root / "game" / "semes").mkdir()
        (root / "program").mkdir()
        (root / "game" / "semes" / "globalflags.mes").write_bytes(
            b"{20}{The mill wheel turns}\r\n{21}{Thornwick Lock: Maud opened the upper gate}\r\n"
        )
        self.dialogue = root / "game" / "dlg" / "broken.dlg"
        self.dialogue.write_text(BROKEN, encoding="utf-8")
        self.uri = self.dialogue.as_uri()
        self.program = str(root / "program")
        env = dict(os.environ)
        self.server = Server(env)

    def tearDown(self):
        process = self.server.process
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stdin.close()
        process.stdout.close()
        self.folder.cleanup()

    def initialize(self):
        answer = self.server.request(
            "initialize",
            {
                "processId": None,
                "rootUri": None,
                "capabilities": {},
                "initializationOptions": {"programFolder": self.program},
            },
        )
        self.server.notify("initialized", {})
        return answer

    def open(self, text, version=1):
        self.server.notify(
            "textDocument/didOpen",
            {"textDocument": {"uri": self.uri, "languageId": "dlg", "version": version, "text": text}},
        )

    def at(self, position):
        return {"textDocument": {"uri": self.uri}, "position": position}

    def test_scripted_session(self):
        server = self.server
        capabilities = self.initialize()["result"]["capabilities"]
        self.assertEqual(capabilities["textDocumentSync"]["change"], 1)
        self.assertTrue(capabilities["textDocumentSync"]["openClose"])
        for provider in ("hoverProvider", "definitionProvider", "documentSymbolProvider"):
            self.assertTrue(capabilities[provider], provider)

        # Diagnostics on open: each on its record's line, over its field.
        self.open(BROKEN)
        found = server.expect_diagnostics(self.uri, 1)
        summary = sorted((d["range"]["start"]["line"], d["severity"], d["message"]) for d in found)
        self.assertEqual(
            summary,
            [
                (3, 1, "Player option 12 asks for an intelligence of 0: write 1 or more, or -n for at most n."),
                (4, 1, "NPC line 20 has no text for a female player character."),
                (5, 1, "Player option 21 links to line 99, which does not exist."),
                (6, 2, "NPC line 30 is never reached: no option links to it and the script does not "
                       "open the dialogue there."),
            ],
        )
        ranges = {d["range"]["start"]["line"]: d["range"] for d in found}
        self.assertEqual(ranges[3], field_range(BROKEN, 3, 4))
        self.assertEqual(ranges[4], field_range(BROKEN, 4, 3))
        self.assertEqual(ranges[5], field_range(BROKEN, 5, 6))  # past the wide character
        self.assertEqual(ranges[6], field_range(BROKEN, 6, 1))

        # A burst of changes: the last text is the one diagnosed.
        for version, text in ((2, BROKEN.replace("{0}{}{0}", "{0}{}{-1}")), (3, MENDED)):
            server.notify(
                "textDocument/didChange",
                {"textDocument": {"uri": self.uri, "version": version}, "contentChanges": [{"text": text}]},
            )
        # A request in the burst is answered from the text as changed.
        hover = server.request("textDocument/hover", self.at(position_of(MENDED, 5, "{10}", 1)))
        self.assertEqual(hover["result"]["contents"]["value"], "Line 10: Good day.")
        found = server.expect_diagnostics(self.uri, 3)
        self.assertEqual(
            sorted(d["range"]["start"]["line"] for d in found), [3, 4, 6],
            "the mended link is no longer reported",
        )

        # Hover over condition items, with the flag's name from the name file.
        hover = server.request("textDocument/hover", self.at(position_of(MENDED, 2, "gf 21 1", 3)))
        self.assertEqual(
            hover["result"]["contents"]["value"],
            "gf 21 1: Global Flag 21 (Thornwick Lock: Maud opened the upper gate) equals 1",
        )
        self.assertEqual(hover["result"]["range"]["start"], position_of(MENDED, 2, "gf 21 1"))
        hover = server.request("textDocument/hover", self.at(position_of(MENDED, 2, "gf21 0", 1)))
        self.assertEqual(
            hover["result"]["contents"]["value"],
            "gf 21 0: Global Flag 21 (Thornwick Lock: Maud opened the upper gate) equals 0",
        )
        # Over an action item, an "fl N" and a link: the target line.
        hover = server.request("textDocument/hover", self.at(position_of(MENDED, 3, "re 5")))
        self.assertEqual(hover["result"]["contents"]["value"], "re 5: NPC reaction +5")
        hover = server.request("textDocument/hover", self.at(position_of(MENDED, 3, "fl 20", 4)))
        self.assertEqual(
            hover["result"]["contents"]["value"],
            "fl 20: present line 20 without options\nLine 20: The gate is open.",
        )
        hover = server.request("textDocument/hover", self.at(position_of(MENDED, 2, "{20}", 2)))
        self.assertEqual(hover["result"]["contents"]["value"], "Line 20: The gate is open.")
        # Over a line's text there is nothing to say.
        hover = server.request("textDocument/hover", self.at(position_of(MENDED, 4, "gate")))
        self.assertIsNone(hover["result"])

        # Definition of a link and of an "fl N": the record of line 20.
        line_20 = {"start": {"line": 4, "character": 0},
                   "end": {"line": 4, "character": len("{20}{The gate is open.}{}{}{}{}{}")}}
        for place in (position_of(MENDED, 2, "{20}", 1), position_of(MENDED, 3, "fl 20")):
            answer = server.request("textDocument/definition", self.at(place))
            self.assertEqual(answer["result"], {"uri": self.uri, "range": line_20}, place)
        answer = server.request("textDocument/definition", self.at(position_of(MENDED, 2, "gf 21 1")))
        self.assertIsNone(answer["result"])

        # Symbols: NPC lines with their options as children.
        symbols = server.request("textDocument/documentSymbol", {"textDocument": {"uri": self.uri}})["result"]
        outline = [(s["name"], [c["name"] for c in s["children"]]) for s in symbols]
        self.assertEqual(
            outline,
            [
                ("10: Good day.", ["11: Open the gate.", "12: Goodbye."]),
                ("20: The gate is open.", ["21: Merci, tr\u00e8s bien ?!"]),
                ("30: Nobody comes here.", []),
            ],
        )
        self.assertEqual(symbols[0]["range"]["start"], {"line": 1, "character": 0})
        self.assertEqual(symbols[0]["range"]["end"]["line"], 3, "an NPC line's range holds its options")
        self.assertEqual(symbols[0]["selectionRange"], field_range(MENDED, 1, 1))

        # References to line 20 from its own number: the number itself, the
        # link of option 11 and the "fl 20" of option 12.
        on_20 = self.at(position_of(MENDED, 4, "{20}", 1))
        answer = server.request("textDocument/references", dict(on_20, context={"includeDeclaration": True}))
        self.assertEqual(
            sorted((r["range"]["start"]["line"], r["range"]["start"]["character"]) for r in answer["result"]),
            [(2, MENDED.split("\n")[2].index("{20}") + 1), (3, MENDED.split("\n")[3].index("fl 20") + 3), (4, 1)],
        )
        answer = server.request("textDocument/references", dict(on_20, context={"includeDeclaration": False}))
        self.assertEqual(len(answer["result"]), 2)

        # Renaming line 20, from its number or from a link to it; a number
        # taken by another line or no number at all is refused.
        prepared = server.request("textDocument/prepareRename", on_20)["result"]
        self.assertEqual(prepared["placeholder"], "20")
        self.assertIsNone(server.request("textDocument/prepareRename", self.at(position_of(MENDED, 4, "gate")))
                          ["result"])
        renamed = server.request("textDocument/rename", dict(on_20, newName="25"))["result"]
        self.assertEqual(
            apply_edits(MENDED, renamed["changes"][self.uri]),
            MENDED.replace("{20}", "{25}").replace("fl 20", "fl 25"),
        )
        on_link_to_10 = self.at(position_of(MENDED, 5, "{10}", 1))
        renamed = server.request("textDocument/rename", dict(on_link_to_10, newName="15"))["result"]
        self.assertEqual(apply_edits(MENDED, renamed["changes"][self.uri]), MENDED.replace("{10}", "{15}"))
        for taken in ("11", "x", "-4", "0"):
            answer = server.request("textDocument/rename", dict(on_20, newName=taken))
            self.assertEqual(answer["error"]["code"], -32803, taken)

        # Completion: condition codes in a conditions field, NPC lines in a link.
        answer = server.request("textDocument/completion", self.at(position_of(MENDED, 2, "gf 21 1")))["result"]
        items = {item["label"]: item for item in answer["items"]}
        self.assertIn("gf", items)
        self.assertEqual(items["$$"]["detail"], "$$ N, $$ -N")
        self.assertIn("For example $$ 50", items["$$"]["documentation"]["value"])
        self.assertEqual(items["gf"]["textEdit"]["range"]["start"], position_of(MENDED, 2, "gf 21 1"))
        answer = server.request("textDocument/completion", self.at(position_of(MENDED, 2, "{20}", 2)))["result"]
        self.assertEqual(
            [(item["label"], item["detail"]) for item in answer["items"]],
            [("10", "Good day."), ("20", "The gate is open."), ("30", "Nobody comes here.")],
        )
        self.assertEqual(answer["items"][0]["textEdit"]["range"]["start"], position_of(MENDED, 2, "{20}", 1))

        # Folding: each NPC line with its options.
        folds = server.request("textDocument/foldingRange", {"textDocument": {"uri": self.uri}})["result"]
        self.assertEqual([(f["startLine"], f["endLine"]) for f in folds], [(1, 3), (4, 5)])

        # Robustness: a request about a document that is not open, an unknown
        # method, a message that is not JSON, a frame without a length, a
        # document that is no dialogue at all. The server answers and goes on.
        other = {"textDocument": {"uri": self.uri + ".missing"}, "position": {"line": 0, "character": 0}}
        answer = server.request("textDocument/hover", other)
        self.assertEqual(answer["error"]["code"], -32803)
        self.assertEqual(server.request("quorrin/noSuchThing", {})["error"]["code"], -32601)
        server.send_raw(b"Content-Length: 9\r\n\r\n{not json")
        self.assertEqual(server.wait_for(lambda m: "error" in m and m["id"] is None)["error"]["code"], -32700)
        server.send_raw(b"Content-Type: x\r\n\r\n")
        self.assertEqual(server.wait_for(lambda m: "error" in m and m["id"] is None)["error"]["code"], -32700)
        for version, text in ((4, "}}}{{{/{\x00\n{1}{" * 50), (5, "{" * 7 + "}" * 7), (6, "{1}{2}{3}")):
            server.notify(
                "textDocument/didChange",
                {"textDocument": {"uri": self.uri, "version": version}, "contentChanges": [{"text": text}]},
            )
            server.expect_diagnostics(self.uri, version)
            answer = server.request("textDocument/documentSymbol", {"textDocument": {"uri": self.uri}})
            self.assertIn("result", answer)

        # Closing clears the document's diagnostics; it is unknown after.
        server.notify("textDocument/didClose", {"textDocument": {"uri": self.uri}})
        cleared = server.wait_for(
            lambda m: m.get("method") == "textDocument/publishDiagnostics"
            and "version" not in m["params"]
            and not m["params"]["diagnostics"]
        )
        self.assertEqual(cleared["params"]["uri"], self.uri)
        answer = server.request("textDocument/documentSymbol", {"textDocument": {"uri": self.uri}})
        self.assertEqual(answer["error"]["code"], -32803)

        self.assertIsNone(server.request("shutdown")["result"])
        server.notify("exit", None)
        self.assertEqual(server.process.wait(timeout=NO_ANSWER), 0)

    def test_settings_come_from_the_editor_and_change_with_it(self):
        """A client that answers workspace/configuration is asked for the
        section "quorrin"; its program folder's messages.scp then gives the
        texts, and a change of the settings reads the document again."""
        server = self.server
        mine = Path(self.folder.name) / "mine"
        mine.mkdir()
        installed = Path(os.environ["QUORRIN_DATA_DIR"]) / "messages.scp"
        (mine / "messages.scp").write_bytes(
            installed.read_bytes().replace(b"which does not exist.", b"which is missing.")
        )
        server.request(
            "initialize",
            {"processId": None, "rootUri": None, "capabilities": {"workspace": {"configuration": True}},
             "initializationOptions": {"programFolder": self.program}},
        )
        server.notify("initialized", {})
        asked = server.wait_for(lambda m: m.get("method") == "workspace/configuration")
        self.assertEqual(asked["params"], {"items": [{"section": "quorrin"}]})

        def link_report():
            found = server.expect_diagnostics(self.uri, 1)
            return [d["message"] for d in found if "99" in d["message"]]

        self.open(BROKEN)
        self.assertEqual(link_report(), ["Player option 21 links to line 99, which does not exist."])
        server.send({"jsonrpc": "2.0", "id": asked["id"], "result": [{"programFolder": str(mine)}]})
        self.assertEqual(link_report(), ["Player option 21 links to line 99, which is missing."])
        # Settings pushed with the change notification are taken as they are...
        server.notify("workspace/didChangeConfiguration", {"settings": {"quorrin": {"programFolder": self.program}}})
        self.assertEqual(link_report(), ["Player option 21 links to line 99, which does not exist."])
        # ...and without them the server asks.
        server.notify("workspace/didChangeConfiguration", {"settings": None})
        asked = server.wait_for(lambda m: m.get("method") == "workspace/configuration")
        server.send({"jsonrpc": "2.0", "id": asked["id"], "result": [None]})
        self.assertIsNone(server.request("shutdown")["result"])
        server.notify("exit", None)
        self.assertEqual(server.process.wait(timeout=NO_ANSWER), 0)

    def test_exit_without_shutdown_ends_with_status_1(self):
        self.initialize()
        self.server.notify("exit", None)
        self.assertEqual(self.server.process.wait(timeout=NO_ANSWER), 1)

    def test_requests_before_initialize_are_refused(self):
        answer = self.server.request("textDocument/documentSymbol", {"textDocument": {"uri": self.uri}})
        self.assertEqual(answer["error"]["code"], -32002)
        self.initialize()
        self.assertIsNone(self.server.request("shutdown")["result"])
        # After shutdown only exit is awaited; the end of input ends the server too.
        self.assertEqual(self.server.request("textDocument/hover", self.at({"line": 0, "character": 0}))
                         ["error"]["code"], -32600)
        self.assertEqual(self.server.finish(), 1)


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    unittest.main(verbosity=2)
