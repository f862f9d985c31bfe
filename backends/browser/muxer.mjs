// The parts of the MP4 muxer the page uses: esbuild bundles only these into modules/muxer.js.
export {
  AudioSample, AudioSampleSource, BufferTarget, Mp4OutputFormat, Output, QUALITY_HIGH,
  VideoSample, VideoSampleSource, canEncodeAudio, canEncodeVideo,
} from 'mediabunny';
