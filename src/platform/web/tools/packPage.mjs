// Two build steps on the finished page, run under Node:
//
//   node packPage.mjs one PAGE_DIR OUT.html
//     The page as one file that runs opened from disk, with no server and no network: every
//     module of the page as a data: URL in an import map (each import of a file beside it,
//     "./x.js", becomes the name "rootfind/x.js" that the map gives), the font and the
//     WebAssembly in base64 in <script type="application/octet-stream" id="asset-NAME">
//     elements, where assets.js finds them, each stylesheet of the page's own (<link
//     rel="stylesheet" href="x.css">) in a <style> element where its link was, and the font's
//     licence as a comment.
//
//   node packPage.mjs compress PATH...
//     Each file a server sends (those named, and those of each folder named), also as NAME.gz
//     (gzip, level 9) and NAME.br (Brotli, quality 11), made once here so that a server only
//     picks one.
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const kModulePrefix = 'rootfind/';
const kAssets = ['font.bin', 'rootfind.wasm'];
const kServed = /\.(html|js|css|wasm|bin)$/;

function fail(message) {
  process.stderr.write(`packPage: ${message}\n`);
  process.exit(1);
}

// A module's imports of its neighbours, static and dynamic, by the import map's names.
export function renameImports(source) {
  return source.replace(/(\bfrom\s*|\bimport\s*\(\s*|\bimport\s+)(['"])\.\/([\w.-]+\.m?js)\2/g,
    (_, before, quote, name) => `${before}${quote}${kModulePrefix}${name}${quote}`);
}

// Breaks "</script" and "<!--" so that a text can sit inside a <script> element.
function scriptSafe(text) {
  return text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
}

// Breaks "</style" so that a stylesheet can sit inside a <style> element.
function styleSafe(text) {
  return text.replace(/<\/(style)/gi, '<\\/$1');
}

export function onePage(html, modules, assets, licence, styles = {}) {
  const imports = {};
  for (const [name, source] of Object.entries(modules)) {
    imports[kModulePrefix + name] = `data:text/javascript;base64,${Buffer.from(renameImports(source)).toString('base64')}`;
  }
  const main = /<script type="module" src="(?:\.\/)?main\.js"><\/script>/;
  if (!main.test(html)) fail('index.html loads no main.js');
  let page = html
    .replace(/^\s*<link rel="(modulepreload|preload)"[^>]*>\n/gm, '')
    .replace(main, () => `<script type="importmap">${scriptSafe(JSON.stringify({ imports }))}</script>\n`
      + `<script type="module">import '${kModulePrefix}main.js';</script>`)
    .replace(/data-program="\.\/([\w.-]+\.js)"/, (_, name) => `data-program="${kModulePrefix}${name}"`)
    .replace(/<link rel="stylesheet" href="(?:\.\/)?([\w.-]+\.css)">/g, (link, name) => {
      if (!(name in styles)) fail(`index.html links ${name}, which the page has not`);
      return `<style>\n${styleSafe(styles[name]).trim()}\n</style>`;
    });
  const blobs = Object.entries(assets).map(([name, bytes]) =>
    `<script type="application/octet-stream" id="asset-${name}">${bytes.toString('base64')}</script>`).join('\n');
  if (!page.includes('</body>')) fail('index.html has no </body>');
  page = page.replace('</body>', () => `${blobs}\n</body>`);
  if (licence) page = page.replace('<html', () => `<!--\n${licence.replace(/--/g, '- -').trim()}\n-->\n<html`);
  return page;
}

function one(pageDir, out) {
  const files = readdirSync(pageDir);
  const modules = Object.fromEntries(files.filter((f) => f.endsWith('.js')).sort()
    .map((f) => [f, readFileSync(join(pageDir, f), 'utf8')]));
  const assets = Object.fromEntries(kAssets.map((f) => [f, readFileSync(join(pageDir, f))]));
  const styles = Object.fromEntries(files.filter((f) => f.endsWith('.css')).sort()
    .map((f) => [f, readFileSync(join(pageDir, f), 'utf8')]));
  const licence = files.includes('FONT-LICENSE') ? readFileSync(join(pageDir, 'FONT-LICENSE'), 'utf8') : '';
  writeFileSync(out, onePage(readFileSync(join(pageDir, 'index.html'), 'utf8'), modules, assets, licence, styles));
}

function compress(paths) {
  const files = paths.flatMap((path) => (statSync(path).isDirectory()
    ? readdirSync(path).filter((f) => kServed.test(f)).sort().map((f) => join(path, f)) : [path]));
  for (const file of files) {
    const data = readFileSync(file);
    writeFileSync(`${file}.gz`, gzipSync(data, { level: 9 }));
    writeFileSync(`${file}.br`, brotliCompressSync(data, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    }));
  }
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [mode, ...rest] = process.argv.slice(2);
  if (mode === 'one' && rest.length === 2) one(...rest);
  else if (mode === 'compress' && rest.length > 0) compress(rest);
  else fail('usage: packPage.mjs one PAGE_DIR OUT.html | compress PATH...');
}
