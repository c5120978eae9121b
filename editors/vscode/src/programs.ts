// Where the Quorrin programs and folders are, from the extension's settings.
// Nothing here talks to the editor, so it runs the same under plain Node.

import * as fs from 'fs';
import * as path from 'path';

// A setting's path with a leading "~" made the home folder and a relative one
// made to count from `base` (the workspace folder). Empty: undefined.
export function resolveSettingPath(value: string | undefined, base: string | undefined,
                                   home: string): string | undefined {
  const text = (value ?? '').trim();
  if (text === '') return undefined;
  let expanded = text;
  if (text === '~') expanded = home;
  else if (text.startsWith('~/') || text.startsWith('~\\')) expanded = path.join(home, text.slice(2));
  if (path.isAbsolute(expanded) || base === undefined) return expanded;
  return path.resolve(base, expanded);
}

function isFile(candidate: string): boolean {
  try {
    return fs.statSync(candidate).isFile();
  } catch {
    return false;
  }
}

// The program a setting names: a bare name is looked for on PATH (with the
// PATHEXT endings on Windows), anything with a folder in it is a path to the
// program itself. Undefined when there is no such file.
export function findProgram(setting: string, base: string | undefined, home: string,
                            env: NodeJS.ProcessEnv = process.env,
                            platform: NodeJS.Platform = process.platform): string | undefined {
  const name = setting.trim();
  if (name === '') return undefined;
  const endings = platform === 'win32'
    ? ['', ...(env.PATHEXT ?? '.EXE;.CMD;.BAT;.COM').split(';').filter((ending) => ending !== '')]
    : [''];
  const hasFolder = name.includes('/') || (platform === 'win32' && name.includes('\\')) || name.startsWith('~');
  if (hasFolder) {
    const file = resolveSettingPath(name, base, home);
    return file === undefined ? undefined : endings.map((ending) => file + ending).find(isFile);
  }
  const folders = (env.PATH ?? '').split(path.delimiter).filter((folder) => folder !== '');
  for (const folder of folders) {
    const found = endings.map((ending) => path.join(folder, name + ending)).find(isFile);
    if (found !== undefined) return found;
  }
  return undefined;
}

// The program folder the programs use when none is given: $XDG_STATE_HOME/quorrin,
// else ~/.local/state/quorrin, else one in the temporary folder.
export function defaultProgramFolder(env: NodeJS.ProcessEnv, temporary: string): string {
  if (env.XDG_STATE_HOME) return path.join(env.XDG_STATE_HOME, 'quorrin');
  if (env.HOME) return path.join(env.HOME, '.local', 'state', 'quorrin');
  return path.join(temporary, 'quorrin');
}

export interface Folders {
  programFolder?: string;
  gameFolder?: string;
}

// The arguments of `quorrin-cli explore` on one dialogue: the folders go
// before the subcommand, as the program's own options.
export function exploreArguments(file: string, folders: Folders): string[] {
  const args: string[] = [];
  if (folders.programFolder !== undefined) args.push('--program-folder', folders.programFolder);
  if (folders.gameFolder !== undefined) args.push('--game-folder', folders.gameFolder);
  args.push('explore', file);
  return args;
}
