// The extension's wiring, run under plain Node: the editor's API and the
// language client are stand-ins that record what the extension asks of them;
// the programs it starts are small shell scripts standing in for quorrin,
// quorrin-cli and quorrin-lsp.

import assert from 'node:assert/strict';
import * as fs from 'node:fs';
import Module from 'node:module';
import * as os from 'node:os';
import * as path from 'node:path';
import { afterEach, beforeEach, test } from 'node:test';

const kExtensionRoot = path.join(__dirname, '..', '..');
const kManifest = JSON.parse(fs.readFileSync(path.join(kExtensionRoot, 'package.json'), 'utf8'));
const kDeclared: Record<string, { default: unknown }> = kManifest.contributes.configuration.properties;

// ---------------------------------------------------------------------------
// Stand-ins

interface FakeUri {
  scheme: string;
  fsPath: string;
  toString(): string;
}

function fileUri(file: string): FakeUri {
  return { scheme: 'file', fsPath: file, toString: () => `file://${file}` };
}

interface FakeDocument {
  uri: FakeUri;
  isDirty: boolean;
  save(): Promise<boolean>;
}

class FakeChannel {
  text = '';
  constructor(readonly name: string) {}
  append(value: string): void { this.text += value; }
  appendLine(value: string): void { this.text += `${value}\n`; }
  clear(): void { this.text = ''; }
  show(): void {}
  dispose(): void {}
}

interface Editor {
  settings: Record<string, string>;
  workspace: string;
  commands: Map<string, (...args: unknown[]) => unknown>;
  errors: string[];
  channels: FakeChannel[];
  documents: FakeDocument[];
  clients: { serverOptions: any; clientOptions: any; notifications: { method: string; params: unknown }[] }[];
}

let editor: Editor;

const fakeVscode = {
  Uri: { parse: (text: string) => fileUri(text.replace(/^file:\/\//, '')) },
  workspace: {
    get workspaceFolders() { return [{ uri: fileUri(editor.workspace) }]; },
    getWorkspaceFolder: (uri: FakeUri) =>
      uri.fsPath.startsWith(editor.workspace + path.sep) ? { uri: fileUri(editor.workspace) } : undefined,
    get textDocuments() { return editor.documents; },
    // Like the editor: a value set, else the manifest's default. A setting the
    // manifest does not declare fails the test.
    getConfiguration: (section: string) => ({
      get: (key: string) => {
        const name = `${section}.${key}`;
        assert.ok(name in kDeclared, `the extension reads ${name}, which package.json does not declare`);
        return editor.settings[name] ?? kDeclared[name].default;
      },
    }),
    onDidChangeConfiguration: () => ({ dispose() {} }),
  },
  window: {
    activeTextEditor: undefined,
    showErrorMessage: (message: string) => {
      editor.errors.push(message);
      return Promise.resolve(undefined);
    },
    createOutputChannel: (name: string) => {
      const channel = new FakeChannel(name);
      editor.channels.push(channel);
      return channel;
    },
  },
  commands: {
    registerCommand: (id: string, run: (...args: unknown[]) => unknown) => {
      editor.commands.set(id, run);
      return { dispose() {} };
    },
    executeCommand: () => Promise.resolve(undefined),
  },
};

class FakeLanguageClient {
  constructor(_id: string, _name: string, serverOptions: unknown, clientOptions: unknown) {
    editor.clients.push({ serverOptions, clientOptions, notifications: [] });
  }
  sendNotification(type: { method: string }, params: unknown): Promise<void> {
    editor.clients.at(-1)!.notifications.push({ method: type.method, params });
    return Promise.resolve();
  }
  start(): Promise<void> { return Promise.resolve(); }
  stop(): Promise<void> { return Promise.resolve(); }
}

const moduleLoader = Module as unknown as { _load: (request: string, ...rest: unknown[]) => unknown };
const realLoad = moduleLoader._load;
moduleLoader._load = function (request: string, ...rest: unknown[]) {
  if (request === 'vscode') return fakeVscode;
  if (request === 'vscode-languageclient/node') {
    return {
      LanguageClient: FakeLanguageClient,
      TransportKind: { stdio: 0, ipc: 1, pipe: 2, socket: 3 },
      DidChangeConfigurationNotification: { type: { method: 'workspace/didChangeConfiguration' } },
    };
  }
  return realLoad.call(this, request, ...rest);
};
// eslint-disable-next-line @typescript-eslint/no-require-imports
const extension = require('../extension') as typeof import('../extension');

// ---------------------------------------------------------------------------

let scratch: string;
const savedEnv = { ...process.env };

beforeEach(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quorrin-vscode-'));
  editor = {
    settings: {},
    workspace: path.join(scratch, 'mod folder'),
    commands: new Map(),
    errors: [],
    channels: [],
    documents: [],
    clients: [],
  };
  fs.mkdirSync(editor.workspace);
});

afterEach(async () => {
  await extension.deactivate();
  process.env = { ...savedEnv };
  fs.rmSync(scratch, { recursive: true, force: true });
});

function writeScript(file: string, body: string): string {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, `#!/bin/sh\n${body}\n`, { mode: 0o755 });
  return file;
}

// A dialogue in the workspace, open in the editor with unsaved changes. Its
// name would mean something to a shell.
function openDialogue(): { uri: FakeUri; saved: () => boolean } {
  const file = path.join(editor.workspace, 'dlg', "01207Maud's $HOME line.dlg");
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, '{10}{Hold there!}{Hold there!}{}{}{}{}\n');
  let saved = false;
  const document: FakeDocument = {
    uri: fileUri(file),
    isDirty: true,
    save: () => {
      saved = true;
      return Promise.resolve(true);
    },
  };
  editor.documents.push(document);
  return { uri: document.uri, saved: () => saved };
}

async function activate(): Promise<void> {
  await extension.activate({ subscriptions: [] } as never);
}

async function waitFor(what: string, done: () => boolean): Promise<void> {
  for (let k = 0; k < 500 && !done(); ++k) await new Promise((resolve) => setTimeout(resolve, 20));
  assert.ok(done(), `waited in vain for ${what}`);
}

test('activation registers each command the manifest lists, and only those', async () => {
  writeScript(path.join(scratch, 'bin', 'quorrin-lsp'), 'exit 0');
  process.env.PATH = path.join(scratch, 'bin');
  await activate();
  const listed = kManifest.contributes.commands.map((command: { command: string }) => command.command);
  assert.deepEqual([...editor.commands.keys()].sort(), [...listed].sort());
});

test('the server starts from the settings, folders resolved from the workspace', async () => {
  const server = writeScript(path.join(editor.workspace, 'tools', 'quorrin-lsp'), 'exit 0');
  editor.settings['quorrin.serverPath'] = 'tools/quorrin-lsp';
  editor.settings['quorrin.programFolder'] = 'program';
  editor.settings['quorrin.gameFolder'] = '~/Morvane';
  await activate();

  assert.equal(editor.clients.length, 1);
  const { serverOptions, clientOptions } = editor.clients[0];
  assert.deepEqual(serverOptions, { command: server, transport: 0 });
  assert.deepEqual(clientOptions.documentSelector, [{ scheme: 'file', language: 'dlg' }]);
  assert.equal(clientOptions.synchronize.configurationSection, 'quorrin');
  const folders = { programFolder: path.join(editor.workspace, 'program'), gameFolder: path.join(os.homedir(), 'Morvane') };
  assert.deepEqual(clientOptions.initializationOptions, folders);

  // Asked for the section, or told of a change, the server gets the same
  // folders; other sections pass as they are.
  const asked = { items: [{ section: 'quorrin' }, { section: 'files' }] };
  const answer = await clientOptions.middleware.workspace.configuration(asked, undefined,
    () => [{ serverPath: 'tools/quorrin-lsp', programFolder: 'program', gameFolder: '~/Morvane' }, { x: 1 }]);
  assert.deepEqual(answer, [folders, { x: 1 }]);
  await clientOptions.middleware.workspace.didChangeConfiguration(['quorrin'], () => {
    assert.fail('the settings as they are are not pushed');
  });
  assert.deepEqual(editor.clients[0].notifications,
    [{ method: 'workspace/didChangeConfiguration', params: { settings: { quorrin: folders } } }]);
});

test('a server that cannot be found is reported with the setting to change', async () => {
  const cases = [
    { setting: undefined, named: '"quorrin-lsp": it is not on PATH' },
    { setting: 'build/bin/quorrin-lsp', named: '"build/bin/quorrin-lsp": there is no such file' },
  ];
  process.env.PATH = path.join(scratch, 'empty');
  for (const { setting, named } of cases) {
    editor.errors = [];
    if (setting !== undefined) editor.settings['quorrin.serverPath'] = setting;
    await activate();
    assert.equal(editor.clients.length, 0);
    assert.equal(editor.errors.length, 1);
    assert.ok(editor.errors[0].includes(named), editor.errors[0]);
    assert.ok(editor.errors[0].includes('Set "quorrin.serverPath"'), editor.errors[0]);
  }
});

test('Explore saves the dialogue and streams quorrin-cli\'s report into the Quorrin channel',
  { skip: process.platform === 'win32' }, async () => {
    editor.settings['quorrin.serverPath'] = writeScript(path.join(scratch, 'bin', 'quorrin-lsp'), 'exit 0');
    editor.settings['quorrin.cliPath'] = writeScript(path.join(scratch, 'bin', 'quorrin-cli'),
      'for word in "$@"; do echo "word: $word"; done\necho "a note on stderr" >&2\nexit 1');
    editor.settings['quorrin.programFolder'] = path.join(scratch, 'program folder');
    const dialogue = openDialogue();
    await activate();

    await editor.commands.get('quorrin.exploreDialogue')!(dialogue.uri);
    assert.ok(dialogue.saved(), 'the dialogue is saved before quorrin-cli reads it');
    const channel = editor.channels.find((candidate) => candidate.name === 'Quorrin');
    assert.ok(channel, 'an output channel named Quorrin');
    await waitFor('the end of quorrin-cli', () => channel.text.includes('[exit status'));
    const lines = channel.text.split('\n').slice(1);
    assert.deepEqual(lines.filter((line) => line.startsWith('word: ')), [
      'word: --program-folder', `word: ${path.join(scratch, 'program folder')}`, 'word: explore',
      `word: ${dialogue.uri.fsPath}`,
    ]);
    assert.ok(lines.includes('a note on stderr'));
    assert.ok(lines.includes('[exit status 1]'));
    assert.deepEqual(editor.errors, []);
  });

test('Play starts the desktop program on the dialogue in the program folder',
  { skip: process.platform === 'win32' }, async () => {
    process.env.XDG_STATE_HOME = path.join(scratch, 'state');
    editor.settings['quorrin.serverPath'] = writeScript(path.join(scratch, 'bin', 'quorrin-lsp'), 'exit 0');
    const record = path.join(scratch, 'played');
    editor.settings['quorrin.desktopPath'] = writeScript(path.join(scratch, 'bin', 'quorrin'),
      `{ pwd; for word in "$@"; do echo "$word"; done; } > '${record}.part' && mv '${record}.part' '${record}'`);
    const dialogue = openDialogue();
    await activate();

    // Without a program folder set, the programs' own default.
    const cases = [
      { programFolder: path.join(scratch, 'program folder'), startsIn: path.join(scratch, 'program folder') },
      { programFolder: '', startsIn: path.join(scratch, 'state', 'quorrin') },
    ];
    fs.mkdirSync(cases[0].programFolder);
    for (const { programFolder, startsIn } of cases) {
      fs.rmSync(record, { force: true });
      editor.settings['quorrin.programFolder'] = programFolder;
      await editor.commands.get('quorrin.playDialogue')!(dialogue.uri);
      await waitFor('the desktop program', () => fs.existsSync(record));
      assert.deepEqual(fs.readFileSync(record, 'utf8').split('\n'), [startsIn, dialogue.uri.fsPath, '']);
    }
    assert.ok(dialogue.saved());
    assert.deepEqual(editor.errors, []);
  });
