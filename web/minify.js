// Minifies the game's scripts with terser, as the web build makes them:
//
//   node minify.js TERSER-MODULE SCRIPT OUT            the game's script, SCRIPT into OUT
//   node minify.js TERSER-MODULE --page PAGE OUT       the page's inline scripts, PAGE into OUT
//
// In the game's script every name is shortened, those of its top level too, but the ones the page
// and a person at the browser's console use: `Module`, the page's object, `FS`, the files, and the
// game's own exported functions (`_boingy_...`, called as `_boingy_back()`). In the page only the
// names inside its functions are: its top level is the window's. The page's marks (@SIZES@, filled
// by seal-site) stay as they are.
'use strict';

const fs = require('fs');
const args = process.argv.slice(2);
const usage = () => {
  console.error('usage: node minify.js TERSER-MODULE [--page] IN OUT');
  process.exit(2);
};
if (args.length < 2) usage();
const { minify } = require(args[0]);
const fail = (file) => (error) => {
  console.error(`minify.js: ${file}: ${error.message || error}${error.line ? ` (line ${error.line})` : ''}`);
  process.exit(1);
};

async function script(file, out) {
  const code = fs.readFileSync(file, 'utf8');
  const kept = new Set(['Module', 'FS']);
  for (const match of code.matchAll(/\b_boingy_[A-Za-z0-9_]+\b/g)) kept.add(match[0]);
  // Every browser that runs the game's wasm (its exceptions) reads ES2020.
  const result = await minify(code, { ecma: 2020, toplevel: true, compress: { passes: 2 }, mangle: { reserved: [...kept] } });
  fs.writeFileSync(out, result.code);
}

async function page(file, out) {
  const text = fs.readFileSync(file, 'utf8');
  const parts = text.split(/(<script>[\s\S]*?<\/script>)/);
  for (let i = 1; i < parts.length; i += 2) {
    // A mark is not JavaScript: it stands in as a name no script has, and comes back after.
    const code = parts[i].slice('<script>'.length, -'</script>'.length).replace(/@([A-Z]+)@/g, '__boingy_mark_$1__');
    const result = await minify(code, { compress: true, mangle: true });
    if (result.code.includes('</script')) throw new Error('a script would end the page\'s script early');
    parts[i] = `<script>${result.code.replace(/__boingy_mark_([A-Z]+)__/g, '@$1@')}</script>`;
  }
  fs.writeFileSync(out, parts.join(''));
}

if (args[1] === '--page') {
  if (args.length !== 4) usage();
  page(args[2], args[3]).catch(fail(args[2]));
} else {
  if (args.length !== 3) usage();
  script(args[1], args[2]).catch(fail(args[1]));
}
