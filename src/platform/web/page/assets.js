// The page's binary files, the font and the WebAssembly: fetched from beside the page, or,
// in the page made into one file (rootfind.html), read from the page itself, where each is a
// <script type="application/octet-stream" id="asset-NAME"> holding its bytes in base64.

const kTypes = { '.wasm': 'application/wasm' };

function inlineBytes(name) {
  const element = globalThis.document?.getElementById(`asset-${name}`);
  if (!element) return null;
  const text = atob(element.textContent.replace(/\s+/g, ''));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// A Response for the named file, as fetch gives it (what WebAssembly.compileStreaming takes).
export function assetResponse(name) {
  const bytes = inlineBytes(name);
  if (!bytes) return fetch(new URL(name, document.baseURI));
  const type = kTypes[name.slice(name.lastIndexOf('.'))] || 'application/octet-stream';
  return Promise.resolve(new Response(bytes, { headers: { 'Content-Type': type } }));
}

export async function assetBytes(name) {
  return new Uint8Array(await (await assetResponse(name)).arrayBuffer());
}
