// The page: the document in an editor, compiled by orv's WebAssembly build as
// it is typed, its diagnostics listed and marked at their lines, and its
// heights computed by the es300 shader in WebGL 2 and shown as the relief of
// `orv --render`. window.orvPlayground is the interface that tests drive.
'use strict';

(() => {
  const previewSize = 256;
  const heightFunction = 'orvPreviewHeight';
  const element = (id) => document.getElementById(id);
  const editor = element('document');
  const gutter = element('gutter');
  const diagnosticsList = element('diagnostics');
  const status = element('status');
  const preview = element('preview');

  let orv = null;
  let shown = [];
  let lastShader = null;

  // --- The GPU's heights -----------------------------------------------------

  const gl = document.createElement('canvas').getContext('webgl2');
  if (!gl || !gl.getExtension('EXT_color_buffer_float'))
    throw new Error('This page needs WebGL 2 with float render targets (EXT_color_buffer_float)');

  const vertexSource = '#version 300 es\nin vec2 corner;\nvoid main() { gl_Position = vec4(corner, 0.0, 1.0); }\n';
  // Each fragment takes its column's x and its row's y from a texture of
  // positions computed as the command line computes them (in double, rounded
  // once to float), so that the shader runs at the very same positions.
  const mainSource = `
uniform highp sampler2D orvPositions;
out highp vec4 orvHeight;
void main() {
    ivec2 cell = ivec2(gl_FragCoord.xy);
    vec2 position = vec2(texelFetch(orvPositions, ivec2(cell.x, 0), 0).r, texelFetch(orvPositions, ivec2(cell.y, 1), 0).r);
    float height;
    ${heightFunction}(position, height);
    orvHeight = vec4(height, 0.0, 0.0, 1.0);
}
`;

  const cornerBuffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, cornerBuffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  let program = null;

  function compileStage(type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
      const log = gl.getShaderInfoLog(shader);
      gl.deleteShader(shader);
      throw new Error('WebGL refused the shader: ' + log);
    }
    return shader;
  }

  function useShader(shader) {
    if (shader === lastShader && program) return;
    const vertex = compileStage(gl.VERTEX_SHADER, vertexSource);
    const fragment = compileStage(gl.FRAGMENT_SHADER, shader + mainSource);
    const linked = gl.createProgram();
    gl.attachShader(linked, vertex);
    gl.attachShader(linked, fragment);
    gl.bindAttribLocation(linked, 0, 'corner');
    gl.linkProgram(linked);
    gl.deleteShader(vertex);
    gl.deleteShader(fragment);
    if (!gl.getProgramParameter(linked, gl.LINK_STATUS))
      throw new Error('WebGL could not link the shader: ' + gl.getProgramInfoLog(linked));
    if (program) gl.deleteProgram(program);
    program = linked;
    lastShader = shader;
  }

  // Sample `index` of `count` along an axis: the centre of its cell.
  const samplePosition = (origin, extent, index, count) => Math.fround(origin + extent * ((index + 0.5) / count));

  // The heights of `size` x `size` cell centres of the view, rows top to
  // bottom, from the current shader.
  function renderHeights(size) {
    const view = readView();
    const positions = new Float32Array(size * 2);
    for (let k = 0; k < size; k++) {
      positions[k] = samplePosition(view.originX, view.extent, k, size);
      positions[size + k] = samplePosition(view.originY, view.extent, k, size);
    }
    const positionTexture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, positionTexture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.R32F, size, 2, 0, gl.RED, gl.FLOAT, positions);
    const target = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, target);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA32F, size, size);
    const framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
    gl.viewport(0, 0, size, size);
    gl.useProgram(program);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, positionTexture);
    gl.uniform1i(gl.getUniformLocation(program, 'orvPositions'), 0);
    gl.bindBuffer(gl.ARRAY_BUFFER, cornerBuffer);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    const rgba = new Float32Array(size * size * 4);
    gl.readPixels(0, 0, size, size, gl.RGBA, gl.FLOAT, rgba);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteFramebuffer(framebuffer);
    gl.deleteTexture(target);
    gl.deleteTexture(positionTexture);
    // The framebuffer's rows come bottom up.
    const heights = new Float32Array(size * size);
    for (let row = 0; row < size; row++) {
      const from = (size - 1 - row) * size;
      for (let column = 0; column < size; column++) heights[row * size + column] = rgba[(from + column) * 4];
    }
    return heights;
  }

  // --- The view ----------------------------------------------------------------

  function readNumber(id, fallback) {
    const value = Number.parseFloat(element(id).value);
    return Number.isFinite(value) ? value : fallback;
  }

  function readView() {
    const extent = readNumber('extent', 1);
    const exaggeration = readNumber('exaggeration', NaN);
    return {
      originX: readNumber('origin-x', 0),
      originY: readNumber('origin-y', 0),
      extent: extent > 0 ? extent : 1,
      exaggeration: exaggeration > 0 ? exaggeration : null,
    };
  }

  function drawPreview() {
    const view = readView();
    const heights = renderHeights(previewSize);
    const { pixels, low, high } = orvRelief.shade(heights, previewSize, previewSize, view.extent, view.extent, view.exaggeration);
    preview.getContext('2d').putImageData(new ImageData(pixels, previewSize, previewSize), 0, 0);
    return { low, high };
  }

  // --- Diagnostics -------------------------------------------------------------

  // The line a diagnostic is about: its own, or that of its JSON pointer's element.
  function findLine(diagnostic, text) {
    if (diagnostic.line) return diagnostic.line;
    if (!diagnostic.pointer) return null;
    const offset = locatePointer(text, diagnostic.pointer);
    return offset === null ? null : text.slice(0, offset).split('\n').length;
  }

  // The offset in `text` of the value a JSON pointer names, found by walking
  // the parsed document alongside a scan of the text.
  function locatePointer(text, pointer) {
    const parts = pointer.split('/').slice(1).map((p) => p.replace(/~1/g, '/').replace(/~0/g, '~'));
    let at = 0;
    const skipSpace = () => { while (at < text.length && /\s/.test(text[at])) at++; };
    const skipString = () => { at++; while (at < text.length && text[at] !== '"') at += text[at] === '\\' ? 2 : 1; at++; };
    const skipValue = () => {
      skipSpace();
      if (text[at] === '"') return skipString();
      if (text[at] === '{' || text[at] === '[') {
        let depth = 0;
        do {
          if (text[at] === '"') { skipString(); continue; }
          if (text[at] === '{' || text[at] === '[') depth++;
          if (text[at] === '}' || text[at] === ']') depth--;
          at++;
        } while (depth > 0 && at < text.length);
        return undefined;
      }
      while (at < text.length && !/[,\]}\s]/.test(text[at])) at++;
      return undefined;
    };
    for (const part of parts) {
      skipSpace();
      if (text[at] === '[') {
        at++;
        for (let index = Number(part); index > 0; index--) { skipValue(); skipSpace(); at++; }
        skipSpace();
      } else if (text[at] === '{') {
        at++;
        for (;;) {
          skipSpace();
          if (text[at] !== '"') return null;
          const start = at;
          skipString();
          const key = JSON.parse(text.slice(start, at));
          skipSpace();
          at++; // the colon
          if (key === part) break;
          skipValue();
          skipSpace();
          if (text[at] !== ',') return null;
          at++;
        }
        skipSpace();
      } else {
        return null;
      }
    }
    return at;
  }

  function showDiagnostics(diagnostics, text) {
    shown = diagnostics.map((d) => ({
      severity: d.severity,
      text: d.text.replace(/\n$/, ''),
      line: findLine(d, text),
      column: d.column || null,
      pointer: d.pointer || null,
    }));
    diagnosticsList.replaceChildren(...shown.map((d) => {
      const item = document.createElement('li');
      item.className = d.severity;
      const place = d.line ? `${d.line}:${d.column ? d.column + ':' : ''} ` : d.pointer ? `at ${d.pointer}: ` : '';
      item.textContent = place + d.text;
      item.addEventListener('click', () => d.line && goToLine(d.line));
      return item;
    }));
    drawGutter(text);
  }

  function drawGutter(text) {
    const lines = text.split('\n').length;
    const marks = new Map();
    for (const d of shown) {
      if (d.line && (d.severity === 'error' || !marks.has(d.line))) marks.set(d.line, d.severity === 'error' ? 'marked' : 'warned');
    }
    const parts = [];
    for (let line = 1; line <= lines; line++)
      parts.push(marks.has(line) ? `<span class="${marks.get(line)}">${line}</span>` : `${line}\n`);
    gutter.innerHTML = parts.join('');
    gutter.scrollTop = editor.scrollTop;
  }

  function goToLine(line) {
    const lines = editor.value.split('\n');
    const offset = lines.slice(0, line - 1).reduce((sum, l) => sum + l.length + 1, 0);
    editor.focus();
    editor.setSelectionRange(offset, offset + (lines[line - 1] || '').length);
  }

  // --- Compiling -----------------------------------------------------------------

  let documentName = 'document';

  // Compiles the editor's text and redraws; the time it took, in milliseconds.
  function update() {
    const started = performance.now();
    const text = editor.value;
    const result = orv.compile(text, { target: 'es300', name: heightFunction, documentName });
    const diagnostics = result.diagnostics.slice();
    if (result.shader) {
      try {
        useShader(result.shader);
        const { low, high } = drawPreview();
        status.textContent = `heights ${low.toPrecision(4)} to ${high.toPrecision(4)}`;
      } catch (error) {
        diagnostics.push({ severity: 'error', text: String(error.message || error) });
      }
    } else {
      status.textContent = 'no shader';
    }
    showDiagnostics(diagnostics, text);
    preview.style.opacity = result.shader ? '1' : '0.35';
    return performance.now() - started;
  }

  let pending = false;
  function scheduleUpdate() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      update();
    });
  }

  function setDocument(text, name) {
    documentName = name || 'document';
    editor.value = text;
    element('source').textContent = name && name !== 'document' ? name : '';
    return update();
  }

  // --- Downloads -----------------------------------------------------------------

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  function baseName() {
    return documentName.replace(/^.*\//, '').replace(/\.orv\.json$|\.json$/, '') || 'terrain';
  }

  element('download-shader').addEventListener('click', () => {
    const target = element('target').value;
    const result = orv.compile(editor.value, { target, documentName });
    if (!result.shader) return showDiagnostics(result.diagnostics, editor.value);
    const extension = target === 'hlsl' ? 'hlsl' : 'glsl';
    download(new Blob([result.shader], { type: 'text/plain' }), `${baseName()}.${target}.${extension}`);
  });

  element('download-png').addEventListener('click', async () => {
    const size = Number(element('png-size').value);
    const view = readView();
    const result = orv.heights(editor.value, { documentName }, view.originX, view.originY, view.extent, view.extent, size, size);
    if (!result.heights) return showDiagnostics(result.diagnostics, editor.value);
    download(await orvPng.encodeHeightmap(result.heights, size, size), `${baseName()}.png`);
  });

  // --- A document served by `orv serve` ------------------------------------------

  // `orv serve DOCUMENT` offers the file at document.orv.json and its name at
  // document-name; the page shows it and reloads it when it changes on disk.
  async function followServedDocument() {
    let served = null;
    const poll = async () => {
      let response;
      try {
        response = await fetch('document.orv.json', { cache: 'no-store' });
      } catch (error) {
        return false;
      }
      if (!response.ok) return false;
      const text = await response.text();
      if (text !== served) {
        served = text;
        const name = response.headers.get('X-Orv-Document') || 'document';
        setDocument(text, name);
      }
      return true;
    };
    if (await poll()) setInterval(poll, 500);
    return served !== null;
  }

  // --- Start -----------------------------------------------------------------------

  editor.addEventListener('input', scheduleUpdate);
  editor.addEventListener('scroll', () => { gutter.scrollTop = editor.scrollTop; });
  editor.addEventListener('keydown', (event) => {
    if (event.key === 'Tab') {
      event.preventDefault();
      editor.setRangeText('    ', editor.selectionStart, editor.selectionEnd, 'end');
      scheduleUpdate();
    }
  });
  for (const id of ['origin-x', 'origin-y', 'extent', 'exaggeration']) element(id).addEventListener('input', scheduleUpdate);

  const examples = window.orvExamples || {};
  for (const name of Object.keys(examples).sort()) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name.replace(/\.orv\.json$/, '');
    element('examples').append(option);
  }
  element('examples').addEventListener('change', (event) => {
    if (event.target.value) setDocument(examples[event.target.value], event.target.value);
  });

  const ready = createOrv().then(async (module) => {
    orv = module;
    for (const target of orv.targetNames().split(', ')) {
      const option = document.createElement('option');
      option.textContent = target;
      element('target').append(option);
    }
    if (!(await followServedDocument())) {
      const first = examples['terrain.orv.json'] ? 'terrain.orv.json' : Object.keys(examples).sort()[0];
      if (first) {
        element('examples').value = first;
        setDocument(examples[first], first);
      } else {
        update();
      }
    }
  });

  window.orvPlayground = {
    ready: () => ready,
    // Shows `text` as if typed, compiles and redraws at once; resolves to the
    // milliseconds that took.
    setDocument: async (text) => {
      await ready;
      return setDocument(text, 'document');
    },
    getDiagnostics: () => shown.map((d) => ({ ...d })),
    // The preview shader's heights on the grid of `orv --render FILE --size
    // size` with the page's origin and extent, rows top to bottom.
    readHeights: async (size) => {
      await ready;
      if (!lastShader || shown.some((d) => d.severity === 'error')) return null;
      return Array.from(renderHeights(size));
    },
    setView: (view) => {
      for (const [key, id] of [['originX', 'origin-x'], ['originY', 'origin-y'], ['extent', 'extent'], ['exaggeration', 'exaggeration']])
        if (key in view) element(id).value = view[key] === null ? '' : String(view[key]);
      return update();
    },
  };
})();
