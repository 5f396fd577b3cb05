#!/usr/bin/env python3
"""A static file server on 127.0.0.1 for the page (make web-serve), also used by the tests.

serve.py DIR [PORT] serves DIR until interrupted and prints the address to open, and nothing
else. As a module, PageServer(root, extra) serves root, and the paths in extra (URL path ->
file) beside it.

A file is sent compressed where the build made it so (NAME.br, NAME.gz beside it, no older
than the file itself) and the client takes that encoding (Accept-Encoding): Brotli first,
then gzip; otherwise as it is.
"""
import email.utils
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

    def accepted(self):
        """The encodings the client takes (a q of 0 refuses one)."""
        taken = set()
        for part in self.headers.get('Accept-Encoding', '').split(','):
            name, _, params = part.strip().partition(';')
            q = params.strip()
            if q.startswith('q='):
                try:
                    if float(q[2:]) == 0:
                        continue
                except ValueError:
                    continue
            taken.add(name.strip().lower())
        return taken

    def send_head(self):
        self.vary = False
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split('?', 1)[0].endswith('/'):
            path = os.path.join(path, 'index.html')
        if not os.path.isfile(path):
            return super().send_head()
        taken = self.accepted()
        for encoding, suffix in (('br', '.br'), ('gzip', '.gz')):
            packed = path + suffix
            if (encoding in taken or '*' in taken) and os.path.isfile(packed) \
                    and os.path.getmtime(packed) >= os.path.getmtime(path):
                f = open(packed, 'rb')
                size = os.fstat(f.fileno()).st_size
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', encoding)
                self.send_header('Content-Length', str(size))
                self.send_header('Vary', 'Accept-Encoding')
                self.send_header('Last-Modified', email.utils.formatdate(os.path.getmtime(path), usegmt=True))
                self.end_headers()
                return f
        self.vary = os.path.isfile(path + '.gz') or os.path.isfile(path + '.br')
        return super().send_head()

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        if getattr(self, 'vary', False):
            self.send_header('Vary', 'Accept-Encoding')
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
