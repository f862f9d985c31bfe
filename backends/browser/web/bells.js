// The bells through the page's audio. Browsers let a page make sound only once the user has
// clicked or pressed a key on it, so the audio starts at the first of those.
export class Bells {
  constructor() {
    this.context = null;
  }

  // Called on every click and key press: the first one starts the audio.
  unlock() {
    if (!this.context && window.AudioContext) this.context = new AudioContext();
    if (this.context?.state === 'suspended') this.context.resume();
  }

  // The sample rate samples must be made at; 0 while there is no sound.
  get sampleRate() { return this.context ? this.context.sampleRate : 0; }

  // Plays signed 16-bit mono samples at the sample rate, after any bells still sounding.
  play(samples) {
    const context = this.context;
    if (!context || samples.length === 0) return;
    const buffer = context.createBuffer(1, samples.length, context.sampleRate);
    const channel = buffer.getChannelData(0);
    for (let k = 0; k < samples.length; ++k) channel[k] = samples[k] / 32768;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    const start = Math.max(context.currentTime, this.endsAt || 0);
    source.start(start);
    this.endsAt = start + buffer.duration;
    window.bandsweepTest?.bells?.(buffer.duration);
  }
}
