"""Servers on 127.0.0.1 for the transfer tests. Prints the chosen port on the
first line of standard output, then serves until killed.

  loopback_servers.py http ROOT      files of ROOT; POST echoes its body
  loopback_servers.py ftp ROOT USER PASSWORD
  loopback_servers.py smtp ROOT [USER PASSWORD]
                                     keeps each message as ROOT/NNNN.eml and its
                                     recipients as ROOT/NNNN.rcpt; with a user,
                                     the log-in is required
  loopback_servers.py silent         accepts connections and never answers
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


def serve_ftp(root, user, password):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.disable(logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = FTPHandler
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
    elif mode == "smtp":
        serve_smtp(*sys.argv[2:5])
    else:
        serve_silent()
