// The WebAssembly compiler (web/orv.js) against the command line: the same
// shader byte for byte for every example, target and option, the same
// description, the CPU evaluator's heights, and diagnostics with their
// places. Run by ctest as `node --test` with ORV (the built command) and
// ORV_WEB (the folder of orv.js and orv.wasm) in the environment.
'use strict';

const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');

const orvCommand = process.env.ORV;
const webFolder = process.env.ORV_WEB;
const examplesFolder = path.join(__dirname, '..', '..', 'examples');
const examples = fs.readdirSync(examplesFolder).filter((name) => name.endsWith('.orv.json')).sort();

// Node 20's loader cannot fetch a .wasm by file path: the binary is handed in.
const loading = require(path.join(webFolder, 'orv.js'))({
  wasmBinary: fs.readFileSync(path.join(webFolder, 'orv.wasm')),
});

function runOrv(args) {
  return execFileSync(orvCommand, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
}

function readExample(name) {
  return fs.readFileSync(path.join(examplesFolder, name), 'utf8');
}

test('every example compiles to the command line\'s shader for every target', async () => {
  const orv = await loading;
  const targets = orv.targetNames().split(', ');
  // The compute shaders (spirv, msl) need glslang and SPIRV-Cross, which the page has not.
  assert.deepStrictEqual(targets, ['glsl', 'glsl330', 'glsl450', 'es300', 'hlsl', 'wgsl']);
  for (const example of examples) {
    for (const target of targets) {
      const result = orv.compile(readExample(example), { target, documentName: example });
      assert.strictEqual(result.shader, runOrv(['--target', target, path.join(examplesFolder, example)]),
                         `${example} as ${target}`);
      assert.deepStrictEqual(result.diagnostics.filter((d) => d.severity === 'error'), [], example);
    }
  }
});

test('each option gives the command line\'s shader and description', async () => {
  const orv = await loading;
  // Two types, the second used by the first.
  const example = path.join(examplesFolder, 'hills.orv.json');
  const cases = [
    [{ emit: 'functions' }, ['--emit', 'functions']],
    [{ library: 'omit', prefix: 'orv_' }, ['--library', 'omit', '--prefix', 'orv_']],
    [{ name: 'heightAt', noVersion: true, target: 'glsl450' }, ['--name', 'heightAt', '--no-version', '--target', 'glsl450']],
    [{ signature: 'full', target: 'hlsl', emit: 'functions' }, ['--signature', 'full', '--target', 'hlsl', '--emit', 'functions']],
    [{ type: 'hill', signature: 'full' }, ['--type', 'hill', '--signature', 'full']],
  ];
  for (const [options, args] of cases) {
    const result = orv.compile(fs.readFileSync(example, 'utf8'), options);
    const label = JSON.stringify(options);
    assert.strictEqual(result.shader, runOrv([...args, example]), label);
    assert.strictEqual(result.description, runOrv([...args, '--describe', '--json', example]), label);
  }
  const library = orv.compile('', { library: 'only', target: 'es300', prefix: 'n_' });
  assert.strictEqual(library.shader, runOrv(['--library', 'only', '--target', 'es300', '--prefix', 'n_']));
});

test('the CPU evaluator\'s heights are those of orv --render --device cpu', async () => {
  const orv = await loading;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-wasm-test-'));
  try {
    for (const example of ['hills.orv.json', 'warp.orv.json']) {
      const file = path.join(folder, 'heights.f32');
      runOrv(['--render', file, '--device', 'cpu', '--size', '48', '32', '--origin', '-1.5', '2',
              '--extent', '3', '2', '--no-metadata', path.join(examplesFolder, example)]);
      const expected = new Float32Array(fs.readFileSync(file).buffer.slice(0));
      const result = orv.heights(readExample(example), {}, -1.5, 2, 3, 2, 48, 32);
      assert.deepStrictEqual(result.diagnostics, []);
      assert.deepStrictEqual(Array.from(result.heights), Array.from(expected), example);
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('diagnostics carry their line, column and JSON pointer', async () => {
  const orv = await loading;
  const broken = orv.compile('{\n  "modules": [\n    {"type": }\n', {});
  assert.strictEqual(broken.shader, null);
  assert.strictEqual(broken.diagnostics[0].line, 3);
  assert.strictEqual(broken.diagnostics[0].column, 14);

  const unknownType = orv.compile(JSON.stringify({
    moduleTypes: [{
      name: 't',
      inputs: [{ name: 'pos', type: '2f' }],
      outputs: [{ name: 'height', source: 'n.result' }],
      modules: [{ name: 'n', type: 'simplexx', inputs: {} }],
    }],
  }), {});
  assert.strictEqual(unknownType.shader, null);
  assert.ok(unknownType.diagnostics.some((d) => d.pointer && d.pointer === '/moduleTypes/0/modules/0/type'),
            JSON.stringify(unknownType.diagnostics));

  const badOption = orv.compile(readExample('hills.orv.json'), { target: 'glsl999' });
  assert.strictEqual(badOption.shader, null);
  assert.match(badOption.diagnostics[0].text, /unknown target glsl999; the targets are glsl, /);

  const badGrid = orv.heights(readExample('hills.orv.json'), {}, 0, 0, 1, 1, 0, 4);
  assert.strictEqual(badGrid.heights, null);
  assert.strictEqual(badGrid.diagnostics[0].severity, 'error');
});

// The grey values of a 16-bit grey PNG, with its rows' filters undone.
function readGreyPng(bytes) {
  const zlib = require('node:zlib');
  let at = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.deepStrictEqual([body[8], body[9]], [16, 0], 'a 16-bit grey PNG');
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = 2 * width;
  const rows = [];
  let previous = new Uint8Array(stride);
  for (let row = 0; row < height; row++) {
    const filter = raw[row * (stride + 1)];
    const line = Uint8Array.from(raw.subarray(row * (stride + 1) + 1, (row + 1) * (stride + 1)));
    for (let k = 0; k < stride; k++) {
      const left = k >= 2 ? line[k - 2] : 0;
      const up = previous[k];
      const upLeft = k >= 2 ? previous[k - 2] : 0;
      const p = left + up - upLeft;
      const nearest = Math.abs(p - left) <= Math.abs(p - up) && Math.abs(p - left) <= Math.abs(p - upLeft) ? left
        : Math.abs(p - up) <= Math.abs(p - upLeft) ? up : upLeft;
      const add = [0, left, up, (left + up) >> 1, nearest][filter];
      line[k] = (line[k] + add) & 0xff;
    }
    rows.push(line);
    previous = line;
  }
  const values = [];
  for (const line of rows) for (let k = 0; k < stride; k += 2) values.push((line[k] << 8) | line[k + 1]);
  return { width, height, values };
}

test('the page\'s 16-bit PNG heightmap is that of orv --render --heightmap', async () => {
  const orv = await loading;
  const vm = require('node:vm');
  const context = vm.createContext({ Blob, Response, CompressionStream, Uint8Array, Uint32Array, DataView, Math, Number });
  for (const script of ['relief.js', 'png.js'])
    vm.runInContext(fs.readFileSync(path.join(__dirname, '..', '..', 'web', script), 'utf8') +
                    `\nthis.${script === 'png.js' ? 'orvPng = orvPng' : 'orvRelief = orvRelief'};`, context);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-wasm-test-'));
  try {
    const example = 'island.orv.json';
    const file = path.join(folder, 'heights.png');
    runOrv(['--render', file, '--heightmap', '--device', 'cpu', '--size', '40', '--no-metadata',
            path.join(examplesFolder, example)]);
    const { heights } = orv.heights(readExample(example), {}, 0, 0, 1, 1, 40, 40);
    const blob = await context.orvPng.encodeHeightmap(heights, 40, 40);
    const ours = readGreyPng(Buffer.from(await blob.arrayBuffer()));
    const theirs = readGreyPng(fs.readFileSync(file));
    assert.deepStrictEqual([ours.width, ours.height], [40, 40]);
    assert.deepStrictEqual(ours.values, theirs.values);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
