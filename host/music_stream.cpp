// gxtkMusicStream: the queue of OpenAL buffers on the music channel's source, filled from an Ogg
// Vorbis decoder at the start and refilled by the audio update as the source plays them.
#include "host/music_stream.h"

#include <AL/al.h>

#include <cassert>
#include <climits>

namespace {

constexpr int kPcmBytesPerSample = 2;

ALint sourceInt(ALuint source, ALenum what) {
  ALint value = 0;
  alGetSourcei(source, what, &value);
  return value;
}

}  // namespace

gxtkMusicStream::~gxtkMusicStream() {
  Stop();
  if (buffers[0] != 0)
    alDeleteBuffers(kMusicBufferCount, buffers);
}

MusicStartFailure gxtkMusicStream::Start(std::FILE* track, uint32_t musicSource, bool looping,
                                         OggFailure* fileFailure) {
  Stop();
  *fileFailure = decoder.Open(track);
  if (*fileFailure != OggFailure::None) {
    std::fclose(track);
    return MusicStartFailure::File;
  }
  rate = decoder.sampleRate;
  // OpenAL takes the rate as an int; the decoder has refused a rate of 0 already.
  MusicStartFailure failure = MusicStartFailure::None;
  if (decoder.sampleRate > static_cast<uint32_t>(INT_MAX))
    failure = MusicStartFailure::SampleRate;
  if (failure == MusicStartFailure::None && buffers[0] == 0) {
    alGetError();  // an error left by an earlier call is not this one's
    alGenBuffers(kMusicBufferCount, buffers);
    if (alGetError() != AL_NO_ERROR) {
      for (uint32_t& buffer : buffers)
        buffer = 0;
      failure = MusicStartFailure::NoBuffers;
    }
  }
  if (failure != MusicStartFailure::None) {
    decoder.Close();
    std::fclose(track);
    return failure;
  }
  if (!block)
    block.reset(new int16_t[static_cast<size_t>(kMusicMaxBufferFrames) * 2]);
  uint32_t frames = decoder.sampleRate / kMusicBufferDivisor;
  bufferFrames = frames < 1                       ? 1
                 : frames > kMusicMaxBufferFrames ? kMusicMaxBufferFrames
                                                  : static_cast<int>(frames);
  file = track;
  source = musicSource;
  loop = looping;
  decoded = false;

  // A source that played a whole sample or another track starts from an empty queue; looping
  // is the decoder's, since a looping source would replay the queue.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  alSourcei(source, AL_LOOPING, AL_FALSE);
  alGetError();
  for (ALuint buffer : buffers) {
    if (!fill(buffer))
      break;
    alSourceQueueBuffers(source, 1, &buffer);
  }
  if (alGetError() != AL_NO_ERROR) {
    Stop();
    return MusicStartFailure::Refused;
  }
  alSourcePlay(source);
  return MusicStartFailure::None;
}

bool gxtkMusicStream::fill(uint32_t buffer) {
  assert(Active() && bufferFrames <= kMusicMaxBufferFrames);
  const int channels = decoder.channels;
  int filled = 0;
  bool rewound = false;  // a rewind that has given nothing yet: a track of no frames stops here
  while (filled < bufferFrames) {
    int got =
        decoder.Read(block.get() + static_cast<size_t>(filled) * channels, bufferFrames - filled);
    if (got > 0) {
      filled += got;
      rewound = false;
      continue;
    }
    if (!loop || rewound || !decoder.Rewind()) {
      decoded = true;
      break;
    }
    rewound = true;
  }
  if (filled == 0)
    return false;
  alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, block.get(),
               filled * channels * kPcmBytesPerSample, static_cast<ALsizei>(decoder.sampleRate));
  return true;
}

void gxtkMusicStream::Refill(bool playing) {
  if (!Active())
    return;
  for (ALint done = sourceInt(source, AL_BUFFERS_PROCESSED); done > 0; --done) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    if (!decoded && fill(buffer))
      alSourceQueueBuffers(source, 1, &buffer);
  }
  // The source stops when it has played every queued buffer: at the end of the track, or after a
  // stall longer than the queue. In the second case there is music queued again now.
  if (playing && sourceInt(source, AL_SOURCE_STATE) == AL_STOPPED &&
      sourceInt(source, AL_BUFFERS_QUEUED) > 0) {
    alSourcePlay(source);
  }
}

bool gxtkMusicStream::Ended() const {
  if (!Active())
    return true;
  return decoded && sourceInt(source, AL_SOURCE_STATE) == AL_STOPPED;
}

void gxtkMusicStream::Stop() {
  if (!Active())
    return;
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);  // a stopped source gives back its whole queue
  decoder.Close();
  std::fclose(file);
  file = nullptr;
  decoded = false;
}
