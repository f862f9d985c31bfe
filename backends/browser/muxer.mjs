// The parts of the MP4 muxer the page uses: esbuild bundles only these into modules/muxer.js.
export {
  BufferTarget, EncodedAudioPacketSource, EncodedPacket, Mp4OutputFormat, Output, QUALITY_HIGH,
  VideoSample, VideoSampleSource, canEncodeVideo,
} from 'mediabunny';
