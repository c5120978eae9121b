// The extension: the language client for quorrin-lsp on .dlg files, and the
// commands that hand the open dialogue to the desktop program and to
// `quorrin-cli explore`.

import { ChildProcess, spawn } from 'child_process';
import * as fs from 'fs';
import * as os from 'os';
import * as path from 'path';
import * as vscode from 'vscode';
import {
  ConfigurationParams,
  DidChangeConfigurationNotification,
  LanguageClient,
  LanguageClientOptions,
  ServerOptions,
  TransportKind,
} from 'vscode-languageclient/node';

import { defaultProgramFolder, exploreArguments, findProgram, Folders, resolveSettingPath } from './programs';

const kSection = 'quorrin';

// The settings that name a program, with the program they name by default.
type ProgramSetting = 'serverPath' | 'desktopPath' | 'cliPath';
const kProgramDefaults: Record<ProgramSetting, string> = {
  serverPath: 'quorrin-lsp',
  desktopPath: 'quorrin',
  cliPath: 'quorrin-cli',
};

let client: LanguageClient | undefined;
let output: vscode.OutputChannel | undefined;
let exploring: ChildProcess | undefined;

// The workspace folder settings' relative paths count from: the one holding
// `scope`, else the first one.
function baseFolder(scope?: vscode.Uri): string | undefined {
  const folder = (scope && vscode.workspace.getWorkspaceFolder(scope)) ?? vscode.workspace.workspaceFolders?.[0];
  return folder?.uri.fsPath;
}

function programSetting(setting: ProgramSetting, scope?: vscode.Uri): string {
  const value = vscode.workspace.getConfiguration(kSection, scope).get<string>(setting, kProgramDefaults[setting]);
  return value.trim() === '' ? kProgramDefaults[setting] : value;
}

function folders(scope?: vscode.Uri): Folders {
  const config = vscode.workspace.getConfiguration(kSection, scope);
  const base = baseFolder(scope);
  return {
    programFolder: resolveSettingPath(config.get<string>('programFolder', ''), base, os.homedir()),
    gameFolder: resolveSettingPath(config.get<string>('gameFolder', ''), base, os.homedir()),
  };
}

// The folders as the server reads them; an empty text leaves the server's default.
function serverFolders(scope?: vscode.Uri): { programFolder: string; gameFolder: string } {
  const found = folders(scope);
  return { programFolder: found.programFolder ?? '', gameFolder: found.gameFolder ?? '' };
}

// Finds the program a setting names, or says which setting to change.
function locateProgram(setting: ProgramSetting, scope?: vscode.Uri): string | undefined {
  const name = programSetting(setting, scope);
  const found = findProgram(name, baseFolder(scope), os.homedir());
  if (found === undefined) reportMissingProgram(setting, name);
  return found;
}

function reportMissingProgram(setting: ProgramSetting, name: string): void {
  const where = path.basename(name) === name ? 'it is not on PATH' : 'there is no such file';
  const message = `Quorrin: cannot start "${name}": ${where}. Set "${kSection}.${setting}" to the ` +
    `${kProgramDefaults[setting]} program (for example build/bin/${kProgramDefaults[setting]} in a Quorrin build).`;
  void vscode.window.showErrorMessage(message, 'Open Settings').then((choice) => {
    if (choice === 'Open Settings') {
      void vscode.commands.executeCommand('workbench.action.openSettings', `${kSection}.${setting}`);
    }
  });
}

// ---------------------------------------------------------------------------
// The language client

async function startClient(): Promise<void> {
  const server = locateProgram('serverPath');
  if (server === undefined) return;
  const serverOptions: ServerOptions = { command: server, transport: TransportKind.stdio };
  // The server takes the folders as they come; it cannot know the workspace
  // folder a relative one counts from. So whether it asks for the section or
  // the client pushes it, it gets the folders resolved.
  const clientOptions: LanguageClientOptions = {
    documentSelector: [{ scheme: 'file', language: 'dlg' }],
    initializationOptions: serverFolders(),
    synchronize: { configurationSection: kSection },
    middleware: {
      workspace: {
        configuration: async (params: ConfigurationParams, token, next) => {
          const answer = await next(params, token);
          if (!Array.isArray(answer)) return answer;
          return answer.map((value: unknown, k: number) => {
            const item = params.items[k];
            if (item?.section !== kSection) return value;
            return serverFolders(item.scopeUri ? vscode.Uri.parse(item.scopeUri) : undefined);
          });
        },
        didChangeConfiguration: async () => {
          await started.sendNotification(DidChangeConfigurationNotification.type,
            { settings: { [kSection]: serverFolders() } });
        },
      },
    },
  };
  const started = new LanguageClient(kSection, 'Quorrin language server', serverOptions, clientOptions);
  client = started;
  try {
    await started.start();
  } catch (error) {
    if (client === started) client = undefined;
    const reason = error instanceof Error ? error.message : String(error);
    void vscode.window.showErrorMessage(`Quorrin: the language server ${server} did not start (${reason}). ` +
      `Check "${kSection}.serverPath".`);
  }
}

async function stopClient(): Promise<void> {
  const running = client;
  client = undefined;
  if (running !== undefined) await running.stop().catch(() => undefined);
}

// ---------------------------------------------------------------------------
// The commands

// The dialogue a command works on: the one it was given (editor title and
// context menus pass it), else the active editor's. The programs read the file
// from disk, so unsaved changes are saved first.
async function dialogueFile(uri?: vscode.Uri): Promise<string | undefined> {
  const document = uri === undefined
    ? vscode.window.activeTextEditor?.document
    : vscode.workspace.textDocuments.find((open) => open.uri.toString() === uri.toString());
  const target = uri ?? document?.uri;
  if (target === undefined) {
    void vscode.window.showErrorMessage('Quorrin: open a dialogue (.dlg) first.');
    return undefined;
  }
  if (target.scheme !== 'file') {
    void vscode.window.showErrorMessage('Quorrin: save the dialogue as a .dlg file first.');
    return undefined;
  }
  if (document?.isDirty && !(await document.save())) {
    void vscode.window.showErrorMessage(`Quorrin: ${target.fsPath} could not be saved.`);
    return undefined;
  }
  return target.fsPath;
}

function isFolder(candidate: string): boolean {
  try {
    return fs.statSync(candidate).isDirectory();
  } catch {
    return false;
  }
}

// The desktop program takes the folder it starts in as its program folder.
async function playDialogue(uri?: vscode.Uri): Promise<void> {
  const file = await dialogueFile(uri);
  if (file === undefined) return;
  const program = locateProgram('desktopPath', uri);
  if (program === undefined) return;
  let folder = folders(uri).programFolder;
  if (folder === undefined) {
    folder = defaultProgramFolder(process.env, os.tmpdir());
    fs.mkdirSync(folder, { recursive: true });
  } else if (!isFolder(folder)) {
    void vscode.window.showErrorMessage(`Quorrin: the program folder ${folder} ("${kSection}.programFolder") ` +
      'is not a folder.');
    return;
  }
  const child = spawn(program, [file], { cwd: folder, detached: true, stdio: 'ignore' });
  child.on('error', (error) => {
    void vscode.window.showErrorMessage(`Quorrin: ${program} did not start: ${error.message}`);
  });
  child.unref();
}

// Runs `quorrin-cli explore` on the dialogue, its report streamed into the
// "Quorrin" output channel. A run still going is stopped first.
async function exploreDialogue(uri?: vscode.Uri): Promise<void> {
  const file = await dialogueFile(uri);
  if (file === undefined) return;
  const program = locateProgram('cliPath', uri);
  if (program === undefined) return;
  const args = exploreArguments(file, folders(uri));
  output ??= vscode.window.createOutputChannel('Quorrin');
  const channel = output;
  if (exploring !== undefined) exploring.kill();
  channel.clear();
  channel.show(true);
  channel.appendLine([program, ...args].join(' '));

  const child = spawn(program, args, { cwd: path.dirname(file), stdio: ['ignore', 'pipe', 'pipe'] });
  exploring = child;
  // A run stopped for a newer one says nothing more.
  const write = (text: string) => {
    if (exploring === child) channel.append(text);
  };
  child.stdout.setEncoding('utf8');
  child.stderr.setEncoding('utf8');
  child.stdout.on('data', write);
  child.stderr.on('data', write);
  child.on('error', (error) => write(`${program} did not start: ${error.message}\n`));
  child.on('close', (status, signal) => {
    if (signal !== null) write(`[stopped by ${signal}]\n`);
    else if (status !== null) write(`[exit status ${status}]\n`);
    if (exploring === child) exploring = undefined;
  });
}

// ---------------------------------------------------------------------------

export async function activate(context: vscode.ExtensionContext): Promise<void> {
  context.subscriptions.push(
    vscode.commands.registerCommand('quorrin.playDialogue', playDialogue),
    vscode.commands.registerCommand('quorrin.exploreDialogue', exploreDialogue),
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (!event.affectsConfiguration(`${kSection}.serverPath`)) return;
      await stopClient();
      await startClient();
    }),
    { dispose: () => exploring?.kill() },
    { dispose: () => output?.dispose() },
  );
  await startClient();
}

export async function deactivate(): Promise<void> {
  await stopClient();
}
