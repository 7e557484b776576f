"""Servers on 127.0.0.1 for the transfer tests. Prints the chosen port on the
first line of standard output, then serves until killed.

  loopback_servers.py http ROOT      files of ROOT; POST echoes its body
  loopback_servers.py ftp ROOT USER PASSWORD
  loopback_servers.py ftp-truncating ROOT USER PASSWORD
                                     the same, but the first file received is
                                     cut to half its size (a spoilt deposit)
  loopback_servers.py ftp-spoiling ROOT USER PASSWORD
                                     every file received is cut so
  loopback_servers.py ftp-unlisted ROOT USER PASSWORD
                                     the same, but SIZE is not understood and
                                     MLSD lists nothing
  loopback_servers.py smtp ROOT [USER PASSWORD]
                                     keeps each message as ROOT/NNNN.eml and its
                                     recipients as ROOT/NNNN.rcpt; with a user,
                                     the log-in is required
  loopback_servers.py silent         accepts connections and never answers
  loopback_servers.py basic ROOT USER PASSWORD
                                     files of ROOT to a request that carries
                                     the account in its own Authorization
                                     header; any other gets 401 without a
                                     challenge, so a client that waits for one
                                     fails; /slow/NAME answers NAME 3 s late;
                                     every request adds a line to
                                     ROOT/requests.log
  loopback_servers.py proxy ROOT USER PASSWORD
                                     an HTTP proxy that answers any address
                                     with the file of ROOT named by its path,
                                     when Proxy-Authorization carries the
                                     account (407 without a challenge
                                     otherwise); counts in ROOT/requests.log
"""
import functools
import http.server
import socket
import sys
import time


def serve_http(root):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            reply = self.headers.get("Content-Type", "").encode() + b"|" + body
            self.send_response(200)
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def do_GET(self):
            if self.path.startswith("/redirect-to-file"):
                self.send_response(302)
                self.send_header("Location", "file:///etc/passwd")
                self.end_headers()
                return
            if self.path.startswith("/redirect"):
                self.send_response(302)
                self.send_header("Location", "/hello.txt")
                self.end_headers()
                return
            super().do_GET()

        def log_message(self, *args):
            pass

    class QuietServer(http.server.ThreadingHTTPServer):
        def handle_error(self, request, client_address):
            pass  # clients that cancel a download break the pipe on purpose

    server = QuietServer(("127.0.0.1", 0), functools.partial(Handler, directory=root))
    print(server.server_address[1], flush=True)
    server.serve_forever()


def serve_with_account(root, user, password, proxy):
    import base64
    import os
    import urllib.parse
    expected = "Basic " + base64.b64encode((user + ":" + password).encode()).decode()
    header = "Proxy-Authorization" if proxy else "Authorization"
    refusal = 407 if proxy else 401

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            with open(os.path.join(root, "requests.log"), "a") as log:
                log.write(self.path + "\n")
            if self.headers.get(header, "") != expected:
                self.send_response(refusal)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            path = urllib.parse.urlsplit(self.path).path
            if path.startswith("/slow/"):
                time.sleep(3)
                path = path[len("/slow"):]
            name = os.path.join(root, os.path.basename(path))
            if not os.path.isfile(name):
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            with open(name, "rb") as source:
                body = source.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    class QuietServer(http.server.ThreadingHTTPServer):
        def handle_error(self, request, client_address):
            pass

    server = QuietServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


def serve_ftp(root, user, password, truncating=None):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    import os
    logging.disable(logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    received = []

    class TruncatingHandler(FTPHandler):
        def on_file_received(self, file):
            received.append(file)
            if len(received) == 1 or truncating == "spoiling":
                size = os.path.getsize(file)
                with open(file, "r+b") as spoilt:
                    spoilt.truncate(size // 2)

    class UnlistedHandler(FTPHandler):
        proto_cmds = {name: value for name, value in FTPHandler.proto_cmds.items() if name != "SIZE"}

        def ftp_MLSD(self, path):
            empty = os.path.join(root, ".empty")
            os.makedirs(empty, exist_ok=True)
            return FTPHandler.ftp_MLSD(self, empty)

    handler = {"truncating": TruncatingHandler, "spoiling": TruncatingHandler, "unlisted": UnlistedHandler}.get(truncating, FTPHandler)
    handler.authorizer = authorizer
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


def serve_smtp(root, user=None, password=None):
    import os
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword
    import logging
    import warnings
    logging.disable(logging.CRITICAL)
    warnings.simplefilter("ignore")  # a log-in without TLS is what the tests ask for

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            number = len([n for n in os.listdir(root) if n.endswith(".eml")])
            base = os.path.join(root, "%04d" % number)
            with open(base + ".rcpt", "w") as recipients:
                recipients.write("\n".join(envelope.rcpt_tos))
            with open(base + ".eml", "wb") as message:
                message.write(envelope.original_content or envelope.content)
            return "250 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
              and auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False)  # not handled: the server answers 535

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    options = dict(hostname="127.0.0.1", port=port)
    if user:
        options.update(authenticator=authenticator, auth_required=True, auth_require_tls=False)
    controller = Controller(Handler(), **options)
    controller.start()
    print(port, flush=True)
    while True:
        time.sleep(3600)


def serve_silent():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "http":
        serve_http(sys.argv[2])
    elif mode == "ftp":
        serve_ftp(sys.argv[2], sys.argv[3], sys.argv[4])
    elif mode == "ftp-truncating":
        serve_ftp(sys.argv[2], sys.argv[3], sys.argv[4], "truncating")
    elif mode == "ftp-spoiling":
        serve_ftp(sys.argv[2], sys.argv[3], sys.argv[4], "spoiling")
    elif mode == "ftp-unlisted":
        serve_ftp(sys.argv[2], sys.argv[3], sys.argv[4], "unlisted")
    elif mode == "smtp":
        serve_smtp(*sys.argv[2:5])
    elif mode in ("basic", "proxy"):
        serve_with_account(sys.argv[2], sys.argv[3], sys.argv[4], mode == "proxy")
    else:
        serve_silent()
