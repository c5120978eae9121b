// node vsix_loads.js FOLDER: loads the main module of the extension unpacked
// in FOLDER, with a stand-in for the editor's API, so that every module it
// needs at run time has to come from the package itself.
'use strict';
const Module = require('module');
const path = require('path');

const folder = path.resolve(process.argv[2]);
// The language client extends a few of the editor's classes when it loads;
// any name of the stand-in is an empty class.
const editorApi = new Proxy({}, { get: (names, name) => (names[name] ??= class {}) });
const realLoad = Module._load;
Module._load = function (request, ...rest) {
  if (request === 'vscode') return editorApi;
  return realLoad.call(this, request, ...rest);
};
const manifest = require(path.join(folder, 'package.json'));
const main = require(path.join(folder, manifest.main));
if (typeof main.activate !== 'function' || typeof main.deactivate !== 'function') {
  console.error(`${manifest.main} exports no activate and deactivate`);
  process.exit(1);
}
