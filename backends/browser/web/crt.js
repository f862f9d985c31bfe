// The CRT look on the page, as the window and the recorder draw it: each of the 200 lines a beam
// brightest along its middle, wider for bright colours than for dark ones, softened a little along
// the line, behind a faint mask of red, green and blue stripes, worked in linear light and
// brightened so the picture stays about as bright as the sharp one. A WebGL fragment shader draws
// it; where WebGL is missing, the same sums in JavaScript on a 2D canvas, only for the lines that
// changed.
import * as shape from './crt_shape.js';
import { SCREEN_HEIGHT, SCREEN_WIDTH } from './monitor.js';

// The look's shape, as the native programs have it. The blur along a line is a Gaussian over
// pixels that are boxes of colour: as a Gaussian over points, its deviation grows by a box's.
const SOFTNESS = Math.sqrt(shape.SOFTNESS ** 2 + 1 / 12);
const { DARK_BEAM, BRIGHT_BEAM, MASK_LETS, GAIN } = shape;

const VERTEX_SHADER = `
attribute vec2 corner;
varying vec2 at;
void main() {
  at = vec2(corner.x, 1.0 - corner.y);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}`;

const FRAGMENT_SHADER = `
precision highp float;
uniform sampler2D screen;
varying vec2 at;
const float SOFTNESS = ${SOFTNESS.toFixed(6)};
const float DARK_BEAM = ${DARK_BEAM.toFixed(6)};
const float BRIGHT_BEAM = ${BRIGHT_BEAM.toFixed(6)};
const float MASK_LETS = ${MASK_LETS.toFixed(6)};
const float GAIN = ${GAIN.toFixed(6)};

vec3 toLinear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}
vec3 toSrgb(vec3 l) {
  l = clamp(l, 0.0, 1.0);
  return mix(l * 12.92, 1.055 * pow(l, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, l));
}
float gaussian(float d, float deviation) { return exp(-d * d / (2.0 * deviation * deviation)); }

// Line y softened along itself at screen position x, in linear light.
vec3 softLine(float x, float y) {
  vec3 sum = vec3(0.0);
  float total = 0.0;
  for (int k = -2; k <= 2; ++k) {
    float pixel = floor(x) + float(k);
    if (pixel < 0.0 || pixel > ${SCREEN_WIDTH - 1}.0) continue;
    float w = gaussian(pixel + 0.5 - x, SOFTNESS);
    sum += w * toLinear(texture2D(screen, vec2((pixel + 0.5) / ${SCREEN_WIDTH}.0,
                                               (y + 0.5) / ${SCREEN_HEIGHT}.0)).rgb);
    total += w;
  }
  return sum / total;
}

void main() {
  vec2 s = at * vec2(${SCREEN_WIDTH}.0, ${SCREEN_HEIGHT}.0);
  vec3 light = vec3(0.0);
  for (int k = -1; k <= 1; ++k) {
    float line = floor(s.y) + float(k);
    if (line < 0.0 || line > ${SCREEN_HEIGHT - 1}.0) continue;
    vec3 v = softLine(s.x, line);
    float d = s.y - (line + 0.5);
    float dark = gaussian(d, DARK_BEAM);
    // The beam's weight goes from the dark one's to the bright one's with the light it carries.
    light += v * (dark + (gaussian(d, BRIGHT_BEAM) - dark) * v);
  }
  float stripe = mod(floor(gl_FragCoord.x), 3.0);
  vec3 mask = vec3(stripe < 0.5 ? 1.0 : MASK_LETS, abs(stripe - 1.0) < 0.5 ? 1.0 : MASK_LETS,
                   stripe > 1.5 ? 1.0 : MASK_LETS);
  gl_FragColor = vec4(toSrgb(light * mask * GAIN), 1.0);
}`;

function compile(gl, type, source) {
  const shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
  return shader;
}

// The look through WebGL; make() gives nothing where WebGL is missing.
class GlLook {
  static make() {
    const canvas = document.createElement('canvas');
    const gl = canvas.getContext('webgl', { preserveDrawingBuffer: true, antialias: false, alpha: false });
    if (!gl) return null;
    try {
      return new GlLook(canvas, gl);
    } catch (error) {
      console.warn(`The CRT look without WebGL: ${error.message}`);
      return null;
    }
  }

  constructor(canvas, gl) {
    this.canvas = canvas;
    this.gl = gl;
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl, gl.VERTEX_SHADER, VERTEX_SHADER));
    gl.attachShader(program, compile(gl, gl.FRAGMENT_SHADER, FRAGMENT_SHADER));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    for (const [name, value] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
      [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) {
      gl.texParameteri(gl.TEXTURE_2D, name, value);
    }
  }

  // The screen's red, green, blue and alpha bytes drawn at width x height; returns the canvas.
  draw(rgba, width, height) {
    const { gl, canvas } = this;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    gl.viewport(0, 0, width, height);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, SCREEN_WIDTH, SCREEN_HEIGHT, 0, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    return canvas;
  }
}

const LINEAR = Float32Array.from({ length: 256 }, (_, c) => {
  const v = c / 255;
  return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
});
const SRGB_STEPS = 4096;
const SRGB = Uint8ClampedArray.from({ length: SRGB_STEPS + 1 }, (_, k) => {
  const l = k / SRGB_STEPS;
  return Math.round(255 * (l <= 0.0031308 ? l * 12.92 : 1.055 * l ** (1 / 2.4) - 0.055));
});
const gaussian = (d, deviation) => Math.exp(-d * d / (2 * deviation * deviation));

// The look in JavaScript on a 2D canvas: each picture row sums the beams of the lines near it,
// and only rows near lines that changed are drawn again.
class CanvasLook {
  constructor() {
    this.canvas = document.createElement('canvas');
    this.context = this.canvas.getContext('2d');
    this.image = null;
    this.shown = null;
  }

  #resize(width, height) {
    this.canvas.width = width;
    this.canvas.height = height;
    this.image = this.context.createImageData(width, height);
    this.shown = null;
    // Each column's weights over the screen pixels near it.
    this.columns = Array.from({ length: width }, (_, x) => {
      const s = (x + 0.5) * SCREEN_WIDTH / width;
      const taps = [];
      let total = 0;
      for (let pixel = Math.floor(s) - 2; pixel <= Math.floor(s) + 2; pixel++) {
        if (pixel < 0 || pixel >= SCREEN_WIDTH) continue;
        const w = gaussian(pixel + 0.5 - s, SOFTNESS);
        taps.push([pixel, w]);
        total += w;
      }
      return taps.map(([pixel, w]) => [pixel, w / total]);
    });
    // Each row's lines, with the dark and the bright beam's weight.
    this.rows = Array.from({ length: height }, (_, y) => {
      const s = (y + 0.5) * SCREEN_HEIGHT / height;
      const taps = [];
      for (let line = Math.floor(s) - 1; line <= Math.floor(s) + 1; line++) {
        if (line < 0 || line >= SCREEN_HEIGHT) continue;
        const d = s - (line + 0.5);
        taps.push([line, gaussian(d, DARK_BEAM), gaussian(d, BRIGHT_BEAM)]);
      }
      return taps;
    });
    this.mask = Float32Array.from({ length: width * 3 },
      (_, k) => SRGB_STEPS * GAIN * ((k % 3) === Math.floor(k / 3) % 3 ? 1 : MASK_LETS));
  }

  // Line y softened along itself at every column, in linear light.
  #softLine(rgba, y) {
    const soft = new Float32Array(this.canvas.width * 3);
    this.columns.forEach((taps, x) => {
      for (const [pixel, w] of taps) {
        const at = (y * SCREEN_WIDTH + pixel) * 4;
        for (let c = 0; c < 3; c++) soft[x * 3 + c] += w * LINEAR[rgba[at + c]];
      }
    });
    return soft;
  }

  draw(rgba, width, height) {
    if (!this.image || this.canvas.width !== width || this.canvas.height !== height) this.#resize(width, height);
    const changed = new Array(SCREEN_HEIGHT).fill(!this.shown);
    if (this.shown) {
      for (let y = 0; y < SCREEN_HEIGHT; y++) {
        for (let k = y * SCREEN_WIDTH * 4; k < (y + 1) * SCREEN_WIDTH * 4; k++) {
          if (rgba[k] !== this.shown[k]) {
            changed[y] = true;
            break;
          }
        }
      }
    }
    this.shown = Uint8Array.from(rgba);
    const soft = new Map();
    const softLine = (y) => soft.get(y) ?? soft.set(y, this.#softLine(rgba, y)).get(y);
    const data = this.image.data;
    let first = height, last = -1;
    this.rows.forEach((taps, y) => {
      if (!taps.some(([line]) => changed[line])) return;
      first = Math.min(first, y);
      last = y;
      const sum = new Float32Array(width * 3);
      for (const [line, dark, bright] of taps) {
        const v = softLine(line);
        for (let k = 0; k < sum.length; k++) sum[k] += v[k] * (dark + (bright - dark) * v[k]);
      }
      for (let x = 0; x < width; x++) {
        const at = (y * width + x) * 4;
        for (let c = 0; c < 3; c++) {
          data[at + c] = SRGB[Math.min(SRGB_STEPS, Math.round(sum[x * 3 + c] * this.mask[x * 3 + c]))];
        }
        data[at + 3] = 255;
      }
    });
    if (last >= first) this.context.putImageData(this.image, 0, 0, 0, first, width, last - first + 1);
    return this.canvas;
  }
}

// WebGL drawn by software (a machine without a GPU) may take a quarter of a second a frame, and the
// run would show a few frames a second: after a few frames that slow the look is drawn on the 2D
// canvas, which draws only the lines that changed and keeps up.
const SLOW_DRAW_MS = 40;
const SLOW_DRAWS = 3;

// The look's picture of the screen: through WebGL where the browser has it and it keeps up.
export class CrtLook {
  constructor() {
    this.look = GlLook.make() ?? new CanvasLook();
    this.slowDraws = 0;
  }

  // How it is drawn: 'webgl' or '2d'.
  get kind() { return this.look instanceof GlLook ? 'webgl' : '2d'; }

  // Draws the screen's red, green, blue and alpha bytes on a 2D context at width x height.
  drawOn(context, rgba, width, height) {
    const start = performance.now();
    context.drawImage(this.look.draw(rgba, width, height), 0, 0);
    if (!(this.look instanceof GlLook)) return;
    // Drawing the WebGL canvas on the 2D one waits for WebGL to finish: the whole cost is here.
    this.slowDraws = performance.now() - start > SLOW_DRAW_MS ? this.slowDraws + 1 : 0;
    if (this.slowDraws >= SLOW_DRAWS) {
      this.look = new CanvasLook();
      context.drawImage(this.look.draw(rgba, width, height), 0, 0);
    }
  }
}
