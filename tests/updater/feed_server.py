#!/usr/bin/env python3
"""A loopback web server for the updater tests.

    feed_server.py FOLDER [--cert CERT --key KEY]

Listens on 127.0.0.1 on a free port, writes the port into FOLDER/port once it accepts
connections, and logs every request as one line of FOLDER/requests.log (path, User-Agent and Cache-Control,
separated by tabs). Paths:

    /files/NAME            200 with the bytes of FOLDER/files/NAME (404 when missing)
    /updates.json          the same for FOLDER/files/updates.json (the site root's feed)
    /status/CODE           that status with a short body
    /stall/NAME            200 announcing NAME's full length, sends 16 bytes, then nothing
    /stallat/N/NAME        the same after the first N bytes
    /nolength/NAME         200 with NAME's bytes and no length: the end of the body is the close
    /slow/NAME             200 announcing NAME's full length, 8192 bytes every 50 ms
    /silent                accepts the request and never answers
    /big/N                 200 with N bytes of "a"
    /hop/N/REST            302 to /hop/N-1/REST, and /hop/0/REST to /REST (root-relative)
    /to?CODE&URL           CODE (301, 302, 303, 307 or 308) with Location URL as given

With --cert and --key it speaks TLS with that certificate instead of plain HTTP.
"""

import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."

    def log_message(self, *args):
        pass

    def log_request_path(self):
        with open(os.path.join(self.folder, "requests.log"), "a") as log:
            log.write("\t".join([self.path, self.headers.get("User-Agent", ""),
                                 self.headers.get("Cache-Control", "")]) + "\n")

    def answer(self, status, body=b"", headers=None, length=None):
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def file_bytes(self, name):
        with open(os.path.join(self.folder, "files", name), "rb") as f:
            return f.read()

    def hang(self):
        # Hold the connection open until the server process is stopped.
        while True:
            time.sleep(1)

    def do_GET(self):
        self.log_request_path()
        path, _, query = self.path.partition("?")
        parts = path.strip("/").split("/")
        if path == "/updates.json":
            parts = ["files", "updates.json"]

        if parts[0] == "files" and len(parts) == 2:
            name = os.path.join(self.folder, "files", parts[1])
            if os.path.isfile(name):
                with open(name, "rb") as f:
                    self.answer(200, f.read())
            else:
                self.answer(404, b"missing")
        elif parts[0] == "status" and len(parts) == 2:
            self.answer(int(parts[1]), b"status body")
        elif parts[0] == "stall" and len(parts) == 2:
            with open(os.path.join(self.folder, "files", parts[1]), "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:16])
            self.wfile.flush()
            self.hang()
        elif parts[0] == "stallat" and len(parts) == 3:
            body = self.file_bytes(parts[2])
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:int(parts[1])])
            self.wfile.flush()
            self.hang()
        elif parts[0] == "nolength" and len(parts) == 2:
            body = self.file_bytes(parts[1])
            self.send_response(200)
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
            self.close_connection = True
        elif parts[0] == "slow" and len(parts) == 2:
            body = self.file_bytes(parts[1])
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for start in range(0, len(body), 8192):
                self.wfile.write(body[start:start + 8192])
                self.wfile.flush()
                time.sleep(0.05)
        elif parts[0] == "silent":
            self.hang()
        elif parts[0] == "big" and len(parts) == 2:
            self.answer(200, b"a" * int(parts[1]))
        elif parts[0] == "hop" and len(parts) >= 3:
            left = int(parts[1])
            rest = "/".join(parts[2:])
            target = "/" + rest if left == 0 else "/hop/%d/%s" % (left - 1, rest)
            self.answer(302, b"", {"Location": target})
        elif parts[0] == "to":
            code, _, target = query.partition("&")
            self.answer(int(code), b"", {"Location": urllib.parse.unquote(target)})
        else:
            self.answer(404, b"unknown")


def main():
    folder = sys.argv[1]
    Handler.folder = folder
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if "--cert" in sys.argv:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[sys.argv.index("--cert") + 1], sys.argv[sys.argv.index("--key") + 1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    # Written through a temporary name so the tests never read a half-written port.
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # The tests stop the server; should a test process die first, the server ends with it.
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)


if __name__ == "__main__":
    main()
