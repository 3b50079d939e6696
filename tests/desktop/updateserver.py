"""An update server for the desktop suite: plain HTTP on 127.0.0.1 only, serving what a journey
routes under its paths, and a publisher that signs the list of an update's files with an Ed25519
key made by the openssl tool, as the real publisher signs a release."""

import base64
import hashlib
import http.server
import os
import subprocess
import threading


class UpdateServer:
    """Serves `routes` (path -> bytes); any other path is 404. A journey may change the routes
    while the server runs: each request reads them afresh."""

    def __init__(self):
        self.routes = {}
        self.requests = []
        lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                with lock:
                    server.requests.append(self.path)
                    body = server.routes.get(self.path)
                if body is None:
                    self.send_error(404, "Not Found")
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def host(self):
        return "127.0.0.1:%d" % self.httpd.server_address[1]

    def requested(self, path):
        return path in list(self.requests)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Publisher:
    """The publisher's Ed25519 key pair in `folder`: signs a list as the release tooling does."""

    def __init__(self, folder):
        self.folder = folder
        self.key = os.path.join(folder, "publisher.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", self.key], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        der = subprocess.run(["openssl", "pkey", "-in", self.key, "-pubout", "-outform", "DER"], check=True,
                             stdout=subprocess.PIPE).stdout
        # The raw key is the last 32 bytes of its SubjectPublicKeyInfo.
        self.public_key = base64.b64encode(der[-32:]).decode()

    def sign(self, data):
        path = os.path.join(self.folder, "signed.txt")
        with open(path, "wb") as f:
            f.write(data)
        raw = subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", self.key, "-in", path], check=True,
                             stdout=subprocess.PIPE).stdout
        return base64.b64encode(raw) + b"\n"


def release_list(version, files):
    """newVersionFiles.txt: the version line, then one "<sha256>  <name>" line per file."""
    lines = ["version %s\n" % version]
    lines += ["%s  %s\n" % (hashlib.sha256(data).hexdigest(), name) for name, data in files]
    return "".join(lines).encode()
