// The game's script minified (terser): node minify.js TERSER-MODULE FILE, in place.
//
// Every name is shortened, those of the script's top level too, but the ones the page and a person
// at the browser's console use: `Module`, the page's object, `FS`, the files, and the game's own
// exported functions (`_boingy_...`, called as `_boingy_back()`).
'use strict';

const fs = require('fs');
const [terserModule, file] = process.argv.slice(2);
if (!terserModule || !file) {
  console.error('usage: node minify.js TERSER-MODULE FILE');
  process.exit(2);
}
const { minify } = require(terserModule);

const code = fs.readFileSync(file, 'utf8');
const kept = new Set(['Module', 'FS']);
for (const match of code.matchAll(/\b_boingy_[A-Za-z0-9_]+\b/g)) kept.add(match[0]);

minify(code, { toplevel: true, compress: true, mangle: { reserved: [...kept] } }).then((result) => {
  fs.writeFileSync(`${file}.min`, result.code);
  fs.renameSync(`${file}.min`, file);
}, (error) => {
  console.error(`minify.js: ${file}: ${error.message || error}`);
  process.exit(1);
});
