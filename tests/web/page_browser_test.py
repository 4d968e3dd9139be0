"""The page in headless Chromium, served by `orv serve`, driven through
window.orvPlayground as a user would use it: every example compiles without a
message and its preview shader's heights are those of the CPU evaluator, a
syntax error is shown at its line and column and fixing it brings the preview
back, a served document is reloaded when it changes on disk, and each
recompile and redraw is timed. Also: `orv serve` answers only for its files
and on loopback alone.

Run by ctest with ORV (the built command) in the environment; Debian's
chromium, chromium-driver and python3-selenium. With ORV_PAGE_SCREENSHOT set,
writes a picture of the page there."""

import http.client
import json
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import unittest
from array import array
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

ORV = os.environ["ORV"]
EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
SIZE = 256


class OrvServer:
    """`orv serve --port 0 [DOCUMENT]`, for the time of a `with`."""

    def __init__(self, *arguments):
        self.arguments = [ORV, "serve", "--port", "0", *arguments]

    def __enter__(self):
        self.process = subprocess.Popen(self.arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.match(r"Serving the page at http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.process.kill()
            raise AssertionError("orv serve said: " + line + self.process.stderr.read())
        self.port = int(match.group(1))
        self.url = f"http://127.0.0.1:{self.port}/"
        return self

    def __exit__(self, *exception):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()
        self.process.stderr.close()

    def get(self, raw_path):
        """The status and body of GET `raw_path`, sent exactly as written."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            connection.putrequest("GET", raw_path, skip_host=False, skip_accept_encoding=True)
            connection.endheaders()
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()


def start_chromium():
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    # WebGL through the system's EGL (Mesa's llvmpipe without a GPU), the
    # driver `orv --render` uses. Chromium's own SwiftShader computes pow
    # about 1e-3 off (terraces.orv.json), beyond the tolerance.
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1280,760",
                     "--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def cpu_heights(document, folder):
    """`orv --render FILE.f32 --device cpu --size 256` of the document."""
    output = Path(folder) / "heights.f32"
    subprocess.run([ORV, "--render", str(output), "--device", "cpu", "--size", str(SIZE), "--no-metadata",
                    str(document)], check=True, capture_output=True)
    heights = array("f")
    heights.frombytes(output.read_bytes())
    return heights


class PlaygroundPage:
    """The page's testing interface, window.orvPlayground."""

    def __init__(self, driver, url):
        self.driver = driver
        driver.set_script_timeout(120)
        driver.get(url)
        self.call("await window.orvPlayground.ready();")

    def call(self, body, *arguments):
        script = ("const done = arguments[arguments.length - 1];"
                  "(async () => {" + body + "})().then((value) => done({value}),"
                  " (error) => done({error: String(error && error.stack || error)}));")
        result = self.driver.execute_async_script(script, *arguments)
        if "error" in result:
            raise AssertionError("the page threw: " + result["error"])
        return result.get("value")

    def set_document(self, text):
        """The milliseconds of the recompile and redraw."""
        return self.call("return await window.orvPlayground.setDocument(arguments[0]);", text)

    def diagnostics(self):
        return self.call("return window.orvPlayground.getDiagnostics();")

    def heights(self):
        return self.call("return await window.orvPlayground.readHeights(arguments[0]);", SIZE)


class PageInChromium(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = OrvServer().__enter__()
        cls.driver = start_chromium()
        cls.page = PlaygroundPage(cls.driver, cls.server.url)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.__exit__(None, None, None)

    def test_examples_match_the_cpu_and_recompile_quickly(self):
        timings = {}
        with tempfile.TemporaryDirectory(prefix="orv-page-test-") as folder:
            for example in sorted(EXAMPLES.glob("*.orv.json")):
                with self.subTest(example=example.name):
                    text = example.read_text()
                    self.page.set_document(text)
                    self.assertEqual(self.page.diagnostics(), [])
                    gpu = self.page.heights()
                    cpu = cpu_heights(example, folder)
                    self.assertEqual(len(gpu), len(cpu))
                    spread = max(cpu) - min(cpu)
                    worst = max(abs(g - c) for g, c in zip(gpu, cpu))
                    self.assertLessEqual(worst, 1e-5 * spread, f"{example.name}: {worst} of {spread}")
                    # An edit, as typed: the text changes, the terrain does not.
                    timings[example.name] = min(self.page.set_document(text + "\n" * k) for k in range(1, 6))
        if os.environ.get("ORV_PAGE_SCREENSHOT"):
            self.page.set_document((EXAMPLES / "terrain.orv.json").read_text())
            self.driver.save_screenshot(os.environ["ORV_PAGE_SCREENSHOT"])
        report = ", ".join(f"{name.removesuffix('.orv.json')} {ms:.1f}" for name, ms in timings.items())
        print(f"\nrecompile and redraw after an edit, ms (best of 5): {report}; "
              f"median {statistics.median(timings.values()):.1f}, worst {max(timings.values()):.1f}",
              file=sys.stderr)
        # A generous bound: the figure is reported above, not held to here.
        self.assertLess(max(timings.values()), 2000)

    def test_a_syntax_error_is_shown_at_its_place_until_fixed(self):
        good = (EXAMPLES / "hills.orv.json").read_text()
        lines = good.split("\n")
        # Line 5 loses the colon after its key.
        broken_line = lines[4].replace('":', '"', 1)
        self.assertNotEqual(broken_line, lines[4])
        broken = "\n".join(lines[:4] + [broken_line] + lines[5:])
        self.page.set_document(broken)
        errors = [d for d in self.page.diagnostics() if d["severity"] == "error"]
        self.assertTrue(errors)
        self.assertEqual(errors[0]["line"], 5)
        # At the value that stands where the colon should: the line's third quote.
        third_quote = broken_line.index('"', broken_line.index('"', broken_line.index('"') + 1) + 1)
        self.assertEqual(errors[0]["column"], third_quote + 1)
        self.assertIsNone(self.page.heights())
        self.page.set_document(good)
        self.assertEqual(self.page.diagnostics(), [])
        self.assertEqual(len(self.page.heights()), SIZE * SIZE)


    def test_a_message_at_a_json_pointer_is_marked_at_its_element_line(self):
        text = (EXAMPLES / "hills.orv.json").read_text()
        misspelt = text.replace('"type": "scale2"', '"type": "scale22"', 1)
        line = misspelt[:misspelt.index('"scale22"')].count("\n") + 1
        self.page.set_document(misspelt)
        errors = [d for d in self.page.diagnostics() if d["pointer"]]
        self.assertEqual(errors[0]["pointer"], "/moduleTypes/0/modules/1/type")
        self.assertEqual(errors[0]["line"], line)
        marked = self.driver.find_elements("css selector", "#gutter .marked")
        self.assertIn(str(line), [element.text for element in marked])


class ServedDocument(unittest.TestCase):
    def test_the_page_follows_the_document_on_disk(self):
        with tempfile.TemporaryDirectory(prefix="orv-page-test-") as folder:
            document = Path(folder) / "mine.orv.json"
            document.write_text((EXAMPLES / "warp.orv.json").read_text())
            with OrvServer(str(document)) as server:
                driver = start_chromium()
                try:
                    page = PlaygroundPage(driver, server.url)
                    self.assertEqual(page.diagnostics(), [])
                    self.assertEqual(driver.find_element("id", "document").get_attribute("value"), document.read_text())
                    document.write_text('{"moduleTypes": [}')
                    deadline = time.monotonic() + 10
                    while not page.diagnostics() and time.monotonic() < deadline:
                        time.sleep(0.1)
                    self.assertEqual(page.diagnostics()[0]["line"], 1)
                finally:
                    driver.quit()


class ServeRefuses(unittest.TestCase):
    def test_only_the_page_files_and_the_document(self):
        with tempfile.TemporaryDirectory(prefix="orv-page-test-") as folder:
            document = Path(folder) / "mine.orv.json"
            document.write_text("{}")
            (Path(folder) / "secret.txt").write_text("no")
            with OrvServer(str(document)) as server:
                self.assertEqual(server.get("/"), server.get("/index.html"))
                self.assertEqual(server.get("/document.orv.json"), (200, b"{}"))
                self.assertEqual(server.get("/orv.wasm")[0], 200)
                for path in ("/../CMakeLists.txt", "/..%2fCMakeLists.txt", "/%2e%2e/%2e%2e/etc/passwd",
                             "/web/../CMakeLists.txt", "//etc/passwd", "/secret.txt", "/%2E%2E%2Fsecret.txt",
                             "/index.html/..", "/./index.html", "/index.html%00", "/pageserver.cpp",
                             "/" + str(document), "/..\\CMakeLists.txt"):
                    with self.subTest(path=path):
                        self.assertEqual(server.get(path)[0], 404)

    def test_listens_on_loopback_alone(self):
        with OrvServer() as server:
            addresses = {info[4][0] for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET)}
            for address in addresses - {"127.0.0.1"}:
                with self.subTest(address=address), self.assertRaises(OSError):
                    socket.create_connection((address, server.port), timeout=2).close()
            with socket.create_connection(("127.0.0.1", server.port), timeout=2):
                pass


if __name__ == "__main__":
    unittest.main(verbosity=2)
