"""Runs WGSL shaders in headless Chromium's WebGPU (Tint on SwiftShader), in
one browser session, for the WGSL target's tests.

    python3 wgslbrowser.py JOBS.json RESULTS.json

JOBS.json holds {"modules": [CODE, ...], "grids": [{"code": CODE,
"origin": [X, Y], "spacing": S, "size": N, "values": V}, ...]}. Every module is
compiled and its error messages collected; every grid's code is run as a
compute pass (its entry point "main" writes V floats per invocation, a height
and what goes with it, into binding 0, from the grid in binding 1) and the
N x N points' floats, row after row, are read back.
RESULTS.json gets {"modules": [[MESSAGE, ...], ...], "grids": [{"errors":
[MESSAGE, ...], "heights": BASE64 of little-endian float32s}, ...]}.

Exits with 2 when Chromium, ChromeDriver or selenium is missing, 3 when the
browser has no WebGPU adapter.
"""

import json
import os
import pathlib
import shutil
import sys
import tempfile

PAGE = "<!doctype html><title>wgsl</title>"

# Returns the error messages of each module, then each grid's heights.
SCRIPT = r"""
const jobs = arguments[0];
const done = arguments[arguments.length - 1];
(async () => {
  if (!navigator.gpu) return done({failure: "no navigator.gpu"});
  const adapter = await navigator.gpu.requestAdapter();
  if (!adapter) return done({failure: "no WebGPU adapter"});
  const device = await adapter.requestDevice();
  const errorsOf = async (module) => (await module.getCompilationInfo()).messages
      .filter((m) => m.type === "error").map((m) => `${m.lineNum}:${m.linePos}: ${m.message}`);
  const modules = [];
  for (const code of jobs.modules)
    modules.push(await errorsOf(device.createShaderModule({code})));
  const grids = [];
  for (const grid of jobs.grids) {
    const module = device.createShaderModule({code: grid.code});
    const errors = await errorsOf(module);
    if (errors.length) { grids.push({errors, heights: ""}); continue; }
    device.pushErrorScope("validation");
    const pipeline = device.createComputePipeline({layout: "auto", compute: {module, entryPoint: "main"}});
    const bytes = grid.size * grid.size * 4 * (grid.values || 1);
    const heights = device.createBuffer({size: bytes, usage: GPUBufferUsage.STORAGE | GPUBufferUsage.COPY_SRC});
    const readback = device.createBuffer({size: bytes, usage: GPUBufferUsage.MAP_READ | GPUBufferUsage.COPY_DST});
    const settings = new ArrayBuffer(32);
    new Float32Array(settings, 0, 3).set([grid.origin[0], grid.origin[1], grid.spacing]);
    new Uint32Array(settings, 12, 1).set([grid.size]);
    const uniform = device.createBuffer({size: 32, usage: GPUBufferUsage.UNIFORM | GPUBufferUsage.COPY_DST});
    device.queue.writeBuffer(uniform, 0, settings);
    const bindings = device.createBindGroup({layout: pipeline.getBindGroupLayout(0), entries: [
      {binding: 0, resource: {buffer: heights}}, {binding: 1, resource: {buffer: uniform}}]});
    const encoder = device.createCommandEncoder();
    const pass = encoder.beginComputePass();
    pass.setPipeline(pipeline);
    pass.setBindGroup(0, bindings);
    const groups = Math.ceil(grid.size / 8);
    pass.dispatchWorkgroups(groups, groups);
    pass.end();
    encoder.copyBufferToBuffer(heights, 0, readback, 0, bytes);
    device.queue.submit([encoder.finish()]);
    const failure = await device.popErrorScope();
    if (failure) { grids.push({errors: [failure.message], heights: ""}); continue; }
    await readback.mapAsync(GPUMapMode.READ);
    const view = new Uint8Array(readback.getMappedRange());
    let text = "";
    for (let start = 0; start < view.length; start += 0x8000)
      text += String.fromCharCode.apply(null, view.subarray(start, start + 0x8000));
    readback.unmap();
    grids.push({errors: [], heights: btoa(text)});
  }
  done({modules, grids});
})().catch((e) => done({failure: String(e)}));
"""


def find_program(setting, names):
    found = os.environ.get(setting)
    if found:
        return found if os.access(found, os.X_OK) else None
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


def main():
    jobs_path, results_path = sys.argv[1], sys.argv[2]
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        print("selenium is missing (python3-selenium)", file=sys.stderr)
        return 2
    chromium = find_program("ORV_CHROMIUM", ["chromium", "chromium-browser", "google-chrome"])
    driver_path = find_program("ORV_CHROMEDRIVER", ["chromedriver"])
    if not chromium or not driver_path:
        print("chromium or chromedriver is missing", file=sys.stderr)
        return 2
    jobs = json.loads(pathlib.Path(jobs_path).read_text())
    with tempfile.TemporaryDirectory(prefix="orv-wgsl-") as scratch:
        page = pathlib.Path(scratch, "page.html")
        page.write_text(PAGE)
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for argument in ["--headless=new", "--enable-unsafe-webgpu", "--use-webgpu-adapter=swiftshader",
                         "--disable-background-networking", "--disable-component-update", "--disable-sync",
                         "--no-first-run", "--user-data-dir=" + os.path.join(scratch, "profile")]:
            options.add_argument(argument)
        # Chromium refuses to start as root with its sandbox.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(driver_path, log_output=os.path.join(scratch, "chromedriver.log"))
        browser = webdriver.Chrome(options=options, service=service)
        try:
            browser.set_script_timeout(600)
            # WebGPU needs a secure context: a file is one, data: is not.
            browser.get(page.as_uri())
            results = browser.execute_async_script(SCRIPT, jobs)
        finally:
            browser.quit()
    if "failure" in results:
        print(results["failure"], file=sys.stderr)
        return 3
    pathlib.Path(results_path).write_text(json.dumps(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
