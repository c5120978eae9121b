// The grammar tokenizes dialogue records as the game's reader splits them:
// seven brace fields, a slash starting a comment anywhere, records over
// several lines, codes at the start of each item.

import assert from 'node:assert/strict';
import * as fs from 'node:fs';
import * as path from 'node:path';
import { test } from 'node:test';

import * as oniguruma from 'vscode-oniguruma';
import * as textmate from 'vscode-textmate';

const kExtensionRoot = path.join(__dirname, '..', '..');

async function loadGrammar(): Promise<textmate.IGrammar> {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources: string[]) => new oniguruma.OnigScanner(sources),
      createOnigString: (text: string) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName: string) => {
      if (scopeName !== 'source.dlg') return null;
      const file = path.join(kExtensionRoot, 'syntaxes', 'dlg.tmLanguage.json');
      return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
  const grammar = await registry.loadGrammar('source.dlg');
  assert.ok(grammar, 'the grammar source.dlg loads');
  return grammar;
}

const grammarLoaded = loadGrammar();

interface Token {
  line: number;
  text: string;
  scopes: string[];
}

async function tokenize(lines: string[]): Promise<Token[]> {
  const grammar = await grammarLoaded;
  const tokens: Token[] = [];
  let state = textmate.INITIAL;
  lines.forEach((line, index) => {
    const result = grammar.tokenizeLine(line, state);
    for (const token of result.tokens) {
      tokens.push({ line: index + 1, text: line.slice(token.startIndex, token.endIndex), scopes: token.scopes });
    }
    state = result.ruleStack;
  });
  return tokens;
}

// Each expectation is a token's text (blanks around it ignored) and scopes it
// must carry; expectations are met in order, later tokens after earlier ones.
type Expectation = [text: string, ...scopes: string[]];

interface Case {
  name: string;
  lines: string[];
  expect: Expectation[];
}

const kNumber = 'meta.field.number.dlg';
const kText = 'meta.field.text.dlg';
const kFemale = 'meta.field.female-text.dlg';
const kIq = 'meta.field.minimum-iq.dlg';
const kConditions = 'meta.field.conditions.dlg';
const kLink = 'meta.field.link.dlg';
const kActions = 'meta.field.actions.dlg';
const kInteger = 'constant.numeric.integer.dlg';

const kCases: Case[] = [
  {
    name: 'an NPC line: each field has its scope, the speech sample is a number',
    lines: ['{10}{Hold there, sir?}{Hold there, madam?}{}{10}{}{lf 1 1}'],
    expect: [
      ['{', kNumber, 'punctuation.definition.field.begin.dlg'],
      ['10', kNumber, 'entity.name.function.line-number.dlg'],
      ['Hold there, sir?', kText, 'string.unquoted.text.dlg'],
      ['Hold there, madam?', kFemale, 'string.unquoted.female-text.dlg'],
      ['10', kConditions, kInteger],
      ['lf', kActions, 'keyword.other.action.dlg'],
      ['1', kActions, kInteger],
      ['1', kActions, kInteger],
      ['}', kActions, 'punctuation.definition.field.end.dlg'],
    ],
  },
  {
    name: 'an option: codes touching their numbers, ch apart, a link into the script',
    lines: ['{31}{Here, ten coppers.}{}{1}{$$10, lc1 10, ch 9}{-6}{re 5, fl 60}'],
    expect: [
      ['31', kNumber, 'entity.name.function.line-number.dlg'],
      ['1', kIq, 'constant.numeric.integer.minimum-iq.dlg'],
      ['$$', kConditions, 'keyword.control.condition.dlg'],
      ['10', kConditions, kInteger],
      [',', kConditions, 'punctuation.separator.comma.dlg'],
      ['lc', kConditions, 'keyword.control.condition.dlg'],
      ['1', kConditions, kInteger],
      ['ch', kConditions, 'keyword.control.condition.dlg'],
      ['-6', kLink, 'variable.other.link.dlg'],
      ['re', kActions, 'keyword.other.action.dlg'],
      ['5', kActions, kInteger],
      ['fl', kActions, 'keyword.other.action.dlg'],
      ['60', kActions, kInteger],
    ],
  },
  {
    name: 'a record over three lines, with comments between fields and inside one',
    lines: [
      '{32}{Maud, was it?}   // {braces} in a comment are no field',
      '{}{1}{lf 1 1, // the rest of the line is left out',
      're 55}{39}{}',
    ],
    expect: [
      ['32', kNumber],
      ['Maud, was it?', kText],
      ['/ {braces} in a comment are no field', 'comment.line.dlg'],
      ['1', kIq, 'constant.numeric.integer.minimum-iq.dlg'],
      ['lf', kConditions, 'keyword.control.condition.dlg'],
      ['/ the rest of the line is left out', kConditions, 'comment.line.dlg'],
      ['re', kConditions, 'keyword.control.condition.dlg'],
      ['55', kConditions, kInteger],
      ['39', kLink, 'variable.other.link.dlg'],
      ['}', kLink, 'punctuation.definition.field.end.dlg'],
      ['{', kActions, 'punctuation.definition.field.begin.dlg'],
      ['}', kActions, 'punctuation.definition.field.end.dlg'],
    ],
  },
  {
    name: 'a slash in a text comments out the rest of the line, braces too',
    lines: ['{40}{Kettles and/or hinges}{}{}', '{}{}{}{}'],
    expect: [
      ['Kettles and', kText, 'string.unquoted.text.dlg'],
      ['or hinges}{}{}', kText, 'comment.line.dlg'],
      ['{', kText, 'invalid.illegal.stray-brace.dlg'],
      ['}', kText, 'punctuation.definition.field.end.dlg'],
    ],
  },
  {
    name: "generic lines, the player's name, a gender number and text outside a record",
    lines: [
      '{20}{G:}{}{}{}{}{}',
      "{21}{I'm @PCNAME@.}{0}{1}{me 1}{30}{}",
      'stray {22}{E:}{}{1}{}{0}{}',
    ],
    expect: [
      ['G:', kText, 'support.constant.generic-code.dlg'],
      ["I'm", kText, 'string.unquoted.text.dlg'],
      ['@PCNAME@', kText, 'variable.language.player-name.dlg'],
      ['0', kFemale, 'constant.numeric.integer.gender.dlg'],
      ['me', kConditions, 'keyword.control.condition.dlg'],
      ['stray', 'invalid.illegal.outside-record.dlg'],
      ['22', kNumber, 'entity.name.function.line-number.dlg'],
      ['E:', kText, 'support.constant.generic-code.dlg'],
    ],
  },
  {
    name: 'unknown codes and words where a number belongs are marked',
    lines: ['{1x}{Hi}{}{1}{gg 12 1, rex 3}{ten}{set 1, fl7}'],
    expect: [
      ['1x', kNumber, 'invalid.illegal.not-a-number.dlg'],
      ['gg', kConditions, 'invalid.illegal.unknown-code.dlg'],
      ['rex', kConditions, 'invalid.illegal.unknown-code.dlg'],
      ['ten', kLink, 'invalid.illegal.not-a-number.dlg'],
      ['set', kActions, 'invalid.illegal.unknown-code.dlg'],
      ['fl7', kActions, 'invalid.illegal.unknown-code.dlg'],
    ],
  },
];

function describe(tokens: Token[]): string {
  return tokens.map((token) => `  ${token.line}: ${JSON.stringify(token.text)} ${token.scopes.join(' ')}`).join('\n');
}

for (const testCase of kCases) {
  test(testCase.name, async () => {
    const tokens = await tokenize(testCase.lines);
    let next = 0;
    for (const [text, ...scopes] of testCase.expect) {
      const at = tokens.findIndex((token, k) => k >= next && token.text.trim() === text);
      assert.ok(at >= 0, `no token ${JSON.stringify(text)} after token ${next}; tokens:\n${describe(tokens)}`);
      for (const scope of scopes) {
        assert.ok(tokens[at].scopes.includes(scope),
          `${JSON.stringify(text)} (line ${tokens[at].line}) lacks ${scope}: ${tokens[at].scopes.join(' ')}`);
      }
      next = at + 1;
    }
  });
}

test('the demo dialogues have no invalid token', async () => {
  const folder = path.join(kExtensionRoot, '..', '..', 'demo', 'game', 'dlg');
  for (const name of fs.readdirSync(folder).filter((file) => file.endsWith('.dlg'))) {
    const lines = fs.readFileSync(path.join(folder, name), 'latin1').split(/\r?\n/);
    const invalid = (await tokenize(lines)).filter((token) => token.scopes.some((s) => s.startsWith('invalid.')));
    assert.deepEqual(invalid, [], `${name} has invalid tokens`);
  }
});
