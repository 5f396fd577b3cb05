#!/usr/bin/env python3
"""A static file server on 127.0.0.1 for the page (make web-serve), also used by the tests.

serve.py DIR [PORT] serves DIR until interrupted and prints the address to open. As a module,
PageServer(root, extra) serves root, and the paths in extra (URL path -> file) beside it.
"""
import functools
import http.server
import os
import sys
import threading

TYPES = {'.js': 'text/javascript', '.wasm': 'application/wasm', '.bin': 'application/octet-stream',
         '.html': 'text/html; charset=utf-8'}


class Handler(http.server.SimpleHTTPRequestHandler):
    extra = {}
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def translate_path(self, path):
        clean = path.split('?', 1)[0].split('#', 1)[0]
        if clean in self.extra:
            return self.extra[clean]
        return super().translate_path(path)

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, *args):
        pass


class PageServer:
    """Serves root on 127.0.0.1 at a free port in a thread of its own until stop()."""

    def __init__(self, root, extra=None):
        handler = type('PageHandler', (Handler,), {'extra': dict(extra or {})})
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(handler, directory=root))
        self.url = f'http://127.0.0.1:{self.httpd.server_address[1]}'
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8437
    if not os.path.isfile(os.path.join(root, 'index.html')):
        sys.exit(f'serve.py: no index.html in {root}: run make web first')
    handler = functools.partial(Handler, directory=root)
    try:
        httpd = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    except OSError:  # the port is taken: any free one
        httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    print(f'rootfind: open http://127.0.0.1:{httpd.server_address[1]}/ (Ctrl-C stops the server)', flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
