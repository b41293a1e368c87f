#!/usr/bin/python3
"""HTTPS server on 127.0.0.1 for the online tests.

Makes its own certificate authority and certificates with openssl in the
working folder, then listens on three ports of 127.0.0.1:
  good        certificate for IP 127.0.0.1, signed by the test authority
  selfSigned  certificate for IP 127.0.0.1, signed by itself
  wrongName   certificate for "wrong.example", signed by the test authority
and writes {"good": port, ...} to ports.json.

Answers come from routes.json (read at every request): path -> {"status",
"body_file", "mode", "location", "content_type"}; mode is "normal",
"truncate" (announces more bytes than it sends), "stall" (sends nothing),
"trickle" (150 bytes a second). Unknown paths get a 404 HTML page. Every
request is appended to requests.log as "<port> <path> <Host header>".

It stops after --max-requests requests, after --lifetime seconds, or when
the process that started it is gone.
"""

import argparse
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import threading
import time

OPENSSL = "/usr/bin/openssl"
EC = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]


def run(*args):
    subprocess.run([OPENSSL, *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    def path(name):
        return os.path.join(folder, name)

    run("req", "-x509", *EC, "-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2",
        "-subj", "/CN=Thud Test Authority",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")

    for name, alt in (("good", "IP:127.0.0.1"), ("wrongName", "DNS:wrong.example")):
        with open(path(name + ".ext"), "w") as ext:
            ext.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\n" % alt)
        run("req", *EC, "-keyout", path(name + ".key"), "-out", path(name + ".csr"), "-subj", "/CN=" + name)
        run("x509", "-req", "-in", path(name + ".csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
            "-CAcreateserial", "-out", path(name + ".pem"), "-days", "2", "-extfile", path(name + ".ext"))

    run("req", "-x509", *EC, "-keyout", path("selfSigned.key"), "-out", path("selfSigned.pem"), "-days", "2",
        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1")


class State:
    lock = threading.Lock()
    requests = 0
    folder = ""
    max_requests = 0
    done = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    timeout = 30

    def log_message(self, *args):
        pass

    def record(self):
        with State.lock:
            State.requests += 1
            if State.requests >= State.max_requests:
                State.done.set()
            with open(os.path.join(State.folder, "requests.log"), "a") as log:
                log.write("%d %s %s\n" % (self.server.server_address[1], self.path, self.headers.get("Host", "")))

    def routes(self):
        try:
            with open(os.path.join(State.folder, "routes.json")) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def do_GET(self):
        # The route is read before the request is logged: a test that sees
        # the request in the log may change the routes without racing it.
        route = self.routes().get(self.path)
        self.record()

        if route is None:
            self.answer(404, b"<html><body>Not found</body></html>", "text/html")
            return

        body = b""
        if route.get("body_file") and os.path.exists(route["body_file"]):
            with open(route["body_file"], "rb") as f:
                body = f.read()

        mode = route.get("mode", "normal")
        status = int(route.get("status", 200))
        content_type = route.get("content_type", "application/json")

        if mode == "stall":
            self.wait_for(10.0)
            return

        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if route.get("location"):
            self.send_header("Location", route["location"])

        if mode == "trickle":
            self.send_header("Content-Length", "100000")
            self.end_headers()
            end = time.monotonic() + 20.0
            while time.monotonic() < end and not State.done.is_set():
                try:
                    self.wfile.write(b" ")
                    self.wfile.flush()
                except OSError:
                    return
                time.sleep(1.0 / 150)
            return

        announced = len(body) + (1000 if mode == "truncate" else 0)
        self.send_header("Content-Length", str(announced))
        self.end_headers()
        try:
            self.wfile.write(body)
            self.wfile.flush()
        except OSError:
            pass

    def answer(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass

    def wait_for(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and not State.done.is_set():
            time.sleep(0.02)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass    # refused handshakes and closed connections are part of the tests


def serve(folder, name):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key"))
    server = Server(("127.0.0.1", 0), Handler)
    # The handshake runs in the request's thread, so a silent client blocks nobody.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--max-requests", type=int, default=500)
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()

    State.folder = args.folder
    State.max_requests = args.max_requests
    parent = os.getppid()

    make_certificates(args.folder)
    servers = {name: serve(args.folder, name) for name in ("good", "selfSigned", "wrongName")}

    ports = {name: server.server_address[1] for name, server in servers.items()}
    temporary = os.path.join(args.folder, "ports.json.part")
    with open(temporary, "w") as f:
        json.dump(ports, f)
    os.rename(temporary, os.path.join(args.folder, "ports.json"))

    end = time.monotonic() + args.lifetime
    while time.monotonic() < end and not State.done.is_set() and os.getppid() == parent:
        time.sleep(0.1)

    State.done.set()
    for server in servers.values():
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
